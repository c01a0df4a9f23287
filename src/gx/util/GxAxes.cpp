/*
 * Gives axes values their text; a value outside the table has an empty name, leaving "GxAxes."
 * alone.
 */
#include "gx/util/GxAxes.h"

namespace gx::util {

const char* name(GxAxes v) {
  static const char* const names[] = {"X", "Y", "XY"};
  const auto i = static_cast<unsigned>(v);
  return i < sizeof(names) / sizeof(names[0]) ? names[i] : "";
}

std::string toString(GxAxes v) { return std::string("GxAxes.") + name(v); }

}  // namespace gx::util
