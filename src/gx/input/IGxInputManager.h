#pragma once
// What the game loop and the input front end call on every input manager.

#include "gx/util/IGxDestroyable.h"

namespace gx::input {

class IGxInputManager : public util::IGxDestroyable {
 public:
  virtual void reset() = 0;
  // Once per step, before the state's update.
  virtual void update() = 0;
  virtual void onFocus() = 0;
  virtual void onFocusLost() = 0;
};

}  // namespace gx::input
