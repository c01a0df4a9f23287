// Fitting the game into the window: game size, scale and offsets.
#include <gtest/gtest.h>

#include "gx/GxG.h"
#include "gx/system/scaleModes/RatioScaleMode.h"

using gx::GxG;
using gx::system::scaleModes::BaseScaleMode;
using gx::system::scaleModes::RatioScaleMode;

namespace {

// One row of the table: the game and window sizes go in, the game's size in window pixels, its
// scale and its offset are expected back. Without fillScreen the whole game fits inside the
// window; with it the game covers the window and one side may overflow, which gives a negative
// offset.
struct Fit {
  int gameW, gameH;
  int windowW, windowH;
  bool fillScreen;
  double sizeX, sizeY, scaleX, scaleY, offsetX, offsetY;
};

class ScaleModeTest : public ::testing::TestWithParam<Fit> {
 protected:
  // GxG's fields are static and outlive a test, and AlignmentsAndStretching leaves the zoom at 2,
  // so it is put back to 1 before each row.
  void SetUp() override {
    GxG::initialZoom = 1;
    GxG::game = nullptr;
  }
  void TearDown() override { GxG::game = nullptr; }
};

TEST_P(ScaleModeTest, FitsTheGameIntoTheWindow) {
  const Fit& f = GetParam();
  GxG::initialWidth = f.gameW;
  GxG::initialHeight = f.gameH;
  RatioScaleMode mode(f.fillScreen);
  mode.onMeasure(f.windowW, f.windowH);
  EXPECT_EQ(mode.deviceSize->get_x(), f.windowW);
  EXPECT_EQ(mode.deviceSize->get_y(), f.windowH);
  EXPECT_EQ(mode.gameSize->get_x(), f.sizeX);
  EXPECT_EQ(mode.gameSize->get_y(), f.sizeY);
  // The table lists the scales rounded to a few decimals, hence the tolerance. Sizes and offsets
  // are whole pixels and must match exactly.
  EXPECT_NEAR(mode.scale->get_x(), f.scaleX, 1e-6);
  EXPECT_NEAR(mode.scale->get_y(), f.scaleY, 1e-6);
  EXPECT_EQ(mode.offset->get_x(), f.offsetX);
  EXPECT_EQ(mode.offset->get_y(), f.offsetY);
}

// In the 720 x 960 window the height limits the 640 x 930 game: 960 x 640 / 930 is 660.6, cut to
// 660. That gives 660 / 640 = 1.03125 across but 960 / 930 = 1.032258 down, and (720 - 660) / 2 =
// 30 on the left. Half pixels of an offset go up: 588.5 becomes 589, and -526.5 becomes -526.
INSTANTIATE_TEST_SUITE_P(Windows, ScaleModeTest,
                         ::testing::Values(
                             // The game of the presentation mode.
                             Fit{640, 930, 640, 930, false, 640, 930, 1, 1, 0, 0},
                             Fit{640, 930, 720, 960, false, 660, 960, 1.03125, 1.032258, 30, 0},
                             Fit{640, 930, 1920, 1080, false, 743, 1080, 1.1609375, 1.161290, 589, 0},
                             Fit{640, 930, 1080, 1920, false, 1080, 1569, 1.6875, 1.687097, 0, 176},
                             Fit{640, 930, 1280, 1860, false, 1280, 1860, 2, 2, 0, 0},
                             Fit{640, 930, 1920, 1080, true, 1920, 2790, 3, 3, 0, -855},
                             // The 720 x 960 game in several windows.
                             Fit{720, 960, 720, 960, false, 720, 960, 1, 1, 0, 0},
                             Fit{720, 960, 1920, 1080, false, 810, 1080, 1.125, 1.125, 555, 0},
                             Fit{720, 960, 1080, 1920, false, 1080, 1440, 1.5, 1.5, 0, 240},
                             Fit{720, 960, 800, 600, false, 450, 600, 0.625, 0.625, 175, 0},
                             Fit{720, 960, 1000, 1000, false, 750, 1000, 1.0416667, 1.0416667, 125, 0},
                             Fit{720, 960, 721, 1000, false, 721, 961, 1.0013889, 1.0010417, 0, 20},
                             Fit{720, 960, 1366, 768, true, 1366, 1821, 1.8972222, 1.896875, 0, -526}));

TEST(ScaleMode, MeasuringRestoresTheGameSize) {
  GxG::initialWidth = 720;
  GxG::initialHeight = 960;
  GxG::initialZoom = 1;
  // These differ from the initial size, so only onMeasure can bring back 720 x 960.
  GxG::width = 100;
  GxG::height = 50;
  RatioScaleMode mode;
  mode.onMeasure(1920, 1080);
  EXPECT_EQ(GxG::width, 720);
  EXPECT_EQ(GxG::height, 960);
}

TEST(ScaleMode, AlignmentsAndStretching) {
  GxG::initialWidth = 100;
  GxG::initialHeight = 100;
  GxG::initialZoom = 2;
  RatioScaleMode mode;
  mode.horizontalAlign = gx::util::GxHorizontalAlign::RIGHT;
  // The square game takes 100 x 100 pixels, and right alignment puts all 201 spare ones before it.
  mode.onMeasure(301, 100);
  EXPECT_EQ(mode.offset->get_x(), 201);
  EXPECT_EQ(mode.scale->get_x(), 0.5);  // 100 / (100 x zoom 2)
  mode.horizontalAlign = gx::util::GxHorizontalAlign::LEFT;
  mode.verticalAlign = gx::util::GxVerticalAlign::BOTTOM;
  mode.onMeasure(100, 301);
  EXPECT_EQ(mode.offset->get_x(), 0);
  EXPECT_EQ(mode.offset->get_y(), 201);

  BaseScaleMode stretch;
  // The base mode ignores the game's ratio and takes the whole window: 300 / (100 x 2) is 1.5 and
  // 50 / (100 x 2) is 0.25, with no space left to align in.
  stretch.onMeasure(300, 50);
  EXPECT_EQ(stretch.gameSize->get_x(), 300);
  EXPECT_EQ(stretch.gameSize->get_y(), 50);
  EXPECT_EQ(stretch.scale->get_x(), 1.5);
  EXPECT_EQ(stretch.scale->get_y(), 0.25);
  EXPECT_EQ(stretch.offset->get_x(), 0);
}

}  // namespace
