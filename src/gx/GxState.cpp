/*
 * Runs a screen's life around its substate chain. Requests made through openSubState and
 * closeSubState are only noted; tryUpdate walks from this state down the chain and hands the first
 * level with a noted request to resetSubState, which swaps the substate. Owned substates move from
 * _ownedSubStates to _retiredSubStates once destroyed, so their memory outlives the call that
 * destroyed them.
 */
#include "gx/GxState.h"

#include <algorithm>

#include "gx/GxG.h"
#include "gx/GxSubState.h"
#include "gx/system/GxGameLinks.h"
#include "gx/system/frontEnds/InputFrontEnd.h"

namespace gx {

GxState::GxState(int maxSize) : group::GxTypedGroup<GxBasic>(maxSize) {}

GxState::~GxState() = default;

void GxState::destroy() {
  if (subState != nullptr) {
    GxSubState* open = subState;
    subState = nullptr;
    open->destroy();
  }
  // A request that was never carried out goes with the state.
  if (_requestedSubState != nullptr) {
    // The request can be the very substate destroyed above, if it was asked for again, so it is
    // destroyed here only while it still exists.
    GxSubState* request = _requestedSubState;
    _requestedSubState = nullptr;
    if (destroySubStates && request->get_exists()) request->destroy();
  }
  group::GxTypedGroup<GxBasic>::destroy();
}

void GxState::draw() {
  if (persistentDraw || subState == nullptr) group::GxTypedGroup<GxBasic>::draw();
  if (subState != nullptr) subState->draw();
}

bool GxState::switchTo(GxState*) { return true; }

uint32_t GxState::get_bgColor() const { return system::links::camerasGetBgColor(); }

uint32_t GxState::set_bgColor(uint32_t color) {
  system::links::camerasSetBgColor(color);
  return color;
}

void GxState::openSubState(GxSubState* request) {
  if (_requestedSubState != nullptr && _requestedSubState != request) dropRequest(_requestedSubState);
  _requestedSubState = request;
  _requestSubStateReset = true;
}

void GxState::openSubState(std::unique_ptr<GxSubState> request) {
  GxSubState* raw = request.get();
  // Ownership is recorded before the request is made, so that retire can find the substate later.
  // A null request stores nothing and makes the next reset just close the open substate.
  if (raw != nullptr) _ownedSubStates.push_back(std::move(request));
  openSubState(raw);
}

void GxState::closeSubState() { _requestSubStateReset = true; }

// A request replaced before it was installed would otherwise never be
// destroyed by anyone.
void GxState::dropRequest(GxSubState* request) {
  // A request for the open substate is left alone: it is still running, and resetSubState deals
  // with it as the old one.
  if (request == subState || !destroySubStates) return;
  request->destroy();
  retire(request);
}

void GxState::retire(GxSubState* sub) {
  auto it = std::find_if(_ownedSubStates.begin(), _ownedSubStates.end(),
                         [sub](const std::unique_ptr<GxSubState>& p) { return p.get() == sub; });
  // Not in the list means the caller owns it, so its memory is not touched.
  if (it == _ownedSubStates.end()) return;
  _retiredSubStates.push_back(std::move(*it));
  _ownedSubStates.erase(it);
}

void GxState::freeRetired() { _retiredSubStates.clear(); }

void GxState::resetSubState() {
  // Substates destroyed at an earlier change can no longer be running.
  freeRetired();
  GxSubState* reopened = _requestedSubState == subState ? subState : nullptr;
  if (subState != nullptr) {
    GxSubState* old = subState;
    if (old->closeCallback) old->closeCallback();
    // Asking again for the open substate keeps it: it is closed and opened
    // again, not destroyed.
    if (destroySubStates && old != reopened) {
      old->destroy();
      retire(old);
    }
  }
  subState = _requestedSubState;
  _requestedSubState = nullptr;
  if (subState == nullptr) return;
  if (!persistentUpdate && GxG::inputs != nullptr) GxG::inputs->onStateSwitch();
  // The parent is set before create runs, because close() does nothing without it.
  subState->_parentState = this;
  if (!subState->_created) {
    subState->_created = true;
    subState->create();
  }
  if (subState->openCallback) subState->openCallback();
}

void GxState::tryUpdate(double elapsed) {
  GxState* level = this;
  while (level != nullptr) {
    if (level->persistentUpdate || level->subState == nullptr) level->update(elapsed);
    if (level->_requestSubStateReset) {
      // Cleared before the reset, so that a request made in an open callback survives until the
      // next step.
      level->_requestSubStateReset = false;
      level->resetSubState();
      return;
    }
    // A substate's close() marks its parent, which this walk has already passed. The parent
    // carries it out in the next step and returns before reaching the substate, which is therefore
    // not updated again.
    level = level->subState;
  }
}

}  // namespace gx
