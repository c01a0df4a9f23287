/*
 * Stamps the press position and tick after the inherited update has settled the state, and on
 * release joins them with the current position into a swipe.
 */
#include "gx/input/GxMouseButton.h"

#include "gx/GxG.h"
#include "gx/GxGame.h"

namespace gx::input {

void GxMouseButton::update() {
  GxInput::update();
  if (current == GxInputStatus::JUST_PRESSED) {
    if (_pointer != nullptr) justPressedPosition = {double(_pointer->screenX), double(_pointer->screenY)};
    justPressedTimeInTicks = GxG::game != nullptr ? GxG::game->ticks : 0;
  } else if (current == GxInputStatus::JUST_RELEASED) {
    // Unlike the start, this end point keeps its fractions.
    const scene::geom::Point end = _pointer != nullptr ? _pointer->getScreenPosition() : scene::geom::Point{};
    GxG::swipes.emplace_back(ID, justPressedPosition, end, justPressedTimeInTicks);
  }
}

}  // namespace gx::input
