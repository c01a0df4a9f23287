#pragma once

#include <memory>

#include "scene/display/Graphics.h"
#include "scene/display/Sprite.h"

namespace gx::util {

// A shared display container and its vector-drawing surface, for drawing marks
// (the debugger's interaction tools).
class GxSpriteUtil {
 public:
  static const std::shared_ptr<scene::display::Sprite>& flashGfxSprite();
  static scene::display::Graphics& flashGfx() { return flashGfxSprite()->graphics(); }
};

}  // namespace gx::util
