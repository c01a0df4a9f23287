#pragma once
// Where a pointer is: in the game's unscaled pixels (set by the owner), on the
// screen of a camera and in the world seen through it. Coordinates are kept
// truncated toward zero.

#include "scene/geom/Point.h"

namespace gx {
class GxCamera;
}

namespace gx::input {

class GxPointer {
 public:
  virtual ~GxPointer() = default;

  // World position on the default camera.
  int x = 0;
  int y = 0;
  // Screen position on the default camera.
  int screenX = 0;
  int screenY = 0;
  // Position in the game's unscaled pixels.
  int _globalScreenX = 0;
  int _globalScreenY = 0;

  // The pointer on the screen of a camera (null: the default camera). A camera
  // without a zoom, or no camera at all, gives (0, 0).
  scene::geom::Point getScreenPosition(const GxCamera* camera = nullptr) const;
  // The pointer in the world seen through a camera (null: the default camera).
  scene::geom::Point getWorldPosition(const GxCamera* camera = nullptr) const;
  // Refreshes screenX, screenY, x and y from the global position.
  void updatePositions();
};

}  // namespace gx::input
