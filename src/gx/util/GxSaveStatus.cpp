/*
 * Turns a save status into text through a table that must follow the enumerator order; a value
 * outside it gives an empty name.
 */
#include "gx/util/GxSaveStatus.h"

namespace gx::util {

const char* name(GxSaveStatus v) {
  static const char* const names[] = {"SUCCESS", "PENDING", "ERROR"};
  const auto i = static_cast<unsigned>(v);
  return i < sizeof(names) / sizeof(names[0]) ? names[i] : "";
}

std::string toString(GxSaveStatus v) { return std::string("GxSaveStatus.") + name(v); }

}  // namespace gx::util
