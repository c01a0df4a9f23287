// Camera placement in the window, zoom, following and scroll bounds.
#include <gtest/gtest.h>

#include "gx/GxObject.h"
#include "gx/GxSprite.h"
#include "gx/camera_support.h"

using gx::GxCamera;
using gx::GxCameraFollowStyle;
using gx::GxG;
using gx::GxObject;

namespace {

class CameraViewTest : public camera_test::EngineTest {
 protected:
  CameraViewTest() {
    gameWidth = 640;
    gameHeight = 930;
  }
};

TEST_F(CameraViewTest, PlacesItsDisplayForZoomOneAndTwo) {
  GxCamera camera(0, 0, 640, 930, 1);
  EXPECT_EQ(camera.flashSprite->get_x(), 320);
  EXPECT_EQ(camera.flashSprite->get_y(), 465);
  ASSERT_TRUE(camera._scrollRect->get_scrollRect().has_value());
  EXPECT_EQ(*camera._scrollRect->get_scrollRect(), scene::geom::Rectangle(0, 0, 640, 930));
  EXPECT_EQ(camera._scrollRect->get_x(), -320);
  EXPECT_EQ(camera._scrollRect->get_y(), -465);
  EXPECT_EQ(camera.canvas->get_x(), 0);
  EXPECT_EQ(camera.canvas->get_scaleX(), 1);
  EXPECT_EQ(camera.viewOffsetX, 0);
  EXPECT_EQ(camera.viewWidth, 640);
  EXPECT_EQ(camera.viewHeight, 930);

  camera.set_zoom(2);
  EXPECT_EQ(camera.viewOffsetX, 160);
  EXPECT_EQ(camera.viewOffsetWidth, 480);
  EXPECT_EQ(camera.viewWidth, 320);
  EXPECT_EQ(camera.viewOffsetY, 232.5);
  EXPECT_EQ(camera.viewHeight, 465);
  EXPECT_EQ(camera.canvas->get_x(), -320);
  EXPECT_EQ(camera.canvas->get_y(), -465);
  EXPECT_EQ(camera.canvas->get_scaleX(), 2);
  EXPECT_EQ(*camera._scrollRect->get_scrollRect(), scene::geom::Rectangle(0, 0, 640, 930));
}

TEST_F(CameraViewTest, DefaultsAndWindowScale) {
  GxCamera::defaultZoom = 1;
  GxCamera whole;
  EXPECT_EQ(whole.get_width(), 640);
  EXPECT_EQ(whole.get_height(), 930);
  EXPECT_EQ(whole.get_zoom(), 1);
  EXPECT_EQ(whole.bgColor, 0xFF000000u);
  EXPECT_EQ(whole.followLerp, 1);

  // In a window twice the game's size, a camera at (10, 20) of 100 x 50 sits
  // at twice its place and is clipped to twice its size.
  GxG::scaleMode->onMeasure(1280, 1860);
  GxCamera camera(10, 20, 100, 50);
  EXPECT_EQ(camera.totalScaleX, 2);
  EXPECT_EQ(camera.flashSprite->get_x(), 20 + 100);
  EXPECT_EQ(camera.flashSprite->get_y(), 40 + 50);
  EXPECT_EQ(*camera._scrollRect->get_scrollRect(), scene::geom::Rectangle(0, 0, 200, 100));
}

TEST_F(CameraViewTest, ResizeSignalsOnlyRealChanges) {
  GxCamera camera(0, 0, 100, 100);
  int resized = 0;
  gx::util::GxListener<GxCamera*> count = [&](GxCamera*) { ++resized; };
  GxG::cameras->cameraResized.add(count);
  EXPECT_EQ(camera.set_width(100), 100);
  EXPECT_EQ(camera.set_width(0), 0);
  EXPECT_EQ(camera.set_height(-5), -5);
  EXPECT_EQ(resized, 0);
  EXPECT_EQ(camera.get_width(), 100);
  camera.set_width(200);
  EXPECT_EQ(resized, 1);
  EXPECT_EQ(camera.viewWidth, 200);
  EXPECT_EQ(*camera._scrollRect->get_scrollRect(), scene::geom::Rectangle(0, 0, 200, 100));
  GxG::cameras->cameraResized.remove(count);
}

TEST_F(CameraViewTest, FollowWithoutDeadzoneCentresTheTarget) {
  GxCamera camera(0, 0, 200, 100);
  GxObject target(500, 300, 20, 10);
  camera.target = &target;
  camera.targetOffset->set(5, -5);
  camera.update(1.0 / 60);
  EXPECT_EQ(camera.scroll->get_x(), 510 + 5 - 100);
  EXPECT_EQ(camera.scroll->get_y(), 305 - 5 - 50);
}

struct Lerp {
  double followLerp;
  int framerate;
  double expectedScrollX;  // after one step towards a scroll target of 100
};

class CameraLerpTest : public CameraViewTest, public ::testing::WithParamInterface<Lerp> {};

TEST_P(CameraLerpTest, SmoothsTowardsTheScrollTarget) {
  GxG::updateFramerate = GetParam().framerate;
  GxCamera camera(0, 0, 200, 100);
  GxObject target(100, 0, 10, 10);
  camera.deadzone = gx::math::GxRect::get(0, 0, 10, 10);
  camera.target = &target;
  camera.followLerp = GetParam().followLerp;
  camera.update(0);
  EXPECT_DOUBLE_EQ(camera.scroll->get_x(), GetParam().expectedScrollX);
}

INSTANTIATE_TEST_SUITE_P(Rates, CameraLerpTest,
                         ::testing::Values(Lerp{1, 60, 100}, Lerp{0.1, 60, 10}, Lerp{0.1, 30, 5}, Lerp{2, 30, 100}));

TEST_F(CameraViewTest, DeadzoneKeepsTheTargetInsideAndSpritesLead) {
  GxCamera camera(0, 0, 200, 100);
  camera.deadzone = gx::math::GxRect::get(50, 25, 100, 50);
  gx::GxSprite target(0, 0);
  target.set_width(10);
  target.set_height(10);
  camera.target = &target;
  // The scroll target starts at (0, 0), which would put the target left of and
  // above the zone: it moves so that the zone's top-left corner meets the target.
  camera.update(0);
  EXPECT_EQ(camera.scroll->get_x(), -50);
  EXPECT_EQ(camera.scroll->get_y(), -25);

  // Right edge past the zone's right edge: 300 + 10 - 50 - 100 = 160.
  target.set_x(300);
  camera.update(0);
  EXPECT_EQ(camera.scroll->get_x(), 160);
  // Left of the zone: 0 - 50.
  target.set_x(0);
  camera.update(0);
  EXPECT_EQ(camera.scroll->get_x(), -50);

  // A lead of 2 runs ahead by twice the target's last move.
  camera.followLead->set(2, 0);
  target.set_x(-10);
  camera.update(0);
  EXPECT_EQ(camera.scroll->get_x(), -60 - 20);
}

TEST_F(CameraViewTest, ScreenByScreenMovesOneScreenPerStep) {
  GxCamera camera(0, 0, 200, 100);
  camera.deadzone = gx::math::GxRect::get(0, 0, 200, 100);
  camera.style = GxCameraFollowStyle::SCREEN_BY_SCREEN;
  GxObject target(1000, -1, 1, 1);
  camera.target = &target;
  camera.update(0);
  EXPECT_EQ(camera.scroll->get_x(), 200);
  EXPECT_EQ(camera.scroll->get_y(), -100);
  camera.update(0);
  EXPECT_EQ(camera.scroll->get_x(), 400);
  EXPECT_EQ(camera.scroll->get_y(), -100);
}

TEST_F(CameraViewTest, ScrollBoundsWidenWithZoom) {
  GxCamera camera(0, 0, 200, 100);
  camera.minScrollX = 0;
  camera.maxScrollX = 400;
  camera.scroll->set(-30, 7);
  camera.update(0);
  EXPECT_EQ(camera.scroll->get_x(), 0);
  EXPECT_EQ(camera.scroll->get_y(), 7);  // no vertical bounds
  camera.scroll->set_x(900);
  camera.update(0);
  EXPECT_EQ(camera.scroll->get_x(), 200);  // 400 - width
  // At zoom 2 the view is half as wide: the bounds widen by a quarter of the width.
  camera.set_zoom(2);
  camera.scroll->set_x(-100);
  camera.update(0);
  EXPECT_EQ(camera.scroll->get_x(), -50);
  // Crossing bounds: the upper one wins.
  camera.minScrollX = 500;
  camera.update(0);
  EXPECT_EQ(camera.scroll->get_x(), 250);
}

}  // namespace

namespace {

class BlitCameraTest : public camera_test::EngineTest {
 protected:
  BlitCameraTest() { tileMode = false; }
};

TEST_F(BlitCameraTest, BufferFollowsTheSizeAtTheNextFrameAndZoomingOutUsesTheBlitMatrix) {
  GxCamera* camera = make(0, 0, 40, 30);
  ASSERT_NE(camera->buffer, nullptr);
  EXPECT_EQ(camera->buffer->get_width(), 40);
  EXPECT_EQ(camera->screen->get_pixels(), camera->buffer);
  EXPECT_TRUE(camera->pixelPerfectRender);
  EXPECT_EQ(camera->canvas, nullptr);

  camera->set_width(50);
  EXPECT_EQ(camera->buffer->get_width(), 40);  // until the next frame starts
  gx::graphics::GxGraphic* oldScreen = camera->screen->get_graphic();
  GxG::cameras->add(camera);
  GxG::cameras->lock();
  EXPECT_EQ(camera->buffer->get_width(), 50);
  EXPECT_EQ(camera->_flashBitmap->get_bitmapData(), camera->buffer);
  EXPECT_EQ(camera->_flashRect, scene::geom::Rectangle(0, 0, 50, 30));
  EXPECT_TRUE(oldScreen->isDestroyed());  // nothing used it any more

  camera->set_zoom(0.5);
  EXPECT_TRUE(camera->_useBlitMatrix);
  EXPECT_EQ(camera->_flashBitmap->get_scaleX(), 1);  // the buffer is drawn into at the smaller scale
  camera->set_zoom(2);
  EXPECT_FALSE(camera->_useBlitMatrix);
  EXPECT_EQ(camera->_flashBitmap->get_scaleX(), 2);
}

class ObjectScreenTest : public camera_test::EngineTest {};

TEST_F(ObjectScreenTest, ScreenPositionAndVisibilityOfPlainObjects) {
  GxG::cameras->reset();
  GxG::camera->scroll->set(100, 50);
  GxObject object(-0.5, 10, 10, 10);
  object.scrollFactor->set(0, 0);
  gx::math::GxPoint* p = object.getScreenPosition();
  EXPECT_EQ(p->get_x(), -0.5);  // scroll factor 0 ignores the scroll
  object.pixelPerfectPosition = true;
  object.scrollFactor->set(1, 1);
  object.getScreenPosition(p);
  EXPECT_EQ(p->get_x(), -1 - 100);
  EXPECT_EQ(p->get_y(), 10 - 50);
  p->put();

  GxG::camera->scroll->set(0, 0);
  object.pixelPerfectPosition = false;
  object.set_x(-10);
  EXPECT_FALSE(object.isOnScreen());  // right edge exactly on the view's left edge
  object.set_x(-9.5);
  EXPECT_TRUE(object.isOnScreen());
  EXPECT_FALSE(object.isPixelPerfectRender());  // the tile-mode camera's default
  object.pixelPerfectRender = true;
  EXPECT_TRUE(object.isPixelPerfectRender());
}

}  // namespace
