#pragma once
// The debugger's tracker window: a watch window under its own name.

#include "gx/system/debug/watch/Watch.h"

namespace gx::system::debug::watch {

class Tracker : public Watch {
 public:
  using Watch::Watch;
};

}  // namespace gx::system::debug::watch
