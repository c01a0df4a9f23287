#include "gx/system/GxSplash.h"

#include "gx/GxG.h"
#include "gx/GxGame.h"

namespace gx::system {

void GxSplash::update(double elapsed) {
  GxState::update(elapsed);
  if (GxG::game != nullptr && GxG::game->_state == this && GxG::game->_requestedState == nullptr && nextState)
    GxG::game->switchTo(nextState());
}

}  // namespace gx::system
