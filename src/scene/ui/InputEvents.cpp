/*
 * Translates one SDL event at a time into an InputEvent, holding no state between calls. Key
 * events go on to `translateKey`; mouse and focus events are filled in here, and an empty result
 * means there is nothing to dispatch. Fields that a kind does not use keep their defaults.
 */
#include "scene/ui/InputEvents.h"

namespace scene::ui {
namespace {

// SDL's side buttons map to None, which the caller takes as a sign to drop the event.
MouseButton buttonOf(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return MouseButton::Left;
    case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
    case SDL_BUTTON_RIGHT: return MouseButton::Right;
    default: return MouseButton::None;
  }
}

}  // namespace

std::optional<InputEvent> translateInputEvent(const SDL_Event& event) {
  InputEvent out;
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      out.kind = event.type == SDL_KEYDOWN ? InputEventKind::KeyDown : InputEventKind::KeyUp;
      out.key = translateKey(event.key.keysym);
      return out;

    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      out.button = buttonOf(event.button.button);
      if (out.button == MouseButton::None) return std::nullopt;  // extra buttons
      out.kind = down ? InputEventKind::MouseDown : InputEventKind::MouseUp;
      out.x = event.button.x;
      out.y = event.button.y;
      return out;
    }

    case SDL_MOUSEMOTION:
      out.kind = InputEventKind::MouseMove;
      out.x = event.motion.x;
      out.y = event.motion.y;
      return out;

    case SDL_MOUSEWHEEL: {
      int delta = event.wheel.y;
      // With flipped scrolling SDL reports the opposite sign, so a y of -1 becomes 1 and positive
      // still means away from the user.
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
      if (delta == 0) return std::nullopt;  // horizontal scrolling only
      out.kind = InputEventKind::MouseWheel;
      out.delta = delta;
      out.x = event.wheel.mouseX;
      out.y = event.wheel.mouseY;
      return out;
    }

    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        out.kind = InputEventKind::Activate;
        return out;
      }
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        out.kind = InputEventKind::Deactivate;
        return out;
      }
      // Other window events, such as moves and resizes, give nothing.
      return std::nullopt;

    default: return std::nullopt;
  }
}

}  // namespace scene::ui
