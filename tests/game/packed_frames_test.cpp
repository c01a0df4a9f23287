#include "game/PackedFrames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <memory>

#include "gx/GxSprite.h"
#include "gx/camera_support.h"
#include "gx/graphics/frames/GxFrame.h"
#include "gx/graphics/frames/GxFramesCollection.h"
#include "gx/math/GxRect.h"
#include "scene/display/Stage.h"

namespace {

using gx::GxSprite;
using scene_test::px;
using scene_test::Rgba;

// A view that holds a life display's 276 x 276 frame at its middle, turned and scaled by 1.3.
class LifeDisplayPieces : public camera_test::EngineTest {
 protected:
  static constexpr int SIZE = 520;
  LifeDisplayPieces() {
    gameWidth = SIZE;
    gameHeight = SIZE;
  }
};

// Frames of life displays in pieces whose pieces meet at T-junctions (frame 15 of the fourth to
// fifth life's display: a piece 88 wide above pieces 62 and 38 wide, and others like it; a frame of
// the five lives' display), each drawn
// as the game draws it and drawn whole (one frame of the pixels its pieces paint), at the same
// place, turned, scaled and smoothed alike: the two pictures differ nowhere by more than the
// smoothing's last bits. (Unsmoothed, a pixel whose centre falls on the border of two texels takes
// either.) A seam that lets a pixel through falls on a pixel's centre at some places and not at
// others: each is drawn at ten places a fraction of a pixel apart, at every other one clipped to a
// rectangle across its middle.
TEST_F(LifeDisplayPieces, AFrameWhosePiecesMeetAtTJunctionsDrawsAsItsWholeFrameTurnedAndScaled) {
  REQUIRE_GL();
  gx::GxCamera* camera = make(0, 0, SIZE, SIZE);
  gx::GxG::cameras->reset(camera);
  camera->bgColor = 0xFF203040;
  auto stage = std::make_shared<scene::display::Stage>(SIZE, SIZE, std::nullopt);
  struct Case {
    const char* image;
    int size, frame;
  };
  for (const Case& c :
       {Case{"assets/images/player_extend_4_5.png", 276, 15}, Case{"assets/images/player_life_5.png", 138, 40}}) {
    const char* image = c.image;
    GxSprite inPieces, whole;
    game::PackedFrames::load(inPieces, image, c.size, c.size);
    inPieces.animation->set_frameIndex(c.frame);
    gx::graphics::frames::GxFrame* frame = inPieces.get_frames()->frames.at(std::size_t(c.frame));
    ASSERT_NE(frame->pieces, nullptr) << image;
    EXPECT_FALSE(frame->pieces->seams.empty()) << image << ": a corner of a piece lies inside the edge of another";
    whole.loadGraphic(frame->paint());
    for (GxSprite* sprite : {&whole, &inPieces}) sprite->set_antialiasing(true);
    for (int place = 0; place < 10; ++place)
      for (const double angle : {0.0, 23.0, 45.0, 90.0, 200.0})
        for (const double scale : {0.8, 1.0, 1.3}) {
          const double offX = 0.1 * place + 0.03, offY = 0.61 * place - int(0.61 * place);
          // Every other place clipped, across the frame's middle.
          const bool clipped = place % 2 == 1;
          std::shared_ptr<scene::display::BitmapData> drawn[2];
          for (GxSprite* sprite : {&whole, &inPieces}) {
            sprite->set_clipRect(clipped ? gx::math::GxRect::get(c.size / 5, c.size / 4, c.size * 3 / 5, c.size / 2)
                                         : nullptr);
            sprite->set_x((SIZE - c.size) / 2.0 + offX);
            sprite->set_y((SIZE - c.size) / 2.0 + offY);
            sprite->set_angle(angle);
            sprite->scale->set(scale, scale);
            drawn[sprite == &inPieces] = camera_test::drawFrame(*stage, [&] { sprite->draw(); });
          }
          int worst = 0, differing = 0, shown = 0;
          for (int y = 0; y < SIZE; ++y)
            for (int x = 0; x < SIZE; ++x) {
              const Rgba a = px(*drawn[0], x, y), b = px(*drawn[1], x, y);
              const int off =
                  std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
              worst = std::max(worst, off);
              differing += off > 2;
              shown += std::abs(b.r - 0x20) + std::abs(b.g - 0x30) + std::abs(b.b - 0x40) > 6;
            }
          EXPECT_LE(worst, 2) << image << ": " << differing << " pixels off at (" << offX << ", " << offY << "), angle "
                              << angle << ", scale " << scale << (clipped ? ", clipped" : "");
          EXPECT_GE(shown, clipped ? 500 : 2000)
              << image << " at (" << offX << ", " << offY << "), angle " << angle << ", scale " << scale;
        }
  }
}

}  // namespace
