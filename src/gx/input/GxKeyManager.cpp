#include "gx/input/GxKeyManager.h"

#include <algorithm>

#include "scene/Lib.h"
#include "scene/display/Stage.h"
#include "scene/events/KeyboardEvent.h"

namespace gx::input {

using scene::events::KeyboardEvent;

bool GxBaseKeyList::get_ANY() const { return keyManager.anyKeyHasState(status); }

bool GxBaseKeyList::check(int keyCode) const { return keyManager.checkStatus(keyCode, status); }

bool GxBaseKeyList::any(const std::vector<int>& keyCodes) const {
  return keyManager.checkKeyArrayState(&keyCodes, status);
}

GxKeyManagerBase::GxKeyManagerBase() {
  std::shared_ptr<scene::display::Stage> stage = scene::Lib::get_stage();
  if (!stage) return;
  _source = stage;
  _downId = stage->addEventListener(KeyboardEvent::KEY_DOWN,
                                    [this](scene::events::Event& e) { onKeyDown(static_cast<KeyboardEvent&>(e)); });
  _upId = stage->addEventListener(KeyboardEvent::KEY_UP,
                                  [this](scene::events::Event& e) { onKeyUp(static_cast<KeyboardEvent&>(e)); });
  _readId =
      stage->addEventListener(scene::events::Event::EVENTS_READ, [this](scene::events::Event&) { onEventsRead(); });
}

GxKeyManagerBase::~GxKeyManagerBase() { destroy(); }

void GxKeyManagerBase::destroy() {
  // The stage may be gone already when the kit was shut down first.
  if (auto source = _source.lock()) {
    source->removeEventListener(KeyboardEvent::KEY_DOWN, _downId);
    source->removeEventListener(KeyboardEvent::KEY_UP, _upId);
    source->removeEventListener(scene::events::Event::EVENTS_READ, _readId);
  }
  _source.reset();
  _holds.clear();
  _keyListMap.clear();
  _keyListArray.clear();
}

void GxKeyManagerBase::addKey(int keyCode) {
  if (_keyListMap.count(keyCode) != 0) return;
  _keyListArray.push_back(std::make_unique<GxInput>(keyCode));
  _keyListMap[keyCode] = _keyListArray.back().get();
  _holds[keyCode] = Hold();  // an entry from the start: a key-down in play makes none
}

int GxKeyManagerBase::resolveKeyCode(const KeyboardEvent& event) const { return event.keyCode; }

void GxKeyManagerBase::handlePreventDefaultKeys(int keyCode, KeyboardEvent& event) {
  auto it = _keyListMap.find(keyCode);
  if (it == _keyListMap.end()) return;
  if (std::find(preventDefaultKeys.begin(), preventDefaultKeys.end(), it->second->ID) == preventDefaultKeys.end())
    return;
  event.stopImmediatePropagation();
  event.stopPropagation();
}

void GxKeyManagerBase::onKeyDown(KeyboardEvent& event) {
  const int code = resolveKeyCode(event);
  handlePreventDefaultKeys(code, event);
  auto it = _keyListMap.find(code);
  if (it == _keyListMap.end()) return;
  // The hold is the platform's, whether or not the manager takes the event.
  Hold& hold = _holds[code];
  if (hold.number == 0) {
    hold.number = ++_lastHold;
    // Reported with the return, or the next key-down of a key down at the loss within its reach.
    hold.fromBefore = _withFocusReturn || (hold.repeatUntil != 0 && _steps <= hold.repeatUntil);
    hold.repeatUntil = 0;
  }
  if (!enabled) return;
  // Every key-down presses, the platform's auto-repeats too: a key that a reset released while it
  // was held is just pressed again with its next auto-repeat.
  it->second->press();
}

void GxKeyManagerBase::onKeyUp(KeyboardEvent& event) {
  const int code = resolveKeyCode(event);
  handlePreventDefaultKeys(code, event);
  auto it = _keyListMap.find(code);
  if (it == _keyListMap.end()) return;
  Hold& hold = _holds[code];
  hold = Hold();
  hold.upBefore = _steps + 1;
  if (!enabled) return;
  it->second->release();
}

std::uint64_t GxKeyManagerBase::holdOf(int keyCode) const {
  auto it = _holds.find(keyCode);
  return it != _holds.end() ? it->second.number : 0;
}

bool GxKeyManagerBase::heldFromBeforeFocus(int keyCode) const {
  auto it = _holds.find(keyCode);
  return it != _holds.end() && it->second.number != 0 && it->second.fromBefore;
}

void GxKeyManagerBase::onEventsRead() { _withFocusReturn = false; }

void GxKeyManagerBase::onFocus() {
  _withFocusReturn = true;
  for (auto& entry : _holds)
    if (entry.second.repeatUntil == kAway) entry.second.repeatUntil = _steps + repeatReachSteps;
}

void GxKeyManagerBase::onFocusLost() {
  reset();
  for (auto& entry : _holds) {
    Hold& hold = entry.second;
    // The platform's own key-ups for the keys it had down come just before the focus loss. A key
    // that was down at an earlier loss and has sent nothing since may still be down, while its
    // reach lasts.
    const bool down =
        hold.number != 0 || hold.upBefore == _steps + 1 || (hold.repeatUntil != 0 && _steps <= hold.repeatUntil);
    hold.repeatUntil = down ? kAway : 0;
    hold.number = 0;
    hold.fromBefore = false;
  }
  _withFocusReturn = false;
}

bool GxKeyManagerBase::checkStatus(int keyCode, GxInputStatus status) const {
  auto it = _keyListMap.find(keyCode);
  return it != _keyListMap.end() && it->second->hasState(status);
}

bool GxKeyManagerBase::checkKeyArrayState(const std::vector<int>* keyCodes, GxInputStatus status) const {
  if (keyCodes == nullptr) return false;
  for (int code : *keyCodes)
    if (checkStatus(code, status)) return true;
  return false;
}

bool GxKeyManagerBase::anyKeyHasState(GxInputStatus status) const {
  for (const auto& key : _keyListArray)
    if (key->hasState(status)) return true;
  return false;
}

void GxKeyManagerBase::update() {
  ++_steps;
  // Where no stage tells where the events read together end, those of a step do.
  _withFocusReturn = false;
  for (const auto& key : _keyListArray) key->update();
}

void GxKeyManagerBase::reset() {
  for (const auto& key : _keyListArray) key->releaseAtOnce();
}

}  // namespace gx::input
