#include "gx/system/GxBGSprite.h"

#include "gx/GxCamera.h"
#include "gx/graphics/BitmapFrontEnd.h"

namespace gx::system {

GxBGSprite::GxBGSprite() : GxSprite() {
  makeGraphic(1, 1, 0xFFFFFFFF, true, graphics::BitmapFrontEnd::current().getUniqueKey("bg_graphic_"));
  scrollFactor->set(0, 0);
}

void GxBGSprite::draw() {
  GxCameraList* cameras = get_cameras();
  if (cameras == nullptr || get_frame() == nullptr) return;
  for (size_t i = 0; i < cameras->size(); ++i) {
    GxCamera* camera = (*cameras)[i];
    if (camera == nullptr || !camera->get_visible() || !camera->get_exists()) continue;
    _matrix.identity();
    _matrix.scale(camera->viewWidth, camera->viewHeight);
    // The view starts at the view offset, not at zero, once the camera is
    // zoomed away from the game's zoom.
    _matrix.translate(camera->viewOffsetX, camera->viewOffsetY);
    camera->drawPixels(get_frame(), nullptr, _matrix, &colorTransform);
  }
}

}  // namespace gx::system
