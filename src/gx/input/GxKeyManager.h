#pragma once
// The generic part of a keyboard: one input per known key code, fed by the
// stage's "keyDown" and "keyUp" events, stepped and reset through the input
// manager interface, and asked about one key or an array of keys. Every
// key-down presses its key, an auto-repeat too: a key held through a reset is
// just pressed again with its next auto-repeat; and three lists of a key-list
// type bound to a status (pressed, justPressed, justReleased), through which
// game code asks about keys by name.
//
// Beside the states, the manager keeps each key's hold as the platform reports
// it, which no reset changes: from the key-down that finds the key up to its
// key-up. A screen asks it to tell a key that was already down when the screen
// opened from one pressed since, and a key held from before the window last got
// the focus back from one pressed since. The stage's "eventsRead" tells it where
// the events that the platform reported together end.

#include <cstdint>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "gx/input/GxInput.h"
#include "gx/input/IGxInputManager.h"
#include "scene/events/EventDispatcher.h"

namespace scene::events {
class KeyboardEvent;
}

namespace gx::input {

class GxKeyManagerBase;

// A view of a key manager bound to one status.
class GxBaseKeyList {
 public:
  GxBaseKeyList(GxInputStatus status, GxKeyManagerBase& keyManager) : status(status), keyManager(keyManager) {}

  // Whether any key of the manager has the list's status.
  bool get_ANY() const;
  // Whether the key with this code has the list's status.
  bool check(int keyCode) const;
  // Whether any of these keys has it.
  bool any(const std::vector<int>& keyCodes) const;

  GxInputStatus status;
  GxKeyManagerBase& keyManager;
};

// The key states and their events, whatever the type of the key lists.
class GxKeyManagerBase : public IGxInputManager {
 public:
  // Listens to the key events of the running stage, when there is one.
  GxKeyManagerBase();
  ~GxKeyManagerBase() override;
  GxKeyManagerBase(const GxKeyManagerBase&) = delete;
  GxKeyManagerBase& operator=(const GxKeyManagerBase&) = delete;

  // While false, key events change no key.
  bool enabled = true;
  // Keys whose stage events go no further than this manager.
  std::vector<int> preventDefaultKeys;

  // The state of one key; a code without a key gives false.
  bool checkStatus(int keyCode, GxInputStatus status) const;
  // Whether at least one key of the array has the status; null gives false.
  bool checkKeyArrayState(const std::vector<int>* keyCodes, GxInputStatus status) const;
  // Whether any key has the status.
  bool anyKeyHasState(GxInputStatus status) const;
  // The number of the key's current hold, or 0 while it is up: the key-down
  // that finds a key up starts a hold with a number no earlier hold had, and
  // its auto-repeats go on with it until its key-up. Resets leave the holds
  // as they are; losing the focus ends them all (no key-up reaches a window
  // without the focus). A code without a key gives 0.
  std::uint64_t holdOf(int keyCode) const;
  // Whether the key's current hold began before the focus last came back: its
  // key-down came in the events read with the focus's return (the platform's
  // report of a key found down), or the key was down as the window lost the
  // focus (the platform lets every key go as the focus goes: a key-up among the
  // events since the last step counts as down) and the hold's key-down is the
  // key's next one, within repeatReachSteps steps of the return (the
  // auto-repeat of a key still held keeps coming); whether the key was let go
  // and pressed again in between cannot be told, no event says it. A key down
  // at the loss that sends nothing within that reach was let go: its next
  // key-down is a fresh press, as every other key-down is. It lasts until the
  // key's key-up. A code without a key gives false.
  bool heldFromBeforeFocus(int keyCode) const;
  // The steps after the focus's return within which the next key-down of a key
  // that was down at the loss is still taken for its auto-repeat: half a second
  // at 60 steps a second, in which the slowest common auto-repeat, 10 a second,
  // repeats five times. No step runs while the focus is away.
  static constexpr std::uint64_t repeatReachSteps = 30;

  // The stage's key events.
  virtual void onKeyUp(scene::events::KeyboardEvent& event);
  virtual void onKeyDown(scene::events::KeyboardEvent& event);
  // The platform has sent on every event it read together with the last ones:
  // the key-downs after it did not come with the focus's return.
  void onEventsRead();
  // The engine's key code of an event.
  virtual int resolveKeyCode(const scene::events::KeyboardEvent& event) const;
  void handlePreventDefaultKeys(int keyCode, scene::events::KeyboardEvent& event);

  // Stops listening to the stage and forgets every key; later events change nothing.
  void destroy() override;
  // Releases every key: a held key is just released in the next step.
  void reset() override;
  void update() override;
  // The key-downs read with the return (until the stage's next "eventsRead",
  // or the next step where no stage says it) are keys found down; the reach of
  // the keys down at the loss starts.
  void onFocus() override;
  // Releases every key and ends every hold; the next key-down of each key that
  // was down may be that key still held (see heldFromBeforeFocus).
  void onFocusLost() override;

 protected:
  // Adds a key with this code (once).
  void addKey(int keyCode);

 private:
  std::vector<std::unique_ptr<GxInput>> _keyListArray;
  std::unordered_map<int, GxInput*> _keyListMap;
  // The reach of a key that was down at a loss of the focus while the focus is still away.
  static constexpr std::uint64_t kAway = UINT64_MAX;
  struct Hold {
    // The hold's number, 0 while the key is up.
    std::uint64_t number = 0;
    // The hold began before the focus came back.
    bool fromBefore = false;
    // The step (counted as _steps + 1) before which the key last went up.
    std::uint64_t upBefore = 0;
    // While the key is up since a loss of the focus that found it down: the last
    // step (as _steps) in which its next key-down is taken for that hold's
    // auto-repeat, kAway while the focus is away; 0 for none.
    std::uint64_t repeatUntil = 0;
  };
  // Key code to its hold; every key has its entry.
  std::unordered_map<int, Hold> _holds;
  std::uint64_t _lastHold = 0;
  // The steps so far.
  std::uint64_t _steps = 0;
  // The events being read came with the focus's return.
  bool _withFocusReturn = false;
  std::weak_ptr<scene::events::EventDispatcher> _source;
  scene::events::ListenerId _downId = 0, _upId = 0, _readId = 0;
};

// A key manager with its three status-bound lists, made after the manager
// listens to the stage.
template <class KeyList = GxBaseKeyList>
class GxKeyManager : public GxKeyManagerBase {
  static_assert(std::is_base_of_v<GxBaseKeyList, KeyList>, "a key list is bound to a status and a manager");

 public:
  KeyList pressed{GxInputStatus::PRESSED, *this};
  KeyList justPressed{GxInputStatus::JUST_PRESSED, *this};
  KeyList justReleased{GxInputStatus::JUST_RELEASED, *this};
};

}  // namespace gx::input
