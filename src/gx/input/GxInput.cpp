/*
 * Runs a key or button as a state machine over the pair last and current. An event that changes
 * the state makes the two differ; update() makes them equal, which marks the state as reported,
 * and the update after that settles a just-state. Meanwhile a tap's release waits in
 * _releaseAfterStep.
 */
#include "gx/input/GxInput.h"

namespace gx::input {

namespace {
bool isDown(GxInputStatus s) { return s == GxInputStatus::PRESSED || s == GxInputStatus::JUST_PRESSED; }
}  // namespace

void GxInput::press() {
  // Down, up and down again before a step leaves the key held: the new press cancels the waiting
  // release.
  _releaseAfterStep = false;
  if (current == GxInputStatus::JUST_PRESSED && last != GxInputStatus::JUST_PRESSED) return;
  last = current;
  current = isDown(current) ? GxInputStatus::PRESSED : GxInputStatus::JUST_PRESSED;
}

void GxInput::release() {
  if (keepsTaps && current == GxInputStatus::JUST_PRESSED && last != GxInputStatus::JUST_PRESSED) {
    _releaseAfterStep = true;
    return;
  }
  releaseAtOnce();
}

void GxInput::releaseAtOnce() {
  _releaseAfterStep = false;
  last = current;
  current = isDown(current) ? GxInputStatus::JUST_RELEASED : GxInputStatus::RELEASED;
}

void GxInput::update() {
  if (_releaseAfterStep && last == GxInputStatus::JUST_PRESSED && current == GxInputStatus::JUST_PRESSED) {
    // The previous step reported the tap's press; this one reports its release.
    _releaseAfterStep = false;
    // Both are set because this step already reports the release; with last left behind, the next
    // update would report it a second time.
    current = last = GxInputStatus::JUST_RELEASED;
    return;
  }
  if (last == GxInputStatus::JUST_RELEASED && current == GxInputStatus::JUST_RELEASED) {
    current = last = GxInputStatus::RELEASED;
  } else if (last == GxInputStatus::JUST_PRESSED && current == GxInputStatus::JUST_PRESSED) {
    current = last = GxInputStatus::PRESSED;
  } else {
    // RELEASED/JUST_PRESSED (last/current) becomes JUST_PRESSED in both: reported in this step,
    // PRESSED at the next update.
    last = current;
  }
}

void GxInput::reset() {
  current = last = GxInputStatus::RELEASED;
  _releaseAfterStep = false;
}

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
