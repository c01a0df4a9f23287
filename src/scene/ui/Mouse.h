// The system mouse cursor over the window.
#pragma once

namespace scene::ui {

class Mouse {
 public:
  // Shows or hides the platform's cursor while it is over the window. Safe to
  // call before a window exists; the state then applies once it does.
  static void show();
  static void hide();
  static bool isShown();
};

}  // namespace scene::ui
