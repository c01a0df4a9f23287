/*
 * Checks how raw SDL events become the input events that a stage understands. The helpers zero an
 * SDL_Event and fill in the union member that belongs to its type, then translateInputEvent
 * returns either a translated event or an empty optional when there is no counterpart. Tests
 * assert that a value is present before they read it, since dereferencing an empty optional is
 * undefined. The last test covers the visibility of the system cursor.
 */
#include <gtest/gtest.h>

#include <string>

#include "scene/ui/InputEvents.h"
#include "scene/ui/Mouse.h"

namespace scene::ui {
namespace {

SDL_Event keyEvent(Uint32 type, SDL_Scancode scancode, SDL_Keycode sym, Uint8 repeat = 0) {
  SDL_Event event{};
  event.type = type;
  event.key.keysym.scancode = scancode;
  event.key.keysym.sym = sym;
  event.key.repeat = repeat;
  return event;
}

SDL_Event buttonEvent(Uint32 type, Uint8 button, int x, int y) {
  SDL_Event event{};
  event.type = type;
  event.button.button = button;
  event.button.x = x;
  event.button.y = y;
  return event;
}

// Focus and resize changes share the type SDL_WINDOWEVENT; the code passed in here tells them
// apart.
SDL_Event windowEvent(Uint8 windowEvent) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = windowEvent;
  return event;
}

TEST(InputEvents, KeysBecomeKeyDownAndKeyUpWithTheirCodes) {
  const auto down = translateInputEvent(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_P, SDLK_p));
  ASSERT_TRUE(down.has_value());
  EXPECT_EQ(down->kind, InputEventKind::KeyDown);
  // The character code is the lower-case p (112), while the key code is that of the upper-case
  // letter (80) even without shift.
  EXPECT_EQ(down->key.charCode, 112);
  EXPECT_EQ(down->key.keyCode, 80);

  // An auto-repeat of a held key is another key-down.
  const auto repeat = translateInputEvent(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_P, SDLK_p, 1));
  ASSERT_TRUE(repeat.has_value());
  EXPECT_EQ(repeat->kind, InputEventKind::KeyDown);

  const auto up = translateInputEvent(keyEvent(SDL_KEYUP, SDL_SCANCODE_LEFT, SDLK_LEFT));
  ASSERT_TRUE(up.has_value());
  EXPECT_EQ(up->kind, InputEventKind::KeyUp);
  // The arrow has no character, so it is known by its key code alone.
  EXPECT_EQ(up->key.keyCode, 37);
}

// The kind tells just down or up, so right and middle presses differ from left ones by the button
// field.
TEST(InputEvents, MouseButtonsKeepWhichButtonWentDownOrUp) {
  struct Case {
    Uint32 type;
    Uint8 button;
    InputEventKind kind;
    MouseButton expected;
  };
  const Case cases[] = {
      {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, InputEventKind::MouseDown, MouseButton::Left},
      {SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, InputEventKind::MouseUp, MouseButton::Left},
      {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, InputEventKind::MouseDown, MouseButton::Right},
      {SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, InputEventKind::MouseUp, MouseButton::Right},
      {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, InputEventKind::MouseDown, MouseButton::Middle},
      {SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, InputEventKind::MouseUp, MouseButton::Middle},
  };
  for (const Case& c : cases) {
    // Different values for x and y, so that swapped coordinates would be noticed.
    const auto event = translateInputEvent(buttonEvent(c.type, c.button, 12, 34));
    ASSERT_TRUE(event.has_value()) << int(c.button);
    EXPECT_EQ(event->kind, c.kind);
    EXPECT_EQ(event->button, c.expected);
    EXPECT_EQ(event->x, 12);
    EXPECT_EQ(event->y, 34);
  }
  // Side buttons have no stage event.
  EXPECT_FALSE(translateInputEvent(buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 0, 0)));
}

TEST(InputEvents, WheelDeltaIsPositiveAwayFromTheUser) {
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 2;
  wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  auto event = translateInputEvent(wheel);
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(event->kind, InputEventKind::MouseWheel);
  EXPECT_EQ(event->delta, 2);

  // A system set to "natural" scrolling reports flipped values.
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  // The same y of 2 now means the opposite direction, so the translation negates it to -2.
  event = translateInputEvent(wheel);
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(event->delta, -2);

  // Sideways scrolling alone is no wheel event.
  wheel.wheel.y = 0;
  // The event is reused: y is now 0, and the sideways amount must not end up in the delta.
  wheel.wheel.x = 3;
  EXPECT_FALSE(translateInputEvent(wheel));
}

TEST(InputEvents, FocusChangesBecomeActivateAndDeactivate) {
  const auto gained = translateInputEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
  ASSERT_TRUE(gained.has_value());
  EXPECT_EQ(gained->kind, InputEventKind::Activate);

  const auto lost = translateInputEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  ASSERT_TRUE(lost.has_value());
  EXPECT_EQ(lost->kind, InputEventKind::Deactivate);

  // A resize has the same SDL type as a focus change, so the translation has to look at the window
  // code too.
  EXPECT_FALSE(translateInputEvent(windowEvent(SDL_WINDOWEVENT_RESIZED)));
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_FALSE(translateInputEvent(quit));
}

}  // namespace
}  // namespace scene::ui

namespace scene::ui {
namespace {

// The shown state belongs to the class, not to an object, so the test ends with the cursor shown
// again.
TEST(Mouse, SystemCursorShowsAndHides) {
  Mouse::hide();
  EXPECT_FALSE(Mouse::isShown());
  Mouse::show();
  EXPECT_TRUE(Mouse::isShown());
}

}  // namespace
}  // namespace scene::ui
