#pragma once
// Part of an image that is one opaque colour throughout but for lines one pixel wide crossing it
// from edge to edge (a ruled sheet): a software rasteriser fills such rectangles for less than it
// samples a texture, so a background drawn as the image around the sheet and the sheet as its
// colours shows the same pixels for less.

#include <cstdint>
#include <optional>
#include <vector>

namespace scene::display {
class BitmapData;
}

namespace game {

// The sheet's rectangle and its colours as rectangles in image pixels: the paper's first (the
// whole sheet), then the lines over it, each a whole row or column of one opaque colour.
struct RuledSheet {
  int x = 0, y = 0, width = 0, height = 0;
  struct Rectangle {
    int x, y, width, height;
    uint32_t argb;
  };
  std::vector<Rectangle> rectangles;

  // The sheet that the image's rectangle is, if it is one (its top-left pixel the paper's).
  static std::optional<RuledSheet> of(const scene::display::BitmapData& image, int x, int y, int width, int height);
};

}  // namespace game
