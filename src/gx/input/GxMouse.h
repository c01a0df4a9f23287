#pragma once
// A small mouse manager: keeps the cursor settings and takes part in the
// engine's game-start signal. The full mouse (buttons, swipes, cursor sprite)
// replaces it in place.

#include <memory>

#include "gx/input/GxInput.h"
#include "gx/input/IGxInputManager.h"
#include "gx/util/GxListener.h"

namespace scene::display {
class DisplayObjectContainer;
}

namespace gx::input {

class GxMouse : public IGxInputManager {
 public:
  // cursorContainer: where the engine's cursor lives (the game object's input
  // container); not owned.
  explicit GxMouse(scene::display::DisplayObjectContainer* cursorContainer = nullptr);
  ~GxMouse() override;
  GxMouse(const GxMouse&) = delete;
  GxMouse& operator=(const GxMouse&) = delete;

  // Leaves the game-start signal.
  void destroy() override;
  void reset() override {}
  void update() override {}
  void onFocus() override {}
  void onFocusLost() override {}
  void onGameStart() {}

  bool set_useSystemCursor(bool value) { return _useSystemCursor = value; }
  bool get_useSystemCursor() const { return _useSystemCursor; }
  bool set_visible(bool value) { return _visible = value; }
  bool get_visible() const { return _visible; }

  scene::display::DisplayObjectContainer* _cursorContainer;

 private:
  bool _useSystemCursor = false;
  bool _visible = true;
  bool _listening = false;
};

class GxGamepad;

// A small gamepad manager that knows no gamepad yet.
class GxGamepadManager : public IGxInputManager {
 public:
  // Whether any known gamepad has the logical button in exactly that state.
  bool anyHasState(int buttonID, GxInputStatus status) const { return false; }
  // The gamepad used last; null while none has been used.
  GxGamepad* lastActive = nullptr;

  void destroy() override {}
  void reset() override {}
  void update() override {}
  void onFocus() override {}
  void onFocusLost() override {}
};

}  // namespace gx::input
