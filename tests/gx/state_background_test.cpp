// A substate's background colour over every camera, in both render modes, and
// what becomes of its one-pixel graphic.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gx/GxG.h"
#include "gx/GxSprite.h"
#include "gx/GxState.h"
#include "gx/GxSubState.h"
#include "gx/camera_support.h"
#include "gx/graphics/GxGraphic.h"
#include "scene/display/Stage.h"

using camera_test::drawFrame;
using camera_test::solid;
using gx::GxCamera;
using gx::GxG;
using gx::GxSprite;
using gx::GxState;
using gx::GxSubState;
using scene_test::near;
using scene_test::px;
using scene_test::Rgba;

namespace {

class SubstateBackground : public camera_test::EngineTest, public ::testing::WithParamInterface<bool> {
 protected:
  SubstateBackground() { tileMode = GetParam(); }
  void SetUp() override {
    EngineTest::SetUp();
    GxG::renderTile = tileMode;
    GxG::renderBlit = !tileMode;
    stage = std::make_shared<scene::display::Stage>(gameWidth, gameHeight, std::nullopt);
  }
  void TearDown() override {
    EngineTest::TearDown();
    GxG::renderTile = true;
    GxG::renderBlit = false;
  }
  // Keys of the cache entries made for backgrounds.
  int backgroundEntries() const {
    int n = 0;
    for (const auto& [key, graphic] : cache.entries())
      if (key.rfind("bg_graphic_", 0) == 0 && graphic != nullptr) ++n;
    return n;
  }
  std::shared_ptr<scene::display::Stage> stage;
};

std::string modeName(const ::testing::TestParamInfo<bool>& info) { return info.param ? "Tile" : "Blit"; }

struct Case {
  const char* name;
  uint32_t constructed;
  std::optional<uint32_t> setLater;
  Rgba expected;  // over a blue camera, away from the parent's green square
  Rgba square;    // over the parent's green square
};

TEST_P(SubstateBackground, CoversEveryCameraWholeViewOverTheParent) {
  REQUIRE_GL();
  // Two cameras side by side; the right one zoomed and scrolled, which a
  // background ignores.
  GxCamera* left = make(0, 0, 32, 48);
  GxCamera* right = make(32, 0, 32, 48);
  GxG::cameras->reset(left);
  GxG::cameras->add(right);
  right->set_zoom(2);
  right->scroll->set(40, 30);
  left->bgColor = right->bgColor = 0xFF0000FF;

  const Case cases[] = {
      {"no colour shows only the parent", 0x00000000, std::nullopt, {0, 0, 255, 255}, {0, 255, 0, 255}},
      {"opaque red", 0xFFFF0000, std::nullopt, {255, 0, 0, 255}, {255, 0, 0, 255}},
      {"half white", 0x80FFFFFF, std::nullopt, {128, 128, 255, 255}, {128, 255, 128, 255}},
      {"colour set after construction", 0xFFFF0000, 0xFF00FF00, {0, 255, 0, 255}, {0, 255, 0, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GxState parent;
    parent.add(std::make_unique<GxSprite>(0, 0, solid(4, 4, 0xFF00FF00)));
    auto* sub = new GxSubState(c.constructed);
    if (c.setLater) sub->set_bgColor(*c.setLater);
    parent.openSubState(std::unique_ptr<GxSubState>(sub));
    parent.tryUpdate(1.0 / 60);

    auto pixels = drawFrame(*stage, [&] { parent.draw(); });
    // Corners of both cameras, away from the green square at the top left.
    for (auto [x, y] : {std::pair{31, 0}, {0, 47}, {31, 47}, {32, 0}, {63, 0}, {32, 47}, {63, 47}})
      EXPECT_TRUE(near(px(*pixels, x, y), c.expected, 2)) << x << ", " << y;
    // The parent's members are drawn first, under the background.
    EXPECT_TRUE(near(px(*pixels, 1, 1), c.square, 2));
    parent.destroy();
  }
}

TEST_P(SubstateBackground, DestroyingTheSubstateTakesItsPixelOutOfTheCache) {
  auto sub = std::make_unique<GxSubState>(0xFF102030);
  EXPECT_EQ(backgroundEntries(), tileMode ? 1 : 0);
  EXPECT_EQ(sub->_bgSprite != nullptr, tileMode);
  if (tileMode) {
    EXPECT_EQ(sub->_bgSprite->get_pixels()->getPixel32(0, 0), 0xFF102030u);
  }

  // Each overlay opened and destroyed in turn: nothing piles up.
  GxSubState second(0x40000000);
  EXPECT_EQ(backgroundEntries(), tileMode ? 2 : 0);
  second.destroy();
  sub->destroy();
  EXPECT_EQ(sub->_bgSprite, nullptr);
  EXPECT_EQ(backgroundEntries(), 0);
  sub.reset();
  cache.releaseDestroyed();
  // Only the new substate's pixel is cached.
  GxSubState third;
  EXPECT_EQ(backgroundEntries(), tileMode ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, SubstateBackground, ::testing::Bool(), modeName);

}  // namespace
