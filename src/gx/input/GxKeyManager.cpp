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
}

GxKeyManagerBase::~GxKeyManagerBase() { destroy(); }

void GxKeyManagerBase::destroy() {
  // The stage may be gone already when the kit was shut down first.
  if (auto source = _source.lock()) {
    source->removeEventListener(KeyboardEvent::KEY_DOWN, _downId);
    source->removeEventListener(KeyboardEvent::KEY_UP, _upId);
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
    if (_focusBefore == _steps + 1) hold.fromBefore = true;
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

void GxKeyManagerBase::onFocus() { _focusBefore = _steps + 1; }

void GxKeyManagerBase::onFocusLost() {
  reset();
  for (auto& entry : _holds) {
    Hold& hold = entry.second;
    // The platform's own key-ups for the keys it had down come just before the focus loss.
    if (hold.number != 0 || hold.upBefore == _steps + 1) hold.fromBefore = true;
    hold.number = 0;
  }
  _focusBefore = 0;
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
  for (const auto& key : _keyListArray) key->update();
}

void GxKeyManagerBase::reset() {
  for (const auto& key : _keyListArray) key->releaseAtOnce();
}

}  // namespace gx::input
