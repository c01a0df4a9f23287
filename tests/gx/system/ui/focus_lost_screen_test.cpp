/*
 * Checks the screen shown when the game loses focus, once by its rendered pixels and once by its
 * geometry. The screen takes its size from the stage attached to Lib, so each test attaches one
 * before creating it. The pixel test then moves the finished screen to a second, small stage and
 * draws that; the other test redraws the screen and looks at position, bounds and children.
 */
#include "gx/system/ui/GxFocusLostScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gx/GxG.h"
#include "gx/math/GxPoint.h"
#include "gx/system/scaleModes/BaseScaleMode.h"
#include "scene/Lib.h"
#include "scene/display/Sprite.h"
#include "scene/display/Stage.h"
#include "scene/render_support.h"

namespace gx::system::ui {
namespace {

using scene_test::near;
using scene_test::px;
using scene_test::Rgba;

struct Point {
  int x, y;
};

class FocusLostScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { GxG::initStatics(); }
  void TearDown() override {
    // One test shifts the shared scale mode's offset, so it is put back here.
    GxG::scaleMode->offset->set(0, 0);
    scene::Lib::detach();
  }
};

// Drawn for a stage of each size, then shown scaled down on a small white stage
// (the headless window is small): the veil halves the white to grey, the play
// symbol lightens it again. Points are in stage pixels.
TEST_F(FocusLostScreenTest, VeilAndPlaySymbolFitTheStage) {
  REQUIRE_GL();
  struct Case {
    int width, height;
    double scale;
    std::vector<Point> inside, outside;
  };
  // Scaled down, the stages cover 180 x 240 and 240 x 135 pixels, which both fit the small stage.
  // The points keep a few final pixels away from the edges: with the left edge at 240 * 0.25 = 60,
  // x 248 falls on 62 and x 228 on 57.
  const Case cases[] = {
      // Corners (240, 360), (480, 480), (240, 600).
      {720, 960, 0.25, {{248, 480}, {256, 380}, {460, 480}, {256, 580}}, {{228, 480}, {256, 356}, {492, 480}}},
      // Corners (780, 360), (1140, 540), (780, 720).
      {1920, 1080, 0.125, {{800, 536}, {808, 392}, {1104, 536}, {808, 688}}, {{760, 536}, {808, 344}, {1168, 536}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    auto stage = std::make_shared<scene::display::Stage>(c.width, c.height);
    scene::Lib::attach(stage);
    auto screen = std::make_shared<GxFocusLostScreen>();
    EXPECT_FALSE(screen->get_visible());
    EXPECT_EQ(screen->get_numChildren(), 1);  // the logo
    // The screen starts hidden and would not be drawn otherwise.
    screen->set_visible(true);
    scene::Lib::detach();

    auto small = std::make_shared<scene::display::Stage>(240, 240, 0xFFFFFF);
    auto holder = std::make_shared<scene::display::Sprite>();
    holder->set_scaleX(c.scale);
    holder->set_scaleY(c.scale);
    holder->addChild(screen);
    small->addChild(holder);
    scene::gl::Renderer renderer;
    auto pixels = scene_test::drawStage(*small, renderer);
    auto at = [&](Point p) { return px(*pixels, int(p.x * c.scale), int(p.y * c.scale)); };
    // Half of white 255 is about 128. The symbol then covers some 0.65 of the way from there to
    // white: 128 + 0.65 * 127 is about 211.
    const Rgba veil{128, 128, 128, 255}, symbol{211, 211, 211, 255};
    // A point near the bottom right corner shows that the veil reaches the far end of the stage.
    EXPECT_TRUE(near(at({c.width - 20, c.height - 20}), veil, 2));
    for (Point p : c.inside) EXPECT_TRUE(near(at(p), symbol, 3)) << p.x << "," << p.y;
    for (Point p : c.outside) EXPECT_TRUE(near(at(p), veil, 2)) << p.x << "," << p.y;
  }
}

TEST_F(FocusLostScreenTest, RedrawKeepsItHiddenAndPlacesItAtTheStageCorner) {
  auto stage = std::make_shared<scene::display::Stage>(721, 400);
  scene::Lib::attach(stage);
  // The screen must undo the offset to start at the stage's corner, hence -30 and -12 below.
  GxG::scaleMode->offset->set(30, 12);
  GxFocusLostScreen screen;
  // A second draw must neither show the screen nor add another logo, so the child count stays at
  // 1.
  screen.draw();
  EXPECT_FALSE(screen.get_visible());
  EXPECT_EQ(screen.get_x(), -30);
  EXPECT_EQ(screen.get_y(), -12);
  scene::geom::Rectangle bounds = screen.graphics().bounds();
  EXPECT_EQ(bounds.width, 721);
  EXPECT_EQ(bounds.height, 400);
  EXPECT_EQ(screen.get_numChildren(), 1);
}

}  // namespace
}  // namespace gx::system::ui
