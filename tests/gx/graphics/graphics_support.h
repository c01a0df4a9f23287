#pragma once
// Shared set-up of the graphics and animation tests: a fresh graphics cache per test, the embedded
// assets, and small bitmaps.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "gx/GxG.h"
#include "gx/graphics/BitmapFrontEnd.h"
#include "gx/graphics/GxRenderMode.h"
#include "hostkit/utils/Assets.h"
#include "scene/display/BitmapData.h"

namespace graphics_test {

class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    using hostkit::utils::AssetLibrary;
    using hostkit::utils::Assets;
    if (!Assets::getLibrary("default")) Assets::registerLibrary("default", AssetLibrary::fromEmbedded());
    gx::GxG::initStatics();
    gx::graphics::GxRenderMode::tile = true;
    _previous = gx::graphics::BitmapFrontEnd::setCurrent(&cache);
  }
  void TearDown() override {
    cache.reset();
    gx::graphics::BitmapFrontEnd::setCurrent(_previous);
    gx::graphics::GxRenderMode::tile = true;
  }

  gx::graphics::BitmapFrontEnd cache;

 private:
  gx::graphics::BitmapFrontEnd* _previous = nullptr;
};

// A width x height bitmap whose pixel (x, y) is opaque with red = x and green = y.
inline std::shared_ptr<scene::display::BitmapData> gradient(int width, int height) {
  auto b = std::make_shared<scene::display::BitmapData>(width, height, true, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) b->setPixel32(x, y, 0xFF000000u | (uint32_t(x) << 16) | (uint32_t(y) << 8));
  return b;
}

}  // namespace graphics_test
