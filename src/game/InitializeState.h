#pragma once
// The first state the game object runs: at its first update it resets the
// pattern parser and asks for the title screen (fading in from black on the
// portrait screen sizes).

#include "gx/GxState.h"

namespace game {

class InitializeState : public gx::GxState {
 public:
  explicit InitializeState(int maxSize = 0) : gx::GxState(maxSize) {}
  void update(double elapsed) override;
};

}  // namespace game
