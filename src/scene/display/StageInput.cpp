/*
 * Routes each translated platform event, by its kind, to the stage method that dispatches it.
 */
#include "scene/display/Stage.h"
#include "scene/ui/InputEvents.h"

namespace scene::display {

void Stage::dispatchInput(const ui::InputEvent& e) {
  // Gives the button numbers mouseButton() expects; a button that is neither middle nor right
  // counts as 0, the left one.
  auto buttonIndex = [](ui::MouseButton b) {
    return b == ui::MouseButton::Middle ? 1 : b == ui::MouseButton::Right ? 2 : 0;
  };
  switch (e.kind) {
    case ui::InputEventKind::KeyDown:
    // Both kinds share a branch, and the comparison recovers the direction.
    case ui::InputEventKind::KeyUp: dispatchKey(e.kind == ui::InputEventKind::KeyDown, e.key); break;
    case ui::InputEventKind::MouseDown:
    case ui::InputEventKind::MouseUp:
      mouseButton(e.x, e.y, buttonIndex(e.button), e.kind == ui::InputEventKind::MouseDown);
      break;
    case ui::InputEventKind::MouseMove: mouseMove(e.x, e.y); break;
    case ui::InputEventKind::MouseWheel: mouseWheel(e.x, e.y, e.delta); break;
    case ui::InputEventKind::Activate: setActive(true); break;
    case ui::InputEventKind::Deactivate: setActive(false); break;
  }
}

}  // namespace scene::display
