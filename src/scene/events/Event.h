#pragma once

#include <string>

namespace scene::events {

class EventDispatcher;

enum class EventPhase { NONE = 0, CAPTURING_PHASE = 1, AT_TARGET = 2, BUBBLING_PHASE = 3 };

// An event travelling through the dispatchers. Display objects carry it from the stage down to the
// target (capture), at the target, and back up (bubble) when it bubbles.
class Event {
 public:
  static constexpr const char* ACTIVATE = "activate";
  static constexpr const char* ADDED_TO_STAGE = "addedToStage";
  static constexpr const char* CHANGE = "change";
  static constexpr const char* COMPLETE = "complete";
  static constexpr const char* DEACTIVATE = "deactivate";
  static constexpr const char* ENTER_FRAME = "enterFrame";
  static constexpr const char* REMOVED_FROM_STAGE = "removedFromStage";
  static constexpr const char* RESIZE = "resize";
  static constexpr const char* UNLOAD = "unload";
  static constexpr const char* UNCAUGHT_ERROR = "uncaughtError";

  explicit Event(std::string type, bool bubbles = false, bool cancelable = false)
      : type_(std::move(type)), bubbles_(bubbles), cancelable_(cancelable) {}
  virtual ~Event() = default;

  const std::string& get_type() const { return type_; }
  bool get_bubbles() const { return bubbles_; }
  bool get_cancelable() const { return cancelable_; }
  EventDispatcher* get_target() const { return target_; }
  EventDispatcher* get_currentTarget() const { return currentTarget_; }
  EventPhase get_eventPhase() const { return phase_; }

  // No further dispatcher receives the event after the current one.
  void stopPropagation() { stopped_ = true; }
  // Not even the remaining listeners of the current dispatcher receive it.
  void stopImmediatePropagation() { stopped_ = stoppedNow_ = true; }
  // Only a cancelable event can have its default prevented.
  void preventDefault() {
    if (cancelable_) prevented_ = true;
  }
  bool isDefaultPrevented() const { return prevented_; }

  bool propagationStopped() const { return stopped_; }
  bool immediatePropagationStopped() const { return stoppedNow_; }

 private:
  friend class EventDispatcher;
  std::string type_;
  bool bubbles_;
  bool cancelable_;
  bool stopped_ = false;
  bool stoppedNow_ = false;
  bool prevented_ = false;
  EventDispatcher* target_ = nullptr;
  EventDispatcher* currentTarget_ = nullptr;
  EventPhase phase_ = EventPhase::NONE;
};

// "fullScreen": the stage entered or left full-screen display.
class FullScreenEvent : public Event {
 public:
  static constexpr const char* FULL_SCREEN = "fullScreen";
  FullScreenEvent(std::string type, bool bubbles, bool cancelable, bool fullScreen, bool interactive)
      : Event(std::move(type), bubbles, cancelable), fullScreen(fullScreen), interactive(interactive) {}
  bool fullScreen;
  bool interactive;
};

// "progress": loading advanced.
class ProgressEvent : public Event {
 public:
  static constexpr const char* PROGRESS = "progress";
  ProgressEvent(std::string type, double loaded, double total)
      : Event(std::move(type), false, false), bytesLoaded(loaded), bytesTotal(total) {}
  double bytesLoaded;
  double bytesTotal;
};

// "focusIn" / "focusOut" on an interactive object.
class FocusEvent : public Event {
 public:
  static constexpr const char* FOCUS_IN = "focusIn";
  static constexpr const char* FOCUS_OUT = "focusOut";
  explicit FocusEvent(std::string type) : Event(std::move(type), true, false) {}
};

}  // namespace scene::events
