#pragma once

#include <memory>

#include "scene/display/Sprite.h"
#include "scene/display/Stage.h"

namespace scene {

// Process-wide access to the kit: the clock and the root clip of the application's stage.
class Lib {
 public:
  // Milliseconds since the program started.
  static int getTimer();
  // The root clip: the first child of the application's stage; null before attach().
  static std::shared_ptr<display::MovieClip> get_current();
  // Makes a new root clip, adds it to the stage as its first child and makes it current. The stage
  // is kept alive by the kit until detach().
  static std::shared_ptr<display::MovieClip> attach(const std::shared_ptr<display::Stage>& stage);
  static void detach();
  static std::shared_ptr<display::Stage> get_stage();
};

}  // namespace scene
