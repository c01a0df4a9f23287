#pragma once
// The engine's keyboard (GxG::keys): one input per named key, with the key
// codes some native platforms report wrongly put right, and three key lists:
// GxG::keys->justPressed.F12() asks whether F12 went down since the previous
// step; pressed.check(code) and any(codes) ask by code.

#include <map>
#include <string_view>
#include <utility>

#include "gx/input/GxKey.h"
#include "gx/input/GxKeyManager.h"

namespace gx::input {

// A key list with one query per key name (A(), ZERO(), F12(), NUMPADMULTIPLY(), ...).
class GxKeyList : public GxBaseKeyList {
 public:
  using GxBaseKeyList::GxBaseKeyList;

#define GX_INPUT_KEY_QUERY(name, code) \
  bool name() const { return check(code); }
  GX_INPUT_KEYS(GX_INPUT_KEY_QUERY)
#undef GX_INPUT_KEY_QUERY

  // The query of a key by its name; an unknown name, and ANY, give false.
  bool byName(std::string_view name) const;
};

class GxKeyboard : public GxKeyManager<GxKeyList> {
 public:
  GxKeyboard();

  // The platform's key code, or its correction for the pair (character code, key code).
  int resolveKeyCode(const scene::events::KeyboardEvent& event) const override;

 private:
  // (character code, key code) to the key code to use.
  std::map<std::pair<int, int>, int> _nativeCorrection;
};

}  // namespace gx::input
