/*
 * Gives alignment values their text; the unsigned cast makes a negative value a large index, which
 * yields an empty name.
 */
#include "gx/util/GxHorizontalAlign.h"

namespace gx::util {

const char* name(GxHorizontalAlign v) {
  static const char* const names[] = {"LEFT", "CENTER", "RIGHT"};
  const auto i = static_cast<unsigned>(v);
  return i < sizeof(names) / sizeof(names[0]) ? names[i] : "";
}

std::string toString(GxHorizontalAlign v) { return std::string("GxHorizontalAlign.") + name(v); }

}  // namespace gx::util
