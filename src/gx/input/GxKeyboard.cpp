/*
 * Registers an input for the named key codes and maps certain pairs of character code and key code
 * to a different key code. The constructor fills both the inherited set of keys and the correction
 * table, which is only read afterwards. A query by name becomes a query by code, so both give the
 * same answer.
 */
#include "gx/input/GxKeyboard.h"

#include "scene/events/KeyboardEvent.h"

namespace gx::input {

bool GxKeyList::byName(std::string_view name) const {
  int code = 0;
  // An unknown name ends the expression here, so check never runs on the initial 0.
  return GxKey::fromString(name, code) && check(code);
}

GxKeyboard::GxKeyboard() {
  for (const auto& [name, code] : GxKey::fromStringMap())
    if (code != GxKey::ANY && code != -1) addKey(code);
  // The key code alone is ambiguous: 233 becomes GRAVEACCENT with character 126 but TWO with
  // character 50, so both numbers form the lookup key.
  _nativeCorrection = {
      {{0, 64}, GxKey::INSERT},
      {{0, 65}, GxKey::END},
      {{0, 67}, GxKey::PAGEDOWN},
      {{0, 69}, -1},
      {{0, 73}, GxKey::PAGEUP},
      {{0, 266}, GxKey::DELETE},
      {{123, 222}, GxKey::LBRACKET},
      {{125, 187}, GxKey::RBRACKET},
      {{126, 233}, GxKey::GRAVEACCENT},
      {{0, 80}, GxKey::F1},
      {{0, 81}, GxKey::F2},
      {{0, 82}, GxKey::F3},
      {{0, 83}, GxKey::F4},
      {{0, 84}, GxKey::F5},
      {{0, 85}, GxKey::F6},
      {{0, 86}, GxKey::F7},
      {{0, 87}, GxKey::F8},
      {{0, 88}, GxKey::F9},
      {{0, 89}, GxKey::F10},
      {{0, 90}, GxKey::F11},
      {{48, 224}, GxKey::ZERO},
      {{49, 38}, GxKey::ONE},
      {{50, 233}, GxKey::TWO},
      {{51, 34}, GxKey::THREE},
      {{52, 222}, GxKey::FOUR},
      {{53, 40}, GxKey::FIVE},
      {{54, 189}, GxKey::SIX},
      {{55, 232}, GxKey::SEVEN},
      {{56, 95}, GxKey::EIGHT},
      {{57, 231}, GxKey::NINE},
      {{48, 64}, GxKey::NUMPADZERO},
      {{49, 65}, GxKey::NUMPADONE},
      {{50, 66}, GxKey::NUMPADTWO},
      {{51, 67}, GxKey::NUMPADTHREE},
      {{52, 68}, GxKey::NUMPADFOUR},
      {{53, 69}, GxKey::NUMPADFIVE},
      {{54, 70}, GxKey::NUMPADSIX},
      {{55, 71}, GxKey::NUMPADSEVEN},
      {{56, 72}, GxKey::NUMPADEIGHT},
      {{57, 73}, GxKey::NUMPADNINE},
      {{43, 75}, GxKey::NUMPADPLUS},
      {{45, 77}, GxKey::NUMPADMINUS},
      {{47, 79}, GxKey::SLASH},
      {{46, 78}, GxKey::NUMPADPERIOD},
      {{42, 74}, GxKey::NUMPADMULTIPLY},
  };
}

int GxKeyboard::resolveKeyCode(const scene::events::KeyboardEvent& event) const {
  // Both numbers must match: (48, 64) gives NUMPADZERO, while (5, 64) has no entry and stays 64.
  auto it = _nativeCorrection.find({event.charCode, event.keyCode});
  return it != _nativeCorrection.end() ? it->second : event.keyCode;
}

}  // namespace gx::input
