#pragma once
// Settings of the debugging overlay, which this program never creates; only
// precision is read (by the debug-string formatting).

#include "gx/util/GxSignal.h"

namespace gx::system::frontEnds {

struct DebuggerFrontEnd {
  // Decimals kept when floating-point values are formatted for debugging.
  int precision = 3;
  util::GxSignal0 visibilityChanged;
  bool visible = false;
};

}  // namespace gx::system::frontEnds
