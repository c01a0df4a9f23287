/*
 * Feeds mouse events straight into GxSystemButton, without a stage, and reads the result from its
 * alpha, its toggled flag and a click counter. A click is a press followed by a release; the tests
 * also split the pair, to show what the button remembers between the two.
 */
#include "gx/system/ui/GxSystemButton.h"

#include <gtest/gtest.h>

#include <memory>

#include "scene/display/BitmapData.h"
#include "scene/events/MouseEvent.h"

namespace gx::system::ui {
namespace {

using scene::events::MouseEvent;

// A plain Event that carries a mouse event's type is enough, as listeners are found by the type
// string.
void send(GxSystemButton& button, const char* type) {
  scene::events::Event e(type);
  button.dispatchEvent(e);
}

void click(GxSystemButton& button) {
  send(button, MouseEvent::MOUSE_DOWN);
  send(button, MouseEvent::MOUSE_UP);
}

TEST(SystemButtonTest, ToggleModeShowsTheStateByAlpha) {
  int clicks = 0;
  auto icon = std::make_shared<scene::display::BitmapData>(4, 4);
  auto button = std::make_shared<GxSystemButton>(
      icon, [&] { ++clicks; }, true);
  EXPECT_EQ(button->get_alpha(), 1);
  ASSERT_NE(button->icon(), nullptr);
  EXPECT_EQ(button->icon()->get_bitmapData(), icon);
  click(*button);
  EXPECT_TRUE(button->get_toggled());
  // In toggle mode the alpha shows the state: 0.3 when toggled, 1 when not.
  EXPECT_DOUBLE_EQ(button->get_alpha(), 0.3);
  click(*button);
  EXPECT_FALSE(button->get_toggled());
  EXPECT_EQ(button->get_alpha(), 1);
  EXPECT_EQ(clicks, 2);
  send(*button, MouseEvent::MOUSE_UP);  // no press before it
  EXPECT_EQ(clicks, 2);
}

TEST(SystemButtonTest, HoverDimsAndDisabledButtonsIgnoreItButRememberAPress) {
  int clicks = 0;
  auto button = std::make_shared<GxSystemButton>(nullptr, [&] { ++clicks; });
  send(*button, MouseEvent::MOUSE_OVER);
  EXPECT_DOUBLE_EQ(button->get_alpha(), 0.8);
  send(*button, MouseEvent::MOUSE_OUT);
  EXPECT_DOUBLE_EQ(button->get_alpha(), 1);

  // A disabled button still records the press, and the release that follows neither clicks nor
  // clears it. Once the button is enabled again, a lone release therefore completes the click.
  button->enabled = false;
  send(*button, MouseEvent::MOUSE_OVER);
  EXPECT_EQ(button->get_alpha(), 1);
  send(*button, MouseEvent::MOUSE_DOWN);
  send(*button, MouseEvent::MOUSE_UP);
  EXPECT_EQ(clicks, 0);
  button->enabled = true;
  send(*button, MouseEvent::MOUSE_UP);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(button->get_toggled());  // stored, not shown outside toggle mode
  EXPECT_EQ(button->get_alpha(), 1);

  // After destroy() the same two events must no longer reach the callback.
  button->destroy();
  click(*button);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace gx::system::ui
