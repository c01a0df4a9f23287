#include "gx/input/GxKeyboard.h"

#include "scene/Lib.h"
#include "scene/events/KeyboardEvent.h"

namespace gx::input {

bool GxKeyList::check(int keyCode) const { return keyManager.checkStatus(keyCode, status); }

bool GxKeyList::any(const std::vector<int>& keyCodes) const { return keyManager.checkKeyArrayState(&keyCodes, status); }

GxKeyboard::GxKeyboard() {
  auto stage = scene::Lib::get_stage();
  if (!stage) return;
  _source = stage;
  using scene::events::KeyboardEvent;
  _downId = stage->addEventListener(
      KeyboardEvent::KEY_DOWN, [this](scene::events::Event& e) { onKeyDown(static_cast<KeyboardEvent&>(e).keyCode); });
  _upId = stage->addEventListener(KeyboardEvent::KEY_UP,
                                  [this](scene::events::Event& e) { onKeyUp(static_cast<KeyboardEvent&>(e).keyCode); });
}

GxKeyboard::~GxKeyboard() { destroy(); }

void GxKeyboard::destroy() {
  // The stage may be gone already when the kit was shut down first.
  if (auto stage = _source.lock()) {
    using scene::events::KeyboardEvent;
    stage->removeEventListener(KeyboardEvent::KEY_DOWN, _downId);
    stage->removeEventListener(KeyboardEvent::KEY_UP, _upId);
  }
  _source.reset();
  _keys.clear();
}

void GxKeyboard::reset() {
  for (auto& [code, key] : _keys) {
    if (key.current == GxInputStatus::PRESSED || key.current == GxInputStatus::JUST_PRESSED) {
      key.current = GxInputStatus::JUST_RELEASED;
    } else {
      key.current = GxInputStatus::RELEASED;
    }
    key.last = GxInputStatus::RELEASED;
  }
}

void GxKeyboard::update() {
  for (auto& [code, key] : _keys) {
    if (key.last == GxInputStatus::JUST_RELEASED && key.current == GxInputStatus::JUST_RELEASED)
      key.current = GxInputStatus::RELEASED;
    else if (key.last == GxInputStatus::JUST_PRESSED && key.current == GxInputStatus::JUST_PRESSED)
      key.current = GxInputStatus::PRESSED;
    key.last = key.current;
  }
}

void GxKeyboard::onKeyDown(int keyCode) {
  Key& key = _keys[keyCode];
  // Auto-repeat of a held key changes nothing.
  if (key.current != GxInputStatus::PRESSED && key.current != GxInputStatus::JUST_PRESSED)
    key.current = GxInputStatus::JUST_PRESSED;
}

void GxKeyboard::onKeyUp(int keyCode) {
  Key& key = _keys[keyCode];
  if (key.current == GxInputStatus::PRESSED || key.current == GxInputStatus::JUST_PRESSED)
    key.current = GxInputStatus::JUST_RELEASED;
}

bool GxKeyboard::checkStatus(int keyCode, GxInputStatus status) const {
  auto it = _keys.find(keyCode);
  GxInputStatus current = it == _keys.end() ? GxInputStatus::RELEASED : it->second.current;
  switch (status) {
    case GxInputStatus::PRESSED: return current == GxInputStatus::PRESSED || current == GxInputStatus::JUST_PRESSED;
    case GxInputStatus::RELEASED: return current == GxInputStatus::RELEASED || current == GxInputStatus::JUST_RELEASED;
    default: return current == status;
  }
}

bool GxKeyboard::checkKeyArrayState(const std::vector<int>* keyCodes, GxInputStatus status) const {
  if (keyCodes == nullptr) return false;
  for (int code : *keyCodes)
    if (checkStatus(code, status)) return true;
  return false;
}

}  // namespace gx::input
