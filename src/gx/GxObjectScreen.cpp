// The parts of GxObject that look at a camera.

#include <cmath>
#include <cstdint>

#include "gx/GxCamera.h"
#include "gx/GxG.h"
#include "gx/GxObject.h"

namespace gx {

using math::GxPoint;

GxPoint* GxObject::getScreenPosition(GxPoint* point, GxCamera* camera) {
  if (point == nullptr) point = GxPoint::get();
  if (camera == nullptr) camera = GxG::camera;
  point->set(_x, _y);
  // The floor is taken before the scroll is subtracted, so the result can still hold a fraction: x
  // 10.7 with scroll 2.5 and factor 1 gives 10 - 2.5 = 7.5.
  if (pixelPerfectPosition) {
    point->set_x(double(int32_t(std::floor(point->get_x()))));
    point->set_y(double(int32_t(std::floor(point->get_y()))));
  }
  const double sx = camera->scroll->get_x() * scrollFactor->get_x();
  const double sy = camera->scroll->get_y() * scrollFactor->get_y();
  point->set_x(point->get_x() - sx);
  point->set_y(point->get_y() - sy);
  return point;
}

bool GxObject::isOnScreen(GxCamera* camera) {
  if (camera == nullptr) camera = GxG::camera;
  // Overwrites _point, so a caller must not expect an earlier value there to outlive this test.
  getScreenPosition(_point, camera);
  const double px = _point->get_x();
  const double py = _point->get_y();
  // viewOffsetWidth and viewOffsetHeight are compared as far edges, not added to the near ones. An
  // object that only touches an edge counts as off screen.
  return px + get_width() > camera->viewOffsetX && px < camera->viewOffsetWidth &&
         py + get_height() > camera->viewOffsetY && py < camera->viewOffsetHeight;
}

bool GxObject::isPixelPerfectRender(GxCamera* camera) {
  if (pixelPerfectRender.has_value()) return *pixelPerfectRender;
  if (camera == nullptr) camera = GxG::camera;
  return camera->pixelPerfectRender;
}

}  // namespace gx
