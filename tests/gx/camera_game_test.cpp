// Cameras and sprites inside the running game object: the default camera of
// each state, its place in the game's display and a drawn frame.
#include <gtest/gtest.h>

#include "gx/GxCamera.h"
#include "gx/GxSprite.h"
#include "gx/game_support.h"
#include "gx/graphics/GxRenderMode.h"
#include "gx/system/frontEnds/CameraFrontEnd.h"
#include "gx/system/scaleModes/BaseScaleMode.h"
#include "hostkit/utils/Assets.h"

using gx::GxG;

namespace {

class CameraGameTest : public game_test::GameFixture {
 protected:
  void SetUp() override {
    using hostkit::utils::AssetLibrary;
    using hostkit::utils::Assets;
    if (!Assets::getLibrary("default")) Assets::registerLibrary("default", AssetLibrary::fromEmbedded());
    GameFixture::SetUp();
  }
};

TEST_F(CameraGameTest, EveryStateGetsOneCameraBelowTheInputContainer) {
  start();
  frameAt(0);
  frameAt(17);
  EXPECT_TRUE(gx::graphics::GxRenderMode::tile);  // the stage's context is "opengl"
  ASSERT_NE(GxG::camera, nullptr);
  ASSERT_EQ(GxG::cameras->list.size(), 1u);
  EXPECT_EQ(GxG::camera->get_width(), 320);
  EXPECT_EQ(GxG::camera->get_height(), 240);
  const int cameraIndex = game->getChildIndex(GxG::camera->flashSprite.get());
  EXPECT_EQ(game->getChildIndex(game->_inputContainer.get()), cameraIndex + 1);
  // The stage is 640 x 480: the game is shown twice as large.
  EXPECT_EQ(GxG::scaleMode->scale->get_x(), 2);
  EXPECT_EQ(GxG::camera->totalScaleX, 2);

  // A sprite of the state is batched into the camera while the frame is drawn.
  auto* sprite = state()->add(std::make_unique<gx::GxSprite>(10, 10));
  sprite->makeGraphic(4, 4, 0xFFFF0000);
  frameAt(34);
  EXPECT_NE(GxG::camera->_drawStack._headOfDrawStack, nullptr);

  // A state switch replaces the camera and keeps its background colour.
  GxG::camera->bgColor = 0xFF445566;
  gx::GxCamera* old = GxG::camera;
  auto oldDisplay = old->flashSprite;
  game->_requestedState = std::make_unique<game_test::LoggingState>(log, "B");
  frameAt(51);
  ASSERT_EQ(GxG::cameras->list.size(), 1u);
  EXPECT_NE(GxG::camera, old);
  EXPECT_EQ(GxG::camera->bgColor, 0xFF445566u);
  EXPECT_FALSE(game->contains(oldDisplay.get()));
}

}  // namespace
