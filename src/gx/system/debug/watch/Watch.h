#pragma once
// The debugger's watch window: a plain debugger window under its own name.

#include "gx/system/debug/Window.h"

namespace gx::system::debug::watch {

class Watch : public Window {
 public:
  using Window::Window;
};

}  // namespace gx::system::debug::watch
