#pragma once
// One screen of the game: an ordered group of engine objects that the game
// object creates when it switches to it, steps once per fixed step through
// tryUpdate, draws once per drawn frame and destroys at the next switch.
//
// A state can hold one open substate, itself a state, so the open screens form
// a chain. openSubState and closeSubState only record a request; the request
// is carried out at the end of the state's own update in the step (see
// tryUpdate), so a substate opened during an update is created in that step
// and updated from the next.
//
// Memory: a substate given as unique_ptr belongs to the state; once destroyed
// it is freed at the state's next substate change or with the state. A
// substate given as a plain pointer belongs to the caller.

#include <cstdint>
#include <memory>
#include <vector>

#include "gx/group/GxTypedGroup.h"

namespace gx {

class GxSubState;

class GxState : public group::GxTypedGroup<GxBasic> {
 public:
  explicit GxState(int maxSize = 0);
  ~GxState() override;

  // Still updated while a substate is open.
  bool persistentUpdate = false;
  // Members still drawn while a substate is open.
  bool persistentDraw = true;
  // A substate that is closed or replaced is destroyed.
  bool destroySubStates = true;
  // The open substate.
  GxSubState* subState = nullptr;
  bool _requestSubStateReset = false;

  // Destroys the open substate and then the group.
  void destroy() override;
  // The members (unless a substate is open and persistentDraw is off), then the
  // open substate over them.
  void draw() override;
  // Called once by the game object right after the state became current.
  virtual void create() {}
  // Whether the state agrees to be left for next; the requester stores next in
  // the game object only on true.
  virtual bool switchTo(GxState* next);
  // The game object's question when next is offered: true lets the caller
  // request next now. A state that wants to switch later may take next and
  // request it itself when it is ready; by default the answer of switchTo.
  virtual bool takeSwitch(std::unique_ptr<GxState>& next) { return switchTo(next.get()); }
  // The game was resized (the current state only).
  virtual void onResize(int width, int height) {}
  // The main camera's background (opaque black without a camera); setting
  // colours every camera.
  virtual uint32_t get_bgColor() const;
  virtual uint32_t set_bgColor(uint32_t color);
  void onFocus() {}
  void onFocusLost() {}

  // Requests the substate; a request that is replaced before it was carried
  // out is destroyed when this state destroys its substates.
  void openSubState(GxSubState* subState);
  void openSubState(std::unique_ptr<GxSubState> subState);
  // Requests that the open substate be closed (the pending request stays).
  void closeSubState();
  // Carries out the pending request now: the old substate's close callback
  // (and destroy), then the new one installed, created the first time, and its
  // open callback.
  void resetSubState();
  // Steps this state and its chain of substates (see the class comment).
  void tryUpdate(double elapsed);

 private:
  void dropRequest(GxSubState* request);
  void retire(GxSubState* subState);
  void freeRetired();

  // The substate to install at the next reset.
  GxSubState* _requestedSubState = nullptr;
  std::vector<std::unique_ptr<GxSubState>> _ownedSubStates;
  std::vector<std::unique_ptr<GxSubState>> _retiredSubStates;
};

}  // namespace gx
