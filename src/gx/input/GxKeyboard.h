#pragma once
// A small keyboard manager: one state per key code, fed by the stage's key
// events. Enough for the game loop and for screens that ask whether a key is
// held or went down this step; the full keyboard replaces it in place.
//
// A key that goes down between two steps is just pressed in the next step and
// pressed from the step after; going up works the same way.

#include <map>
#include <vector>

#include <memory>
#include "gx/input/GxInput.h"
#include "gx/input/IGxInputManager.h"

#include "scene/events/EventDispatcher.h"

namespace scene::display {
class Stage;
}

namespace gx::input {

class GxKeyboard;

// A view of the keyboard for one status: keys.pressed.check(GxKey::A).
class GxKeyList {
 public:
  GxKeyList(GxKeyboard& keyManager, GxInputStatus status) : keyManager(keyManager), status(status) {}
  bool check(int keyCode) const;
  bool any(const std::vector<int>& keyCodes) const;

  GxKeyboard& keyManager;
  GxInputStatus status;
};

class GxKeyboard : public IGxInputManager {
 public:
  // Listens to the key events of the running stage, when there is one.
  GxKeyboard();
  ~GxKeyboard() override;
  GxKeyboard(const GxKeyboard&) = delete;
  GxKeyboard& operator=(const GxKeyboard&) = delete;

  // Stops listening and forgets every key.
  void destroy() override;
  // Every key that is down or went down becomes just released.
  void reset() override;
  void update() override;
  void onFocus() override {}
  void onFocusLost() override {}

  // PRESSED matches a key that is held or went down this step, RELEASED one
  // that is up or went up this step; the just-states match exactly. A code
  // that names no key gives false.
  bool checkStatus(int keyCode, GxInputStatus status) const;
  bool checkKeyArrayState(const std::vector<int>* keyCodes, GxInputStatus status) const;

  // The key events, as the stage delivers them.
  void onKeyDown(int keyCode);
  void onKeyUp(int keyCode);

  GxKeyList pressed{*this, GxInputStatus::PRESSED};
  GxKeyList justPressed{*this, GxInputStatus::JUST_PRESSED};
  GxKeyList released{*this, GxInputStatus::RELEASED};
  GxKeyList justReleased{*this, GxInputStatus::JUST_RELEASED};

 private:
  struct Key {
    GxInputStatus current = GxInputStatus::RELEASED;
    GxInputStatus last = GxInputStatus::RELEASED;
  };
  std::map<int, Key> _keys;
  std::weak_ptr<scene::display::Stage> _source;
  scene::events::ListenerId _downId = 0, _upId = 0;
};

}  // namespace gx::input
