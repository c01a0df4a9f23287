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
  static constexpr const char* EVENTS_READ = "eventsRead";
  static constexpr const char* REMOVED_FROM_STAGE = "removedFromStage";
  static constexpr const char* RESIZE = "resize";
  static constexpr const char* UNLOAD = "unload";
  static constexpr const char* UNCAUGHT_ERROR = "uncaughtError";

  explicit Event(std::string type, bool bubbles = false, bool cancelable = false)
      : _type(std::move(type)), _bubbles(bubbles), _cancelable(cancelable) {}
  virtual ~Event() = default;

  const std::string& get_type() const { return _type; }
  bool get_bubbles() const { return _bubbles; }
  bool get_cancelable() const { return _cancelable; }
  EventDispatcher* get_target() const { return _target; }
  EventDispatcher* get_currentTarget() const { return _currentTarget; }
  EventPhase get_eventPhase() const { return _phase; }

  // No further dispatcher receives the event after the current one.
  void stopPropagation() { _stopped = true; }
  // Not even the remaining listeners of the current dispatcher receive it.
  void stopImmediatePropagation() { _stopped = _stoppedNow = true; }
  // Only a cancelable event can have its default prevented.
  void preventDefault() {
    if (_cancelable) _prevented = true;
  }
  bool isDefaultPrevented() const { return _prevented; }

  bool propagationStopped() const { return _stopped; }
  bool immediatePropagationStopped() const { return _stoppedNow; }

 private:
  friend class EventDispatcher;
  std::string _type;
  bool _bubbles;
  bool _cancelable;
  bool _stopped = false;
  bool _stoppedNow = false;
  bool _prevented = false;
  EventDispatcher* _target = nullptr;
  EventDispatcher* _currentTarget = nullptr;
  EventPhase _phase = EventPhase::NONE;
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
