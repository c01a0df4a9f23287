// Tooltip boxes: their size, their place next to the pointer kept on the
// stage, and the shared container made when the first box needs it.
#include "gx/system/debug/Tooltip.h"

#include <gtest/gtest.h>

#include "debug_support.h"
#include "scene/events/MouseEvent.h"

namespace {

using gx::system::debug::Tooltip;
using gx::system::debug::TooltipOverlay;
using scene::events::MouseEvent;

// Hands pointer events directly to a box, so position and visibility can be tested without an
// owner on the stage or any hit testing.
class TooltipTest : public debug_test::DebugTest {
 protected:
  void pointer(TooltipOverlay& box, const char* type, double x, double y) {
    MouseEvent e(type, true, false, x, y);
    box.handleMouseEvents(e);
  }
};

TEST_F(TooltipTest, TheContainerIsMadeForTheFirstBox) {
  // The container is static, so this also needs earlier tests to have left none behind.
  ASSERT_EQ(Tooltip::_container, nullptr);
  auto owner = std::make_shared<scene::display::Sprite>();
  auto box = Tooltip::add(owner.get(), "Pointer");
  ASSERT_NE(Tooltip::_container, nullptr);
  EXPECT_EQ(box->get_parent(), Tooltip::_container.get());
  EXPECT_EQ(Tooltip::_tooltips.size(), 1u);
  EXPECT_FALSE(box->get_visible());
}

TEST_F(TooltipTest, BoxFitsItsTextOrTheRequestedWidth) {
  auto box = Tooltip::add(nullptr, "Mover (Shift)");
  const double textWidth = box->textField->get_textWidth();
  // Makes sure the font was really measured; with an empty width the size checks below would say
  // little.
  ASSERT_GT(textWidth, 10);
  // The text size is cut to whole pixels and 8 is added for the margins.
  EXPECT_EQ(box->get_boxWidth(), int(textWidth) + 8);
  EXPECT_EQ(box->get_boxHeight(), int(box->textField->get_textHeight()) + 8);

  // A requested width replaces the measured one, whatever the text needs: 100 + 8 = 108.
  TooltipOverlay fixed(nullptr, "a much longer text than the box would hold", 100, 0);
  EXPECT_EQ(fixed.get_boxWidth(), 108);
  EXPECT_EQ(fixed.textField->get_width(), 108);
}

TEST_F(TooltipTest, ShownBoxIsKeptOnTheStage) {
  struct Case {
    double stageX, stageY, wantX, wantY;
  };
  // The box is 48 x 30 with its text 2 pixels in: 50 x 32 with the shadow
  // line; the stage is 640 x 480.
  const Case cases[] = {
      {100, 100, 110, 110},
      {600, 100, 590, 110},  // 610 + 50 >= 640: moved left by 20
      {-30, 5, 0, 15},
      {100, 460, 110, 448},
  };
  // The box goes 10 pixels right of and below the pointer and is then pushed back onto the stage.
  // For y = 460 that is 470 + 32 = 502, past 480, so it moves to 480 - 32 = 448. For x = -30 it is
  // -20, raised to 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stageX) + ", " + std::to_string(c.stageY));
    auto owner = std::make_shared<scene::display::Sprite>();
    // The plain pointer stays valid because the shared tooltip list keeps the box.
    TooltipOverlay* box = Tooltip::add(owner.get(), "").get();
    // A fixed size of 40 x 22 plus 8 each way gives the 48 x 30 box, independent of the font.
    box->maxSize = {40, 22};
    box->updateSize();
    pointer(*box, MouseEvent::MOUSE_OVER, c.stageX, c.stageY);
    EXPECT_TRUE(box->get_visible());
    EXPECT_EQ(box->get_x(), c.wantX);
    EXPECT_EQ(box->get_y(), c.wantY);
    pointer(*box, MouseEvent::MOUSE_OUT, c.stageX, c.stageY);
    EXPECT_FALSE(box->get_visible());
  }
}

TEST_F(TooltipTest, ASecondOverNeitherMovesNorRestacks) {
  auto owner = std::make_shared<scene::display::Sprite>();
  auto first = Tooltip::add(owner.get(), "one");
  auto second = Tooltip::add(owner.get(), "two");
  pointer(*first, MouseEvent::MOUSE_OVER, 100, 100);
  pointer(*second, MouseEvent::MOUSE_OVER, 100, 100);
  // Showing a box brings it to the front, so the one shown last has the highest index.
  EXPECT_EQ(Tooltip::_container->getChildIndex(second.get()), 1);
  pointer(*first, MouseEvent::MOUSE_OVER, 200, 200);
  // The box was already showing, so it stays at 100 + 10 and does not move to 210.
  EXPECT_EQ(first->get_x(), 110);
  EXPECT_EQ(Tooltip::_container->getChildIndex(second.get()), 1);
}

TEST_F(TooltipTest, TheOwnersPointerShowsAndHidesTheBox) {
  auto owner = std::make_shared<scene::display::Sprite>();
  // The filled square gives the owner an area for the pointer to hit.
  owner->graphics().beginFill(0xFFFFFF);
  owner->graphics().drawRect(0, 0, 20, 20);
  owner->graphics().endFill();
  root->addChild(owner);
  auto box = Tooltip::add(owner.get(), "tip");
  // The container has to be put on the stage as well; here the test does it.
  root->addChild(Tooltip::_container);
  move(5, 5);
  EXPECT_TRUE(box->get_visible());
  EXPECT_EQ(box->get_x(), 15);
  move(300, 300);
  EXPECT_FALSE(box->get_visible());
  // A box dropped while its owner lives on leaves the owner's pointer alone.
  Tooltip::_tooltips.clear();
  // The list, the container and the local variable each hold the box, so it goes away only after
  // all three let go.
  Tooltip::_container->removeChildren();
  box.reset();
  move(5, 5);
}

}  // namespace
