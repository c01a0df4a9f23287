// The mouse: the left button and its swipes, the wheel, the cursor, and the
// pointer's positions on a camera.

#include <gtest/gtest.h>

#include <memory>

#include "gx/camera_support.h"
#include "gx/game_support.h"
#include "gx/input/GxMouse.h"
#include "gx/system/scaleModes/BaseScaleMode.h"
#include "scene/Lib.h"
#include "scene/display/BitmapData.h"
#include "scene/display/Sprite.h"
#include "scene/display/Stage.h"
#include "scene/events/MouseEvent.h"
#include "scene/ui/Mouse.h"

namespace {

using gx::GxG;
using gx::input::GxInputStatus;
using gx::input::GxMouse;

// The mouse here runs without a game: the tests send events through the stage, set the pointer
// fields by hand and advance time with step(). The members are declared so that the mouse, which
// holds a raw pointer to the container, comes last and is destroyed first.
class MouseTest : public camera_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    stage = std::make_shared<scene::display::Stage>(100, 100);
    scene::Lib::attach(stage);
    container = std::make_shared<scene::display::Sprite>();
    stage->addChild(container);
    // The swipe list is static and outlives a test, so it is emptied at both ends to keep one
    // test's swipes out of the next.
    GxG::swipes.clear();
    GxG::camera = make(0, 0, 100, 100, 1);
    // Built last, once the stage is attached, the container is on it and a camera is set. The
    // fixture's shared pointer keeps the container alive for the mouse.
    mouse = std::make_unique<GxMouse>(container.get());
  }
  void TearDown() override {
    // The mouse goes while the stage, the container and the engine it was built on still exist.
    mouse.reset();
    GxG::swipes.clear();
    scene::Lib::detach();
    EngineTest::TearDown();
  }
  // One engine step of the mouse; the swipes of the previous step are dropped first.
  void step() {
    GxG::swipes.clear();
    mouse->update();
  }
  // Only the button's state matters here: the point 10, 10 does not reach the pointer, which stays
  // at the _globalScreenX and _globalScreenY a test has written.
  void button(bool down) { stage->mouseButton(10, 10, 0, down); }
  void wheel(int delta) { stage->mouseWheel(10, 10, delta); }

  std::shared_ptr<scene::display::Stage> stage;
  std::shared_ptr<scene::display::Sprite> container;
  std::unique_ptr<GxMouse> mouse;
};

TEST_F(MouseTest, WheelHoldsTheLastDeltaForOneStep) {
  wheel(3);
  step();
  EXPECT_EQ(mouse->wheel, 3);
  step();
  EXPECT_EQ(mouse->wheel, 0);
  wheel(3);
  // The later event replaces the earlier one; adding them up would report 2.
  wheel(-1);
  step();
  EXPECT_EQ(mouse->wheel, -1);
  // A disabled mouse ignores the wheel, so the 5 is not there for the next step to report.
  mouse->enabled = false;
  wheel(5);
  step();
  EXPECT_EQ(mouse->wheel, 0);
}

TEST_F(MouseTest, AReleaseMakesOneSwipeFromThePress) {
  // A click between two steps of a button never seen pressed.
  button(true);
  button(false);
  step();
  EXPECT_TRUE(mouse->get_justReleased());
  EXPECT_FALSE(mouse->get_justPressed());
  ASSERT_EQ(GxG::swipes.size(), 1u);
  EXPECT_EQ(GxG::swipes[0].ID, -1);
  // No step reported the press, so the swipe has no start time and carries -1.
  EXPECT_EQ(GxG::swipes[0]._startTimeInTicks, -1);

  // Pressed in one step at one place, released three steps later at another.
  mouse->_globalScreenX = 5;
  mouse->_globalScreenY = 7;
  button(true);
  // This step turns the press into JUST_PRESSED and records the pointer, 5, 7, as the place where
  // a later swipe starts.
  step();
  EXPECT_TRUE(mouse->get_justPressed());
  EXPECT_EQ(mouse->leftButton().justPressedPosition, (scene::geom::Point{5, 7}));
  // The pointer moves along x only while the button is held, so the swipe runs from 5, 7 to 25, 7
  // and its distance is 20.
  mouse->_globalScreenX = 25;
  step();
  step();
  button(false);
  step();
  ASSERT_EQ(GxG::swipes.size(), 1u);
  const gx::input::GxSwipe swipe = GxG::swipes[0];
  GxG::swipes.clear();  // the swipe holds its positions by value
  EXPECT_EQ(swipe.startPosition, (scene::geom::Point{5, 7}));
  EXPECT_EQ(swipe.endPosition, (scene::geom::Point{25, 7}));
  EXPECT_DOUBLE_EQ(swipe.get_distance(), 20);
  // The release has been used up, so a further step must not make the same swipe again.
  step();
  EXPECT_TRUE(GxG::swipes.empty());
}

// After two steps the button is held. A reset takes it straight to RELEASED and skips
// JUST_RELEASED, so no code waiting for a release fires and no swipe is made.
TEST_F(MouseTest, ResetReleasesWithoutASwipe) {
  button(true);
  step();
  step();
  mouse->reset();
  step();
  EXPECT_TRUE(mouse->leftButton().hasState(GxInputStatus::RELEASED));
  EXPECT_FALSE(mouse->get_justReleased());
  EXPECT_TRUE(GxG::swipes.empty());
  mouse->enabled = false;
  button(true);
  step();
  EXPECT_FALSE(mouse->get_pressed());
}

// Visibility gates both cursors and useSystemCursor picks which one may show: the system cursor
// needs both flags on, the container needs visible on and useSystemCursor off. The cases run on
// one mouse, so each also tests the change from the case before it.
TEST_F(MouseTest, CursorSettings) {
  struct Case {
    bool useSystemCursor, visible;
    bool systemShown, containerShown;
  };
  const Case cases[] = {
      {true, true, true, false},
      {true, false, false, false},
      {false, true, false, true},
      {false, false, false, false},
  };
  for (const Case& c : cases) {
    mouse->set_useSystemCursor(c.useSystemCursor);
    mouse->set_visible(c.visible);
    EXPECT_EQ(scene::ui::Mouse::isShown(), c.systemShown) << c.useSystemCursor << c.visible;
    EXPECT_EQ(container->get_visible(), c.containerShown) << c.useSystemCursor << c.visible;
  }
  // The default cursor is loaded into the container when first shown.
  EXPECT_EQ(container->get_numChildren(), 1);
}

// A cursor of the game's own class replaces the one shown, scaled and offset.
class HandCursor : public scene::display::Bitmap {
 public:
  // load is given the type, a scale and offsets but no object, so a cursor class must be
  // constructible without arguments.
  HandCursor() : Bitmap(std::make_shared<scene::display::BitmapData>(16, 16, true, 0xFF00FF00)) {}
};

TEST_F(MouseTest, LoadsACursorOfAClass) {
  mouse->load();
  ASSERT_EQ(container->get_numChildren(), 1);
  // The arguments are one scale for both axes, then the x and y offsets. The count stays at 1
  // because loading replaces the old cursor and does not stack a second one on it.
  mouse->load<HandCursor>(2, -3, -4);
  ASSERT_EQ(container->get_numChildren(), 1);
  auto* cursor = dynamic_cast<HandCursor*>(container->getChildAt(0).get());
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(cursor->get_scaleX(), 2);
  EXPECT_EQ(cursor->get_scaleY(), 2);
  EXPECT_EQ(cursor->get_x(), -3);
  EXPECT_EQ(cursor->get_y(), -4);
  // Loading by path must also drop the class cursor, so child 0 is no longer a HandCursor.
  mouse->load("assets/images/no_such_cursor.png");
  EXPECT_EQ(dynamic_cast<HandCursor*>(container->getChildAt(0).get()), nullptr);
}

TEST_F(MouseTest, FocusLossShowsTheSystemCursorAndFocusReturnRestores) {
  mouse->set_useSystemCursor(false);
  mouse->set_visible(true);
  mouse->onFocusLost();
  EXPECT_FALSE(mouse->get_visible());
  EXPECT_TRUE(scene::ui::Mouse::isShown());
  // Pressed while the focus is away; no step runs until onFocus has been called, so that call must
  // discard the waiting press.
  button(true);
  mouse->onFocus();
  EXPECT_TRUE(mouse->get_visible());
  EXPECT_FALSE(scene::ui::Mouse::isShown());
  step();
  EXPECT_FALSE(mouse->get_justPressed());  // the press was dropped with the focus
}

TEST_F(MouseTest, DestroyRemovesEveryListener) {
  mouse->destroy();
  for (const char* type : {scene::events::MouseEvent::MOUSE_DOWN, scene::events::MouseEvent::MOUSE_UP,
                           scene::events::MouseEvent::MOUSE_WHEEL})
    EXPECT_FALSE(stage->hasEventListener(type)) << type;
  button(true);
  wheel(2);
  // update can still be called after destroy. TearDown then deletes this mouse, so the destructor
  // must cope with a mouse already destroyed.
  step();
  EXPECT_EQ(mouse->wheel, 0);
}

// At zoom 1 the screen position is the global position minus the camera's, 130 - 100 = 30, and the
// world position adds the scroll, 30 + 10 = 40. At zoom 2 a 640 by 320 camera shows the middle 320
// by 160, which starts at 160, 80; so global y 0 lands on 80.
TEST_F(MouseTest, PointerPositionsOnACamera) {
  struct Case {
    double cameraX, cameraY, zoom, scrollX, scrollY;
    int globalX, globalY;
    double screenX, screenY, worldX, worldY;
    // updatePositions drops the fraction that getScreenPosition keeps: -0.5 becomes 0, where
    // rounding down would give -1.
    int truncatedScreenX;
  };
  const Case cases[] = {
      {100, 50, 1, 0, 0, 130, 70, 30, 20, 30, 20, 30},
      {100, 50, 1, 10, -5, 130, 70, 30, 20, 40, 15, 30},
      {0, 0, 2, 0, 0, 320, 0, 320, 80, 320, 80, 320},  // zoomed about the centre: (1 * 320 + 320) / 2
      {0.5, 0, 1, 0, 0, 0, 0, -0.5, 0, -0.5, 0, 0},    // truncated toward zero
  };
  for (const Case& c : cases) {
    gx::GxCamera* camera = make(c.cameraX, c.cameraY, 640, 320, 1);
    camera->set_zoom(c.zoom);
    camera->scroll->set(c.scrollX, c.scrollY);
    // The position calls below name no camera, so they work on this one.
    GxG::camera = camera;
    mouse->_globalScreenX = c.globalX;
    mouse->_globalScreenY = c.globalY;
    const scene::geom::Point screen = mouse->getScreenPosition();
    const scene::geom::Point world = mouse->getWorldPosition();
    EXPECT_DOUBLE_EQ(screen.x, c.screenX);
    EXPECT_DOUBLE_EQ(screen.y, c.screenY);
    EXPECT_DOUBLE_EQ(world.x, c.worldX);
    EXPECT_DOUBLE_EQ(world.y, c.worldY);
    mouse->updatePositions();
    EXPECT_EQ(mouse->screenX, c.truncatedScreenX);
  }
}

// The mouse of a running game: window positions become game pixels through the
// scale mode; a minimised window (no scale) leaves the pointer where it was.
class MouseInGameTest : public game_test::GameFixture {};

// Pointer pixels come from dividing the game's mouse position by the scale, which a scale of 0
// makes impossible. The update must then keep the last good position, not store a meaningless one.
TEST_F(MouseInGameTest, ZeroScaleKeepsThePointer) {
  start();
  GxMouse* mouse = GxG::mouse;
  ASSERT_NE(mouse, nullptr);
  auto* scale = GxG::scaleMode->scale;
  // Read before the scale is zeroed, both to work out the expected pixels and to restore the scale
  // at the end.
  const double scaleX = scale->get_x(), scaleY = scale->get_y();
  stage->mouseMove(64, 48);
  mouse->update();
  const int x = mouse->_globalScreenX, y = mouse->_globalScreenY;
  EXPECT_EQ(x, int(game->get_mouseX() / scaleX));
  EXPECT_EQ(y, int(game->get_mouseY() / scaleY));
  scale->set(0, 0);
  // A real move, so that an unchanged pointer proves the update skipped it.
  stage->mouseMove(10, 10);
  mouse->update();
  EXPECT_EQ(mouse->_globalScreenX, x);
  EXPECT_EQ(mouse->_globalScreenY, y);
  // The scale belongs to the running game, so it is put back before the fixture closes the game.
  scale->set(scaleX, scaleY);
}

}  // namespace
