#pragma once

#include <string>

namespace gx::util {

// Along which axes something applies (a camera's shake).
enum class GxAxes { X, Y, XY };

// The value's name, and its text form "GxAxes.<name>".
const char* name(GxAxes v);
std::string toString(GxAxes v);

}  // namespace gx::util
