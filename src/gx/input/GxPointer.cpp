/*
 * Converts the stored global position to camera screen and world coordinates. World positions
 * build on screen positions by adding the camera's scroll, and updatePositions caches both for the
 * default camera.
 */
#include "gx/input/GxPointer.h"

#include "gx/GxCamera.h"
#include "gx/GxG.h"
#include "gx/math/GxPoint.h"

namespace gx::input {

scene::geom::Point GxPointer::getScreenPosition(const GxCamera* camera) const {
  if (camera == nullptr) camera = GxG::camera;
  if (camera == nullptr || camera->get_zoom() == 0) return {};
  const double zoom = camera->get_zoom();
  // Zooming keeps the camera's centre fixed. With width 640, x 0, initial zoom 1 and zoom 2,
  // global 320 stays 320, while 400 becomes (320 + 400) / 2 = 360.
  const double growth = zoom - camera->initialZoom;
  return {(growth * (camera->get_width() * 0.5) + (double(_globalScreenX) - camera->get_x())) / zoom,
          (growth * (camera->get_height() * 0.5) + (double(_globalScreenY) - camera->get_y())) / zoom};
}

scene::geom::Point GxPointer::getWorldPosition(const GxCamera* camera) const {
  if (camera == nullptr) camera = GxG::camera;
  scene::geom::Point point = getScreenPosition(camera);
  if (camera != nullptr && camera->scroll != nullptr) point.offset(camera->scroll->get_x(), camera->scroll->get_y());
  return point;
}

void GxPointer::updatePositions() {
  const scene::geom::Point screen = getScreenPosition(GxG::camera);
  screenX = int(screen.x);
  screenY = int(screen.y);
  const scene::geom::Point world = getWorldPosition(GxG::camera);
  x = int(world.x);
  y = int(world.y);
}

}  // namespace gx::input
