/*
 * Takes the end tick at construction, so a swipe must be made in the step of its release for the
 * duration to be right.
 */
#include "gx/input/GxSwipe.h"

#include <cmath>

#include "gx/GxG.h"
#include "gx/GxGame.h"

namespace gx::input {

GxSwipe::GxSwipe(int ID, scene::geom::Point startPosition, scene::geom::Point endPosition, int startTimeInTicks)
    : ID(ID),
      startPosition(startPosition),
      endPosition(endPosition),
      _startTimeInTicks(startTimeInTicks),
      _endTimeInTicks(GxG::game != nullptr ? GxG::game->ticks : 0) {}

double GxSwipe::get_distance() const { return scene::geom::Point::distance(startPosition, endPosition); }

// Two equal positions give 0, the same as a swipe to the right.
double GxSwipe::get_angle() const {
  return std::atan2(endPosition.y - startPosition.y, endPosition.x - startPosition.x);
}

}  // namespace gx::input
