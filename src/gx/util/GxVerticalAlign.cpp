/*
 * Looks up the name of an alignment in a table that must follow the enumerator order; a value
 * outside it gives an empty name.
 */
#include "gx/util/GxVerticalAlign.h"

namespace gx::util {

const char* name(GxVerticalAlign v) {
  static const char* const names[] = {"TOP", "CENTER", "BOTTOM"};
  const auto i = static_cast<unsigned>(v);
  return i < sizeof(names) / sizeof(names[0]) ? names[i] : "";
}

std::string toString(GxVerticalAlign v) { return std::string("GxVerticalAlign.") + name(v); }

}  // namespace gx::util
