#pragma once

#include <string>

namespace gx::util {

// Vertical placement of the game view.
enum class GxVerticalAlign { TOP, CENTER, BOTTOM };

// The value's name, and its text form "GxVerticalAlign.<name>".
const char* name(GxVerticalAlign v);
std::string toString(GxVerticalAlign v);

}  // namespace gx::util
