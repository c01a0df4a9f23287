#pragma once
// The root container of the engine's debugging overlay. Whatever lies inside
// one belongs to the debugger: the interaction window ignores presses there.

#include "scene/display/Sprite.h"

namespace gx::system::debug {

class GxDebugger : public scene::display::Sprite {};

}  // namespace gx::system::debug
