/*
 * Checks the starting values and the clean-up of GxTileblock and GxBaseTilemap, and that the
 * tilemap base rejects an overlap test which only a derived map can answer.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "gx/GxG.h"
#include "gx/tile/GxBaseTilemap.h"
#include "gx/tile/GxTileblock.h"
#include "support/embedded_assets.h"

namespace gx::tile {
namespace {

class TileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::useEmbeddedAssets();
    GxG::initStatics();
  }
};

TEST_F(TileTest, TileblockIsATransparentStillBlock) {
  GxTileblock block(16, 32, 64, 48);
  EXPECT_EQ(block.get_x(), 16);
  EXPECT_EQ(block.get_y(), 32);
  EXPECT_EQ(block.get_width(), 64);
  EXPECT_EQ(block.get_height(), 48);
  ASSERT_NE(block.get_pixels(), nullptr);
  // Zero in all four channels, alpha included, means a fully transparent pixel.
  EXPECT_EQ(block.get_pixels()->getPixel32(10, 10), 0u);
  EXPECT_FALSE(block.get_active());
  EXPECT_TRUE(block.get_immovable());
  EXPECT_FALSE(block.get_moves());
  EXPECT_EQ(block.tileSprite, nullptr);

  GxSprite tiles;
  // The block destroys the sprite it points to and clears the pointer, but must not free it: this
  // one lives on the stack.
  block.tileSprite = &tiles;
  block.destroy();
  EXPECT_EQ(block.tileSprite, nullptr);
  EXPECT_FALSE(tiles.get_exists());
}

TEST_F(TileTest, TilemapBaseRefusesTheOverlapTest) {
  GxBaseTilemap map;
  EXPECT_EQ(map.gxType, GxBasicKind::KIND_TILEMAP);
  EXPECT_EQ(map.get_x(), 0);
  EXPECT_EQ(map.get_width(), 0);
  EXPECT_TRUE(map.get_immovable());
  EXPECT_FALSE(map.get_moves());
  GxObject other;
  // Caught by hand because the message matters too, not just the type of the error.
  try {
    map.overlapsWithCallback(&other, nullptr);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "overlapsWithCallback must be implemented");
  }
  // Filled by hand so that the empty list after destroy() proves something.
  map._data = {1, 2, 3};
  map.destroy();
  EXPECT_TRUE(map._data.empty());
}

}  // namespace
}  // namespace gx::tile
