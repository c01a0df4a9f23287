// The camera list: adding, removing, resetting, background colours and the
// passes over the cameras.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gx/camera_support.h"
#include "gx/graphics/GxGraphic.h"
#include "gx/graphics/frames/GxImageFrame.h"
#include "scene/display/Sprite.h"

using gx::GxCamera;
using gx::GxG;

namespace {

class CameraListTest : public camera_test::EngineTest {
 protected:
  gx::system::frontEnds::CameraFrontEnd& cameras() { return *GxG::cameras; }
};

TEST_F(CameraListTest, ResetMakesOneMainCameraThatKeepsTheBackground) {
  EXPECT_EQ(cameras().get_bgColor(), 0xFF000000u);
  cameras().reset();
  ASSERT_EQ(cameras().list.size(), 1u);
  GxCamera* first = GxG::camera;
  EXPECT_EQ(cameras().list[0], first);
  EXPECT_EQ(first->ID, 0);
  EXPECT_EQ(first->get_width(), gameWidth);
  EXPECT_EQ(first->get_height(), gameHeight);
  // The default cameras are the list object itself, not a copy, so later changes to the list show
  // there too.
  EXPECT_EQ(GxCamera::defaultCameras(), &cameras().list);

  cameras().set_bgColor(0xFF336699);
  // The new main camera takes over the colour set on the front end, although it is a different
  // object.
  cameras().reset();
  ASSERT_EQ(cameras().list.size(), 1u);
  EXPECT_NE(GxG::camera, first);
  EXPECT_EQ(GxG::camera->bgColor, 0xFF336699u);
  EXPECT_FALSE(first->get_exists());  // removed and destroyed

  // A camera given to reset replaces the list.
  GxCamera* mine = make(0, 0, 10, 10);
  cameras().reset(mine);
  EXPECT_EQ(GxG::camera, mine);
  EXPECT_EQ(cameras().list, gx::GxCameraList{mine});
}

struct Renumber {
  bool tile;
  // The ID expected of the third camera once the second is removed: 1 in tile mode, where the
  // cameras are renumbered, and 2 in blit mode, where it keeps its number.
  int lastId;
};

class CameraRenumberTest : public CameraListTest, public ::testing::WithParamInterface<Renumber> {
 protected:
  // Set in the constructor, which gtest runs before SetUp.
  CameraRenumberTest() { tileMode = GetParam().tile; }
};

TEST_P(CameraRenumberTest, AddingNumbersCamerasAndRemovingRenumbersInTileMode) {
  std::vector<GxCamera*> made;
  std::vector<GxCamera*> seen;
  // The listener is kept in a variable because the same object is handed to remove later.
  gx::util::GxListener<GxCamera*> onAdded = [&](GxCamera* c) { seen.push_back(c); };
  cameras().cameraAdded.add(onAdded);
  for (int i = 0; i < 3; ++i) {
    made.push_back(make());
    cameras().add(made.back());
    EXPECT_EQ(made.back()->ID, i);
  }
  cameras().cameraAdded.remove(onAdded);
  EXPECT_EQ(seen.size(), 3u);

  int removed = 0;
  gx::util::GxListener<GxCamera*> onRemoved = [&](GxCamera*) { ++removed; };
  cameras().cameraRemoved.add(onRemoved);
  // A camera that was never added, and null, are ignored: the removal signal stays silent for
  // both.
  GxCamera stranger;
  cameras().remove(&stranger);
  cameras().remove(nullptr);
  EXPECT_EQ(removed, 0);
  // With false the camera leaves the list without being destroyed, and the signal is still sent.
  cameras().remove(made[1], false);
  EXPECT_EQ(removed, 1);
  cameras().cameraRemoved.remove(onRemoved);
  EXPECT_EQ(made[2]->ID, GetParam().lastId);
  EXPECT_TRUE(made[1]->get_exists());  // not destroyed
}

INSTANTIATE_TEST_SUITE_P(Modes, CameraRenumberTest, ::testing::Values(Renumber{true, 1}, Renumber{false, 2}));

// The three flags act on different passes: a camera that does not exist is left out of both
// updating and drawing, a hidden one only out of drawing, and an inactive one only out of
// updating.
TEST_F(CameraListTest, PassesSkipCamerasThatDoNotExistOrAreHidden) {
  cameras().reset();
  GxCamera& hidden = *make();
  GxCamera& gone = *make();
  GxCamera& idle = *make();
  for (GxCamera* c : {&hidden, &gone, &idle}) cameras().add(c);
  hidden.set_visible(false);
  gone.set_exists(false);
  idle.set_active(false);
  EXPECT_FALSE(hidden.flashSprite->get_visible());

  cameras().set_bgColor(0xFF112233);
  // The colour reaches every camera in the list, whatever its flags.
  for (GxCamera* c : cameras().list) EXPECT_EQ(c->bgColor, 0xFF112233u);

  // Called on each camera directly, so all four flashes start at alpha 1, and only the update pass
  // below makes them differ.
  for (GxCamera* c : cameras().list) c->flash(0xFFFFFFFF, 1);
  cameras().update(0.25);
  // A quarter of the 1 s flash has passed, and 0.25 is exact in binary, so plain equality works.
  EXPECT_EQ(GxG::camera->_fxFlashAlpha, 0.75);
  EXPECT_EQ(hidden._fxFlashAlpha, 0.75);  // hidden cameras still step
  EXPECT_EQ(gone._fxFlashAlpha, 1);
  EXPECT_EQ(idle._fxFlashAlpha, 1);

  // One quad in every camera; the next frame's preparation clears only the drawn cameras.
  auto graphic = cache.create(4, 4, 0xFFFFFFFF);
  gx::graphics::frames::GxFrame* frame = graphic->get_imageFrame()->get_frame();
  // Drawing straight into each camera goes round the passes, so the skipped cameras hold a quad
  // too and can show whether lock cleared it.
  for (GxCamera* c : cameras().list) c->drawPixels(frame, nullptr, scene::geom::Matrix());
  cameras().lock();
  EXPECT_EQ(GxG::camera->_drawStack._headOfDrawStack, nullptr);
  EXPECT_EQ(idle._drawStack._headOfDrawStack, nullptr);
  EXPECT_NE(hidden._drawStack._headOfDrawStack, nullptr);
  EXPECT_NE(gone._drawStack._headOfDrawStack, nullptr);
  EXPECT_FALSE(idle.canvas->graphics().empty());   // background filled
  EXPECT_TRUE(hidden.canvas->graphics().empty());  // never filled
}

TEST_F(CameraListTest, FillsAreIssuedEvenWhenFullyTransparent) {
  GxCamera& camera = *make(0, 0, 20, 10);
  // The last argument is the alpha. Even at 0 the rectangle must be recorded in the canvas.
  camera.fill(0x123456, true, 0);
  EXPECT_FALSE(camera.canvas->graphics().empty());
  // The rectangle reaches one pixel past the view on every side.
  EXPECT_EQ(camera.canvas->graphics().bounds(), scene::geom::Rectangle(-1, -1, 22, 12));
}

TEST_F(CameraListTest, ShakeReachesEveryCameraAndRemovingTheMainCameraKeepsIt) {
  cameras().reset();
  GxCamera& other = *make();
  cameras().add(&other);
  // One call on the front end starts the shake in the whole list; the duration is read from one
  // camera and the intensity from the other.
  cameras().shake(0.1, 2);
  EXPECT_EQ(GxG::camera->_fxShakeDuration, 2);
  EXPECT_EQ(other._fxShakeIntensity, 0.1);
  GxCamera* main = GxG::camera;
  // Removing destroys the camera by default but does not clear GxG::camera, which goes on pointing
  // to the destroyed one until something else sets it.
  cameras().remove(main);
  EXPECT_EQ(GxG::camera, main);
  EXPECT_FALSE(main->get_exists());
}

}  // namespace
