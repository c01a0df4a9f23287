/*
 * Checks the engine's built-in artwork, layout text and fonts against the embedded assets. The
 * fixture installs those assets before each test, because the bitmap constructors and font
 * registration read from them. The tests then draw the logo as vectors, decode the images, read
 * the frame list as text and look fonts up by family name.
 */
#include "gx/system/GxAssets.h"

#include <gtest/gtest.h>

#include <string>

#include "scene/display/Sprite.h"
#include "scene/text/Font.h"
#include "support/embedded_assets.h"

namespace gx::system {
namespace {

class EngineAssetsTest : public ::testing::Test {
 protected:
  void SetUp() override { test_support::useEmbeddedAssets(); }
};

TEST_F(EngineAssetsTest, LogoFillsA100By100Box) {
  scene::display::Sprite logo;
  GxAssets::drawLogo(logo.graphics());
  scene::geom::Rectangle bounds = logo.graphics().bounds();
  EXPECT_EQ(bounds.x, 0);
  EXPECT_EQ(bounds.y, 0);
  EXPECT_EQ(bounds.width, 100);
  EXPECT_EQ(bounds.height, 100);
  // Width and height follow the scale of the drawn box: 100 * 0.2 = 20 and 100 * 2.4 = 240.
  logo.set_scaleX(0.2);
  logo.set_scaleY(2.4);
  EXPECT_NEAR(logo.get_width(), 20, 1e-9);
  EXPECT_NEAR(logo.get_height(), 240, 1e-9);
}

TEST_F(EngineAssetsTest, EmbeddedImagesKeepTheirOwnSize) {
  struct Case {
    std::shared_ptr<scene::display::BitmapData> image;
    int width, height;
  };
  // The second entry asks for 500 by 20 and still gets 64 by 64: the size comes from the image,
  // not the arguments.
  const Case cases[] = {
      {std::make_shared<GraphicLogoLight>(0, 0), 64, 64},  {std::make_shared<GraphicLogoLight>(500, 20), 64, 64},
      {std::make_shared<GraphicLogoCorners>(), 64, 64},    {std::make_shared<GraphicLogo>(), 100, 100},
      {std::make_shared<GraphicVirtualInput>(), 399, 183},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.image->get_width(), c.width);
    EXPECT_EQ(c.image->get_height(), c.height);
  }
  // The glow is opaque in the middle and clear at the corner.
  GraphicLogoLight glow;
  // Shifting right by 24 leaves only the alpha byte of the ARGB pixel.
  EXPECT_EQ(glow.getPixel32(32, 32) >> 24, 0xFFu);
  EXPECT_LT(glow.getPixel32(0, 0) >> 24, 0x10u);
}

TEST_F(EngineAssetsTest, VirtualInputDataListsElevenFrames) {
  VirtualInputData data;
  ASSERT_EQ(data.bytes.size(), 206u);
  std::string text(data.bytes.begin(), data.bytes.end());
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(text.rfind("base = 266 46 84 84\nthumb = 266 131 52 52\n", 0), 0u);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 11);
}

TEST_F(EngineAssetsTest, FontsAreRegisteredUnderTheirFamilyNames) {
  GxAssets::registerFonts();
  ASSERT_NE(scene::text::Font::find(GxAssets::FONT_DEFAULT), nullptr);
  ASSERT_NE(scene::text::Font::find(GxAssets::FONT_DEBUGGER), nullptr);
  EXPECT_EQ(std::string(GxAssets::FONT_DEFAULT), "Small Pixel");
  EXPECT_EQ(std::string(GxAssets::FONT_DEBUGGER), "Round Sans");
  EXPECT_NE(scene::text::Font::find("Small Pixel"), scene::text::Font::find("Round Sans"));
}

}  // namespace
}  // namespace gx::system
