/*
 * Drives the engine's preloader by hand to check its layout, its late-painted bitmaps, the minimum
 * display time and the fades of its logos. The fixture attaches a stage, and show builds a
 * preloader with the test's clock and passes it to the display kit, whose COMPLETE events are
 * counted in started. Starting the kit does not finish anything by itself: the preloader releases
 * it during a stage frame. Timed tests therefore set now first and then enter a frame.
 */
#include "gx/system/GxPreloader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gx/GxG.h"
#include "scene/Lib.h"
#include "scene/display/BitmapData.h"
#include "scene/display/Preloader.h"
#include "scene/display/Sprite.h"
#include "scene/display/Stage.h"
#include "scene/events/Event.h"
#include "support/embedded_assets.h"

namespace gx::system {
namespace {

// The preloader on a 720 x 960 stage with a clock of the test's.
class PreloaderTest : public ::testing::Test {
 protected:
  // The stage has to be attached before show is called, because the preloader takes its layout
  // from the stage's size.
  void SetUp() override {
    test_support::useEmbeddedAssets();
    GxG::initStatics();
    stage = std::make_shared<scene::display::Stage>(720, 960);
    scene::Lib::attach(stage);
  }
  void TearDown() override { scene::Lib::detach(); }

  // A preloader (minimum display time in seconds) shown by the display kit.
  std::shared_ptr<GxPreloader> show(double minDisplayTime) {
    auto preloader = std::make_shared<GxPreloader>(minDisplayTime);
    // With the clock replaced and the start time set to 0, the elapsed time equals now, in
    // milliseconds, although the display time is given in seconds.
    preloader->getTime = [this] { return now; };
    preloader->_startTime = 0;
    kit = std::make_unique<scene::display::Preloader>(preloader);
    kit->addEventListener(scene::events::Event::COMPLETE, [this](scene::events::Event&) { ++started; });
    return preloader;
  }

  std::shared_ptr<scene::display::Stage> stage;
  std::unique_ptr<scene::display::Preloader> kit;
  double now = 0;
  int started = 0;
};

TEST_F(PreloaderTest, LaysOutAtHalfTheStageSize) {
  auto preloader = show(3);
  ASSERT_NE(preloader->_buffer, nullptr);
  // The buffer is drawn at twice its size, so positions inside it refer to 360 x 480. The logo,
  // 240 wide, is centred: (360 - 240) / 2 = 60 and (480 - 240) / 2 = 120.
  EXPECT_EQ(preloader->_buffer->get_scaleX(), 2);
  EXPECT_EQ(preloader->_bmpBar->get_x(), 4);
  EXPECT_EQ(preloader->_bmpBar->get_y(), 469);
  EXPECT_EQ(preloader->_text->get_x(), 2);
  EXPECT_EQ(preloader->_text->get_y(), 458);
  EXPECT_NEAR(preloader->_logo->get_width(), 240, 1e-9);
  EXPECT_NEAR(preloader->_logo->get_x(), 60, 1e-9);
  EXPECT_NEAR(preloader->_logo->get_y(), 120, 1e-9);
  EXPECT_EQ(preloader->_logoGlow->get_blendMode(), scene::display::BlendMode::SCREEN);
  // Background, glow, bar, text, logo, logo glow, vignette, scan lines.
  ASSERT_EQ(preloader->_buffer->get_numChildren(), 8);
  auto glow = preloader->_buffer->getChildAt(1);
  // The glow is wider than the buffer, so centring gives a negative position: (360 - 480) / 2 =
  // -60.
  EXPECT_NEAR(glow->get_width(), 480, 1e-9);
  EXPECT_NEAR(glow->get_x(), -60, 1e-9);
}

// The full-screen background and scan lines hold no pixels until they are
// drawn (loading mostly ends before the first frame is), and then hold the
// screen's colours, opaque.
TEST_F(PreloaderTest, FullScreenBitmapsArePaintedWhenFirstRead) {
  auto preloader = show(3);
  // Looks up a child of the buffer by its index and returns null if it is not a bitmap, so a
  // changed child order fails the checks below instead of crashing.
  auto bitmapAt = [&](int index) {
    auto* bitmap = dynamic_cast<scene::display::Bitmap*>(preloader->_buffer->getChildAt(index).get());
    return bitmap != nullptr ? bitmap->get_bitmapData() : nullptr;
  };
  auto background = bitmapAt(0);
  auto lines = bitmapAt(7);
  ASSERT_NE(background, nullptr);
  ASSERT_NE(lines, nullptr);
  for (const auto& bitmap : {background, lines}) {
    // Size and opacity can be asked for without causing the painting; these reads must leave the
    // pixels released.
    EXPECT_TRUE(bitmap->pixelsReleased());
    EXPECT_EQ(bitmap->get_width(), 360);
    EXPECT_EQ(bitmap->get_height(), 480);
    EXPECT_FALSE(bitmap->get_transparent());
  }
  struct Case {
    std::shared_ptr<scene::display::BitmapData> bitmap;
    int x, y;
    uint32_t argb;
  };
  // Scan lines alternate by row, black on even rows and white on odd ones, so row 478 is black and
  // 479 white. The points at the far edges show that the whole area is filled.
  for (const Case& c :
       {Case{background, 0, 0, 0xFF00345E}, Case{background, 359, 479, 0xFF00345E}, Case{lines, 5, 0, 0xFF000000},
        Case{lines, 5, 1, 0xFFFFFFFF}, Case{lines, 359, 478, 0xFF000000}, Case{lines, 0, 479, 0xFFFFFFFF}})
    EXPECT_EQ(c.bitmap->getPixel32(c.x, c.y), c.argb) << c.x << "," << c.y;
  // Reading a pixel was enough to bring the pixels into being.
  EXPECT_FALSE(background->pixelsReleased());
}

TEST_F(PreloaderTest, WithoutDisplayTimeItReleasesOnItsFirstFrameAtFullProgress) {
  auto preloader = show(0);
  EXPECT_TRUE(preloader->get_loaded());
  kit->start();
  EXPECT_EQ(started, 0);  // waits for the preloader
  // The release clears the preloader's members, so the text and the bar are kept here to read
  // their final state. The bar's full width is the buffer's less 4 on each side: 360 - 8 = 352.
  auto text = preloader->_text;
  auto bar = preloader->_bmpBar;
  stage->enterFrame();
  EXPECT_EQ(started, 1);
  EXPECT_EQ(preloader->get_parent(), nullptr);
  EXPECT_EQ(preloader->_buffer, nullptr);
  EXPECT_EQ(bar->get_scaleX(), 352);
  EXPECT_EQ(text->get_text(), GxG::VERSION.toString() + " 100%");
}

TEST_F(PreloaderTest, DisplayTimeHoldsTheProgressBack) {
  auto preloader = show(3);
  kit->update(500, 1000);  // byte progress changes nothing
  EXPECT_EQ(preloader->get_percent(), 1);
  kit->start();
  now = 1500;
  stage->enterFrame();
  // Half of the 3000 milliseconds have passed, so the bar shows 0.5 x 352 = 176 even though
  // loading is complete. The release needs the full time: 2999 is too early and 3000 is enough.
  EXPECT_NEAR(preloader->_bmpBar->get_scaleX(), 0.5 * 352, 1e-9);
  EXPECT_NEAR(preloader->_logoGlow->get_alpha(), (0.5 - 0.45) / 0.45, 1e-9);
  EXPECT_EQ(preloader->_logo->get_alpha(), 1);
  now = 2999;
  stage->enterFrame();
  EXPECT_EQ(started, 0);
  now = 3000;
  stage->enterFrame();
  EXPECT_EQ(started, 1);
}

TEST_F(PreloaderTest, LogosFollowTheProgress) {
  auto preloader = show(10);
  struct Case {
    double percent;
    double glow, logo, buffer;  // -1: not checked
  };
  // The progress is passed to update directly, so the clock plays no part. At 0.85 the glow is
  // halfway through its fade and the logo is gone; at 0.95 the whole buffer is half faded.
  const Case cases[] = {
      {0.05, 0, 0, 1}, {0.17, 0, 0, 1}, {0.3, 0, 1, 1}, {0.85, 0.5, 0, 1}, {0.95, -1, -1, 0.5},
  };
  for (const Case& c : cases) {
    // Undoes the fade of an earlier step, as update does not restore the buffer's alpha at lower
    // progress.
    preloader->_buffer->set_alpha(1);
    preloader->update(c.percent);
    if (c.glow >= 0) {
      EXPECT_NEAR(preloader->_logoGlow->get_alpha(), c.glow, 1e-9) << c.percent;
    }
    if (c.logo >= 0) {
      EXPECT_NEAR(preloader->_logo->get_alpha(), c.logo, 1e-9) << c.percent;
    }
    EXPECT_NEAR(preloader->_buffer->get_alpha(), c.buffer, 1e-9) << c.percent;
  }
  // Between 0.7 and 0.8 only the bar and the text change.
  preloader->_logoGlow->set_alpha(0.4);
  // The glow was set by hand to 0.4, a value that stays only if this update leaves it alone.
  preloader->update(0.75);
  EXPECT_EQ(preloader->_logoGlow->get_alpha(), 0.4);
  EXPECT_EQ(preloader->_text->get_text(), GxG::VERSION.toString() + " 75%");
}

}  // namespace
}  // namespace gx::system
