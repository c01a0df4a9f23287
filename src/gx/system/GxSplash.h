#pragma once
// The engine's splash state, shown before the first state when the game
// object does not skip it: after its first step it hands over to nextState.

#include <functional>
#include <memory>

#include "gx/GxState.h"

namespace gx::system {

class GxSplash : public GxState {
 public:
  // The first state, kept here while the splash shows.
  static inline std::function<std::unique_ptr<GxState>()> nextState;

  void update(double elapsed) override;
};

}  // namespace gx::system
