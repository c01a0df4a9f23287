#pragma once
// Shared set-up of the sprite and camera tests: the embedded assets, a fresh
// graphics cache, a game of a given size at zoom 1 measured into a window of
// the same size, an empty camera list, and helpers that run one drawn frame of
// the camera list on a stage and read its pixels back.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "gx/GxCamera.h"
#include "gx/GxG.h"
#include "gx/graphics/BitmapFrontEnd.h"
#include "gx/graphics/GxRenderMode.h"
#include "gx/graphics/tile/GxDrawQuadsItem.h"
#include "gx/system/frontEnds/CameraFrontEnd.h"
#include "gx/system/scaleModes/BaseScaleMode.h"
#include "hostkit/utils/Assets.h"
#include "scene/display/BitmapData.h"
#include "scene/display/Stage.h"
#include "scene/gl/Renderer.h"
#include "scene/render_support.h"

namespace camera_test {

class EngineTest : public ::testing::Test {
 protected:
  // Game size and render mode for the test; change before SetUp through the constructor.
  int gameWidth = 64;
  int gameHeight = 48;
  bool tileMode = true;

  void SetUp() override {
    using hostkit::utils::AssetLibrary;
    using hostkit::utils::Assets;
    if (!Assets::getLibrary("default")) Assets::registerLibrary("default", AssetLibrary::fromEmbedded());
    gx::GxG::initStatics();
    gx::graphics::GxRenderMode::tile = tileMode;
    _previous = gx::graphics::BitmapFrontEnd::setCurrent(&cache);
    gx::GxG::initialWidth = gameWidth;
    gx::GxG::initialHeight = gameHeight;
    gx::GxG::initialZoom = 1;
    gx::GxCamera::defaultZoom = 1;
    gx::GxG::updateFramerate = 60;
    gx::GxG::scaleMode->onMeasure(gameWidth, gameHeight);
    gx::GxG::camera = nullptr;
  }

  void TearDown() override {
    auto& list = gx::GxG::cameras->list;
    while (!list.empty()) gx::GxG::cameras->remove(list.front());
    gx::GxG::camera = nullptr;
    cache.reset();
    gx::graphics::BitmapFrontEnd::setCurrent(_previous);
    gx::graphics::GxRenderMode::tile = true;
  }

  // A camera that lives until the test's fixture is gone (after the camera list was emptied).
  template <class... Args>
  gx::GxCamera* make(Args... args) {
    _owned.push_back(std::make_unique<gx::GxCamera>(args...));
    return _owned.back().get();
  }

  gx::graphics::BitmapFrontEnd cache;

 private:
  std::vector<std::unique_ptr<gx::GxCamera>> _owned;
  gx::graphics::BitmapFrontEnd* _previous = nullptr;
};

// One drawn frame: the cameras are cleared and filled, drawSprites adds the
// frame's drawing, the batches are rendered and the effects laid over; then the
// stage holding the cameras' displays is drawn and read back.
// Cameras not yet shown are put on the stage in list order (later ones above).
template <class DrawFn>
std::shared_ptr<scene::display::BitmapData> drawFrame(scene::display::Stage& stage, DrawFn drawSprites) {
  for (gx::GxCamera* camera : gx::GxG::cameras->list)
    if (camera->flashSprite->get_parent() != &stage) stage.addChild(camera->flashSprite);
  gx::GxG::cameras->lock();
  drawSprites();
  gx::GxG::cameras->render();
  gx::GxG::cameras->unlock();
  static scene::gl::Renderer renderer;
  return scene_test::drawStage(stage, renderer);
}

// The quads a camera holds for this frame, in drawing order: six matrix entries each.
inline std::vector<double> drawnMatrices(gx::GxCamera* camera) {
  std::vector<double> all;
  for (auto* item = camera->_drawStack._headOfDrawStack; item != nullptr; item = item->next) {
    auto* quads = static_cast<gx::graphics::tile::GxDrawQuadsItem*>(item);
    all.insert(all.end(), quads->transforms.begin(), quads->transforms.end());
  }
  return all;
}

// A width x height bitmap of one colour (0xAARRGGBB).
inline std::shared_ptr<scene::display::BitmapData> solid(int width, int height, uint32_t argb) {
  return std::make_shared<scene::display::BitmapData>(width, height, true, argb);
}

// A 200 x 200 game whose camera list starts empty and locked, for tests that place their own cameras.
class SmallLockedCamerasTest : public EngineTest {
 protected:
  SmallLockedCamerasTest() {
    gameWidth = 200;
    gameHeight = 200;
  }
  void SetUp() override {
    EngineTest::SetUp();
    gx::GxG::cameras->reset();
    gx::GxG::cameras->lock();
  }
};

}  // namespace camera_test
