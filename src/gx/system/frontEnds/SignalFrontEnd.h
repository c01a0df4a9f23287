#pragma once
// The engine's global events (GxG.signals). The game object dispatches them at
// fixed points of its loop, its state switches, resets, resizes and focus
// changes; engine parts that must react to those moments listen here.

#include "gx/util/GxSignal.h"

namespace gx {
class GxState;
}

namespace gx::system::frontEnds {

class SignalFrontEnd {
 public:
  SignalFrontEnd() = default;
  SignalFrontEnd(const SignalFrontEnd&) = delete;
  SignalFrontEnd& operator=(const SignalFrontEnd&) = delete;

  util::GxSignal0 stateSwitched;
  // With the state about to be created.
  util::GxSignal1<GxState*> preStateCreate;
  // With the new width and height.
  util::GxSignal2<int, int> gameResized;
  util::GxSignal0 preGameReset;
  util::GxSignal0 postGameReset;
  util::GxSignal0 gameStarted;
  util::GxSignal0 preUpdate;
  util::GxSignal0 postUpdate;
  util::GxSignal0 preDraw;
  util::GxSignal0 postDraw;
  util::GxSignal0 focusGained;
  util::GxSignal0 focusLost;
};

}  // namespace gx::system::frontEnds
