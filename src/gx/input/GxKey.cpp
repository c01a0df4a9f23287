/*
 * Expands the key list macro into a table of names and codes, built on the first call and kept,
 * and finds a name in it by linear scan.
 */
#include "gx/input/GxKey.h"

namespace gx::input {

const std::vector<std::pair<std::string_view, int>>& GxKey::fromStringMap() {
  static const std::vector<std::pair<std::string_view, int>> map = {{"ANY", ANY},
#define GX_INPUT_KEY_ENTRY(name, code) {#name, code},
                                                                    GX_INPUT_KEYS(GX_INPUT_KEY_ENTRY)
#undef GX_INPUT_KEY_ENTRY
  };
  return map;
}

bool GxKey::fromString(std::string_view name, int& code) {
  for (const auto& [keyName, keyCode] : fromStringMap()) {
    if (keyName == name) {
      code = keyCode;
      return true;
    }
  }
  // An unknown name leaves code as it was.
  return false;
}

}  // namespace gx::input
