#pragma once

#include <string>

namespace gx::util {

// Horizontal placement of the game view.
enum class GxHorizontalAlign { LEFT, CENTER, RIGHT };

// The value's name, and its text form "GxHorizontalAlign.<name>".
const char* name(GxHorizontalAlign v);
std::string toString(GxHorizontalAlign v);

}  // namespace gx::util
