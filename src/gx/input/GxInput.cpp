#include "gx/input/GxInput.h"

namespace gx::input {

namespace {
bool isDown(GxInputStatus s) { return s == GxInputStatus::PRESSED || s == GxInputStatus::JUST_PRESSED; }
}  // namespace

void GxInput::press() {
  if (current == GxInputStatus::JUST_PRESSED && last != GxInputStatus::JUST_PRESSED) return;
  last = current;
  current = isDown(current) ? GxInputStatus::PRESSED : GxInputStatus::JUST_PRESSED;
}

void GxInput::release() {
  last = current;
  current = isDown(current) ? GxInputStatus::JUST_RELEASED : GxInputStatus::RELEASED;
}

void GxInput::update() {
  if (last == GxInputStatus::JUST_RELEASED && current == GxInputStatus::JUST_RELEASED) {
    current = last = GxInputStatus::RELEASED;
  } else if (last == GxInputStatus::JUST_PRESSED && current == GxInputStatus::JUST_PRESSED) {
    current = last = GxInputStatus::PRESSED;
  } else {
    last = current;
  }
}

void GxInput::reset() { current = last = GxInputStatus::RELEASED; }

bool GxInput::hasState(GxInputStatus status) const { return hasState(current, status); }

bool GxInput::hasState(GxInputStatus current, GxInputStatus status) {
  switch (status) {
    case GxInputStatus::JUST_RELEASED: return current == GxInputStatus::JUST_RELEASED;
    case GxInputStatus::RELEASED: return current == GxInputStatus::RELEASED || current == GxInputStatus::JUST_RELEASED;
    case GxInputStatus::PRESSED: return isDown(current);
    case GxInputStatus::JUST_PRESSED: return current == GxInputStatus::JUST_PRESSED;
  }
  return false;
}

}  // namespace gx::input
