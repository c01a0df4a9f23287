/*
 * Forwards plain function calls to the engine's cameras, scale mode, draw-call counter and bitmap
 * front end. The camera calls test the global pointer first, so they can be made while there are
 * no cameras; the bitmap calls go to whichever front end is current at that moment.
 */
#include "gx/system/GxGameLinks.h"

#include "gx/GxCamera.h"
#include "gx/GxG.h"
#include "gx/graphics/BitmapFrontEnd.h"
#include "gx/graphics/tile/GxDrawBaseItem.h"
#include "gx/system/frontEnds/CameraFrontEnd.h"
#include "gx/system/scaleModes/BaseScaleMode.h"

namespace gx::system::links {

void camerasReset() {
  if (GxG::cameras != nullptr) GxG::cameras->reset();
}
void camerasUpdate(double elapsed) {
  if (GxG::cameras != nullptr) GxG::cameras->update(elapsed);
}
void camerasLock() {
  if (GxG::cameras != nullptr) GxG::cameras->lock();
}
void camerasRender() {
  if (GxG::cameras != nullptr) GxG::cameras->render();
}
void camerasUnlock() {
  if (GxG::cameras != nullptr) GxG::cameras->unlock();
}
void camerasResize() {
  if (GxG::cameras != nullptr) GxG::cameras->resize();
}
// Without cameras the answer is opaque black.
unsigned camerasGetBgColor() { return GxG::cameras != nullptr ? GxG::cameras->get_bgColor() : 0xFF000000u; }
void camerasSetBgColor(unsigned color) {
  if (GxG::cameras != nullptr) GxG::cameras->set_bgColor(color);
}
void setDefaultZoom(double zoom) { GxCamera::defaultZoom = zoom; }
void resetDrawCalls() { graphics::tile::GxDrawBaseItem::drawCalls = 0; }
void scaleModeMeasure(int width, int height) {
  if (GxG::scaleMode != nullptr) {
    GxG::scaleMode->onMeasure(width, height);
    return;
  }
  // With no scale mode the measured width and height are ignored, and the game returns to its
  // initial size.
  GxG::width = GxG::initialWidth;
  GxG::height = GxG::initialHeight;
}
void bitmapClearCache() { graphics::BitmapFrontEnd::current().clearCache(); }
void bitmapReleaseDestroyed() { graphics::BitmapFrontEnd::current().releaseDestroyed(); }
void bitmapReset() { graphics::BitmapFrontEnd::current().reset(); }
void bitmapOnContext() { graphics::BitmapFrontEnd::current().onContext(); }
void bitmapOnAssetsReload() { graphics::BitmapFrontEnd::current().onAssetsReload(); }

}  // namespace gx::system::links
