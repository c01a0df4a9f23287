#include "gx/system/GxGameLinks.h"

#include "gx/GxG.h"
#include "gx/system/scaleModes/BaseScaleMode.h"

namespace gx::system::links {

void camerasReset() {}
void camerasUpdate(double) {}
void camerasLock() {}
void camerasRender() {}
void camerasUnlock() {}
void camerasResize() {}
unsigned camerasGetBgColor() { return 0xFF000000u; }
void camerasSetBgColor(unsigned) {}
void setDefaultZoom(double) {}
void resetDrawCalls() {}
void scaleModeMeasure(int width, int height) {
  if (GxG::scaleMode != nullptr) {
    GxG::scaleMode->onMeasure(width, height);
    return;
  }
  GxG::width = GxG::initialWidth;
  GxG::height = GxG::initialHeight;
}
void bitmapClearCache() {}
void bitmapReset() {}
void bitmapOnContext() {}
void bitmapOnAssetsReload() {}

}  // namespace gx::system::links
