#pragma once
// The frames of the packed sheets, listed in "assets/data/packed_frames.txt". A packed sheet holds
// each frame of an animation cut to the pixels it shows, and a frame that repeats an earlier one
// only once; the list gives, per frame, where its rectangle lies on the image and where inside a
// frame of the sheet's frame size. A frame may also be cut into pieces (the life displays: the
// parts of a grid of 8 x 8 cells that hold what the frame shows, each stored with the frame's
// pixels around it): the list then gives each piece's rectangle and place, and the frame is drawn
// piece by piece (GxFrame::pieces). Drawn, a frame shows the same pixels as the frame of a
// sheet laid out in a grid, for a fraction of the texture.

#include <string>

namespace gx {
class GxSprite;
}
namespace gx::graphics {
class GxGraphic;
}
namespace gx::graphics::frames {
class GxFramesCollection;
}

namespace game {

class PackedFrames {
 public:
  PackedFrames() = delete;

  static constexpr const char* LIST = "assets/data/packed_frames.txt";

  // Whether the image is a packed sheet.
  static bool packed(const std::string& image);
  // The frames of the packed image as a collection of its graphic, made at the first call for
  // that graphic and kept by it; null when the image is not a packed sheet or the graphic is null.
  static gx::graphics::frames::GxFramesCollection* of(gx::graphics::GxGraphic* graphic, const std::string& image);
  // Gives the sprite the frames of the image: those of its list when it is a packed sheet, else
  // those of a grid of the frame size.
  static void load(gx::GxSprite& sprite, const std::string& image, int frameWidth, int frameHeight);
};

}  // namespace game
