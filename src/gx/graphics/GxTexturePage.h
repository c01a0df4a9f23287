#pragma once
// Shared texture pages: the pixels of several graphics copied side by side onto one bitmap, so that
// in tile mode the quads of all of them go into one batch (one texture, one draw call) instead of one
// batch for every change of image. Each copy has a one-pixel border repeating its edge pixels: a
// quad sampling up to its image's edge, smoothed or not, reads what its image's own texture (clamped
// at its edges) gives. The graphics keep their own bitmaps, frames and sizes; blit mode and pixel
// reads do not see the page.
//
// Memory: a page is a graphic of the cache, counted as used once by every graphic on it; the last
// one to leave (destroyed, or given another bitmap) destroys it. Once its texture is uploaded the
// page lets its pixels go, as its images that decode again let theirs go once on the page; a read of
// the page's pixels lays the images out again.

#include <vector>

namespace gx::graphics {

class GxGraphic;

class GxTexturePage {
 public:
  GxTexturePage() = delete;

  // The largest side of a page: a texture every GL 2.1 implementation in use can hold.
  static constexpr int MAX_SIZE = 2048;
  // Pixels around each image on a page.
  static constexpr int BORDER = 1;

  // Puts the graphics onto new pages of at most maxSize x maxSize pixels, each page as small as it
  // can be in powers of two, as few pages as they fit on. Left as they are: null, destroyed or empty
  // graphics, graphics already on a page, repeats, graphics too large for a page, and a graphic
  // that would be alone on a page. Returns the pages made.
  static std::vector<GxGraphic*> build(const std::vector<GxGraphic*>& graphics, int maxSize = MAX_SIZE);
};

}  // namespace gx::graphics
