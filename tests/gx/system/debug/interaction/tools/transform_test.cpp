// The Transform tool's target choice and its outline, and the selection
// outlines, drawn into the camera's buffer when the engine renders by
// blitting.
#include "gx/system/debug/interaction/tools/Transform.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gx/GxSprite.h"
#include "gx/camera_support.h"
#include "gx/system/debug/GxDebugger.h"
#include "gx/system/debug/Tooltip.h"
#include "gx/system/debug/interaction/Interaction.h"
#include "gx/system/frontEnds/DebuggerFrontEnd.h"
#include "gx/system/frontEnds/SignalFrontEnd.h"
#include "scene/Lib.h"

namespace {

using gx::GxG;
using gx::GxObject;
using gx::GxSprite;
using gx::system::debug::interaction::Interaction;
using gx::system::debug::interaction::tools::Transform;

// Sets up an engine that renders by blitting, so that what the tools draw ends up in a camera
// buffer the tests can read pixel by pixel.
class TransformTest : public camera_test::EngineTest {
 protected:
  // Set in the constructor, so it is already in place when the base class's SetUp() runs.
  TransformTest() { tileMode = false; }
  void SetUp() override {
    EngineTest::SetUp();
    // Blitting is switched on before the cameras are reset, so the camera the tests read from is
    // made in that mode.
    GxG::renderBlit = true;
    stage = std::make_shared<scene::display::Stage>(gameWidth, gameHeight);
    scene::Lib::attach(stage);
    GxG::cameras->reset();
    GxG::debugger->visible = true;
    debugger = std::make_shared<gx::system::debug::GxDebugger>();
    scene::Lib::get_current()->addChild(debugger);
    tools = std::make_shared<Interaction>(debugger);
    debugger->addChild(tools);
    // The tool is found by its type and not by its place in the list; the pointer stays null if
    // there is none.
    for (const auto& t : tools->get_tools())
      if (auto* found = dynamic_cast<Transform*>(t.get())) transform = found;
  }
  // Tools go first, while the stage and the signals are still there. The render mode and the
  // tooltips are global and would otherwise leak into later tests.
  void TearDown() override {
    tools->destroy();
    GxG::debugger->visible = false;
    GxG::renderBlit = false;
    gx::system::debug::Tooltip::_tooltips.clear();
    gx::system::debug::Tooltip::_container.reset();
    scene::Lib::detach();
    EngineTest::TearDown();
  }
  uint32_t shown(int x, int y) const { return GxG::camera->buffer->getPixel32(x, y); }
  // Opaque black, so anything drawn afterwards stands out in red or magenta.
  void clearBuffer() { GxG::camera->buffer->fillRect(GxG::camera->buffer->get_rect(), 0xFF000000); }

  std::shared_ptr<scene::display::Stage> stage;
  std::shared_ptr<gx::system::debug::GxDebugger> debugger;
  std::shared_ptr<Interaction> tools;
  Transform* transform = nullptr;
};

TEST_F(TransformTest, InitPreparesItsActionState) {
  ASSERT_NE(transform, nullptr);
  EXPECT_EQ(transform->getName(), "Transform");
  ASSERT_EQ(transform->_markers.size(), 4u);
  for (const auto& m : transform->_markers) EXPECT_EQ(m->get_x() + m->get_y(), 0);
  // -1 means that no marker is being dragged; the valid values are the indexes 0 to 3.
  EXPECT_EQ(transform->_actionMarker, -1);
  EXPECT_FALSE(transform->_tooltip->get_visible());
  EXPECT_FALSE(transform->_tooltip->textField->get_wordWrap());
  // Puts the tool by hand in the middle of an action on marker 2, to see that stopAction() undoes
  // all three parts.
  transform->_actionHappening = true;
  transform->_actionMarker = 2;
  transform->_tooltip->setVisible(true);
  transform->stopAction();
  EXPECT_FALSE(transform->_actionHappening);
  EXPECT_EQ(transform->_actionMarker, -1);
  EXPECT_FALSE(transform->_tooltip->get_visible());
}

TEST_F(TransformTest, TargetIsTheFirstSelectedObjectOnScreenWhenItIsASprite) {
  GxSprite offScreen(500, 500, camera_test::solid(4, 4, 0xFFFFFFFF));
  GxObject plain(5, 5, 4, 4);
  GxSprite first(10, 10, camera_test::solid(4, 4, 0xFFFFFFFF));
  GxSprite second(20, 10, camera_test::solid(4, 4, 0xFFFFFFFF));
  struct Case {
    const char* name;
    std::vector<GxObject*> selected;
    GxSprite* want;
    bool outlines;
  };
  // The search skips objects off screen and ends at the first one on screen. If that one is no
  // sprite there is no target, even with a sprite behind it. The outlines are turned off in that
  // case too, and stay on only for the empty selection.
  const Case cases[] = {
      {"empty", {}, nullptr, true},
      {"a sprite after one off screen", {&offScreen, &first, &second}, &first, false},
      {"stops at an object that is no sprite", {&plain, &first}, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tools->selectedItems->clear();
    for (GxObject* o : c.selected) tools->selectedItems->add(o);
    // Set back by hand so that no case inherits the flag from the one before.
    tools->shouldDrawItemsSelection = true;
    tools->setActiveTool(transform);
    EXPECT_EQ(transform->_target, c.want);
    EXPECT_EQ(tools->shouldDrawItemsSelection, c.outlines);
    tools->setActiveTool(nullptr);
    EXPECT_TRUE(tools->shouldDrawItemsSelection);
  }
  // The selection holds plain pointers to locals of this test, so it is emptied before they go out
  // of scope.
  tools->selectedItems->clear();
}

TEST_F(TransformTest, OutlineAndMarkersAreDrawnIntoTheCameraAfterTheDraw) {
  GxSprite target(10, 10, camera_test::solid(4, 4, 0xFFFFFFFF));
  tools->selectedItems->add(&target);
  tools->setActiveTool(transform);
  ASSERT_EQ(transform->_target, &target);
  // The markers are spread by hand to a square of 20 pixels, far larger than the 4 x 4 sprite, to
  // keep its edges and its inside apart. No frame runs before the drawing, so the positions stand.
  transform->_markers[1]->set(30, 10);
  transform->_markers[2]->set(30, 30);
  transform->_markers[3]->set(10, 30);
  transform->_markers[0]->set(10, 10);
  clearBuffer();
  GxG::signals->postDraw.dispatch();
  const uint32_t magenta = 0xFFFF00FF, black = 0xFF000000;
  EXPECT_EQ(shown(10, 10), magenta);                                     // the circle on marker 0
  EXPECT_EQ(shown(30, 30), magenta);                                     // a square marker
  // A thin line along y = 10 may land in the row above or below that edge, so either row is
  // accepted.
  EXPECT_EQ(shown(20, 9) == magenta || shown(20, 10) == magenta, true);  // the top edge
  EXPECT_EQ(shown(20, 20), black);                                       // inside: no fill
  EXPECT_EQ(shown(45, 40), black);
  // The selection is not outlined while the tool is active (no red anywhere).
  for (int y = 0; y < gameHeight; ++y)
    for (int x = 0; x < gameWidth; ++x) ASSERT_NE(shown(x, y), 0xFFFF0000u) << x << ", " << y;

  // Hidden debugger: nothing drawn.
  clearBuffer();
  // The tool is still active with its target, so the visible flag alone stops the drawing.
  GxG::debugger->visible = false;
  GxG::signals->postDraw.dispatch();
  EXPECT_EQ(shown(10, 10), black);
  tools->selectedItems->clear();
}

TEST_F(TransformTest, SelectedObjectsOnScreenAreOutlinedInRed) {
  GxObject inside(8, 12, 10, 6);
  GxObject offScreen(200, 200, 10, 10);
  tools->selectedItems->add(&inside);
  tools->selectedItems->add(&offScreen);
  // With this scroll an outline drawn in world coordinates would be 2 pixels out, at (8, 12).
  GxG::camera->scroll->set(2, 2);
  clearBuffer();
  GxG::signals->postDraw.dispatch();
  const uint32_t red = 0xFFFF0000;
  // The object is at (6, 10) on the camera, 10 x 6.
  EXPECT_TRUE(shown(5, 13) == red || shown(6, 13) == red);
  // The middle of the top edge, again accepting the row on either side of y = 10.
  EXPECT_TRUE(shown(11, 9) == red || shown(11, 10) == red);
  // A point inside the object: only its border is drawn, with no fill.
  EXPECT_NE(shown(11, 13), red);
  EXPECT_NE(shown(30, 30), red);
  tools->selectedItems->clear();
}

TEST_F(TransformTest, NothingIsDrawnWithoutBlitting) {
  // Switched off after SetUp(), so the camera still has the buffer that is read below.
  GxG::renderBlit = false;
  // Without blitting there is nothing to draw on, so the outline code has to cope with null here.
  EXPECT_EQ(tools->getDebugGraphics(), nullptr);
  GxObject inside(8, 12, 10, 6);
  tools->selectedItems->add(&inside);
  clearBuffer();
  GxG::signals->postDraw.dispatch();
  for (int y = 0; y < gameHeight; ++y)
    for (int x = 0; x < gameWidth; ++x) ASSERT_EQ(shown(x, y), 0xFF000000u);
  tools->selectedItems->clear();
}

}  // namespace
