#pragma once
// The game object's and the global access point's calls into the camera list,
// the graphics cache and the scale mode, gathered in one place. Each call does
// nothing when the part it reaches is not set up.

namespace gx::system::links {

// Removes every camera and makes a new default one.
void camerasReset();
void camerasUpdate(double elapsed);
// Start of a drawn frame: each drawn camera cleared and filled.
void camerasLock();
// Tile mode: each drawn camera submits its batches.
void camerasRender();
// End of a drawn frame: flash and fade overlays.
void camerasUnlock();
void camerasResize();
unsigned camerasGetBgColor();
void camerasSetBgColor(unsigned color);
void setDefaultZoom(double zoom);
// Tile mode: the draw-call count of the frame back to 0.
void resetDrawCalls();
// The scale mode measures the window; without one the game keeps its initial size.
void scaleModeMeasure(int width, int height);
// Graphics cache.
void bitmapClearCache();
// Frees the graphics destroyed so far; only where no sprite or batch of the
// old state can reach them any more.
void bitmapReleaseDestroyed();
void bitmapReset();
void bitmapOnContext();
void bitmapOnAssetsReload();

}  // namespace gx::system::links
