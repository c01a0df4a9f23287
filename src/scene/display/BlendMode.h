#pragma once

namespace scene::display {

// How a display object is laid over what is below it. The numbers are the kit's blend-mode numbers.
enum class BlendMode : int {
  NORMAL = 10,
  OVERLAY = 11,
  SCREEN = 12,
};

}  // namespace scene::display
