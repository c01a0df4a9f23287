#pragma once
// One press and release of a pointer button: where and when it started and ended.
// A swipe holds its positions by value; it lives until the end of the step that
// made it (GxG::swipes).

#include "scene/geom/Point.h"

namespace gx::input {

class GxSwipe {
 public:
  // The end time is the game's tick count now.
  GxSwipe(int ID, scene::geom::Point startPosition, scene::geom::Point endPosition, int startTimeInTicks);

  // The ID of the button that made the swipe (-1 for the left mouse button).
  int ID;
  // Screen positions at the press and at the release.
  scene::geom::Point startPosition;
  scene::geom::Point endPosition;
  int _startTimeInTicks;

  // The distance between the two positions.
  double get_distance() const;
  // The direction from start to end in radians (0 right, pi/2 down).
  double get_angle() const;
  // Milliseconds from the press to the release.
  int get_duration() const { return _endTimeInTicks - _startTimeInTicks; }

 private:
  int _endTimeInTicks;
};

}  // namespace gx::input
