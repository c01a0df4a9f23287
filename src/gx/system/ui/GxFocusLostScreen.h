#pragma once
// The overlay shown while the window has lost the focus: the stage dimmed, a
// white play symbol in the middle and a faint engine logo in the top-left
// corner. Hidden when made; the game object shows and hides it and redraws it
// after every resize.

#include "scene/display/Sprite.h"

namespace gx::system::ui {

class GxFocusLostScreen : public scene::display::Sprite {
 public:
  GxFocusLostScreen();
  // Redraws the veil and the play symbol for the stage's present size, placed
  // against the game's offset on the stage so that it starts at the stage's
  // top-left corner.
  virtual void draw();

 private:
  void addLogo();
};

}  // namespace gx::system::ui
