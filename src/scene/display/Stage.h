#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "scene/display/DisplayObjectContainer.h"

namespace scene::gl {
class Renderer;
}
namespace scene::ui {
struct InputEvent;
struct KeyCodes;
}  // namespace scene::ui

namespace scene::display {

enum class StageDisplayState { FULL_SCREEN = 0, FULL_SCREEN_INTERACTIVE = 1, NORMAL = 2 };
// Numbering of the stage's scale modes and alignments.
namespace StageScaleMode {
constexpr int EXACT_FIT = 0, NO_BORDER = 1, NO_SCALE = 2, SHOW_ALL = 3;
}
namespace StageAlign {
constexpr int BOTTOM = 0, BOTTOM_LEFT = 1, BOTTOM_RIGHT = 2, LEFT = 3, RIGHT = 4, TOP = 5, TOP_LEFT = 6, TOP_RIGHT = 7;
}

// The root of a window's display tree. It knows the window's size, background colour, frame rate and
// display state, turns input into events on the display tree, and draws the tree. The window side
// (the platform) calls resize(), setActive(), the pointer and key entries, eventsRead() and render();
// it learns about frame-rate and display-state changes through the two handlers.
class Stage : public DisplayObjectContainer {
 public:
  // Background: 0xRRGGBB, or none for a transparent stage.
  Stage(int width, int height, std::optional<uint32_t> color = 0xFFFFFF);
  ~Stage() override;

  int get_stageWidth() const { return _stageWidth; }
  int get_stageHeight() const { return _stageHeight; }
  std::optional<uint32_t> get_color() const { return _color; }
  void set_color(std::optional<uint32_t> c) { _color = c; }
  double get_frameRate() const { return _frameRate; }
  double set_frameRate(double fps);
  StageDisplayState get_displayState() const { return _displayState; }
  StageDisplayState set_displayState(StageDisplayState s);
  int get_scaleMode() const { return _scaleMode; }
  void set_scaleMode(int m) { _scaleMode = m; }
  int get_align() const { return _align; }
  void set_align(int a) { _align = a; }
  // The render context type of the window: "opengl".
  std::string get_contextType() const { return "opengl"; }

  std::function<void(double)> onFrameRateChange;
  std::function<void(StageDisplayState)> onDisplayStateChange;

  // --- Platform side ---
  // New window size; dispatches "resize" when it changed (or always, with force).
  void resize(int width, int height, bool force = false);
  // Window focus: broadcasts "activate" or "deactivate".
  void setActive(bool active);
  bool isActive() const { return _active; }
  // Broadcasts "enterFrame".
  void enterFrame();
  // Draws the display tree into the current GL context with the renderer.
  void render(gl::Renderer& renderer);
  // Pointer: moves, presses (button 0 left, 1 middle, 2 right), wheel steps.
  void mouseMove(double x, double y);
  void mouseButton(double x, double y, int button, bool down);
  void mouseWheel(double x, double y, int delta);
  // A key went down or up: "keyDown"/"keyUp" with the kit's key code, character code and modifiers,
  // sent to the focused object (the stage itself when none) and bubbling to the stage.
  void dispatchKey(bool down, const ui::KeyCodes& key);
  // A translated platform input event (keys, pointer, focus) sent on as the matching stage event.
  void dispatchInput(const ui::InputEvent& event);
  // The platform has sent on every event it read together with the last ones (what it reported
  // at once, such as the keys it found down as the window got the focus back): dispatches
  // "eventsRead". Events after it came later.
  void eventsRead();
  // Errors raised while handling platform events: dispatches a cancelable "uncaughtError" and, unless
  // a listener prevented its default, raises the error again.
  void handleError(std::exception_ptr error);

  double pointerX() const { return _pointerX; }
  double pointerY() const { return _pointerY; }
  DisplayObject* get_focus() const { return _focus.lock().get(); }
  void set_focus(const std::shared_ptr<DisplayObject>& o) { _focus = o; }

 private:
  DisplayObject* pick(double x, double y);
  void updateHover(double x, double y);
  void sendMouse(const char* type, DisplayObject* target, double x, double y, int delta = 0);

  int _stageWidth;
  int _stageHeight;
  std::optional<uint32_t> _color;
  double _frameRate = 60;
  StageDisplayState _displayState = StageDisplayState::NORMAL;
  int _scaleMode = StageScaleMode::SHOW_ALL;
  int _align = StageAlign::TOP_LEFT;
  bool _active = true;
  double _pointerX = 0, _pointerY = 0;
  bool _buttonDown = false;
  std::weak_ptr<DisplayObject> _hover;
  std::weak_ptr<DisplayObject> _focus;
};

}  // namespace scene::display
