/*
 * Checks how SDL key events are translated into a character code, a virtual key code and three
 * modifier flags. A table of cases goes through keysym() and translateKey(), and both codes are
 * compared exactly. A separate test looks at the Alt, Control and Shift flags, and a last one
 * sweeps the whole scancode range for pairs that must not come out. The tests share no mutable
 * state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "scene/ui/KeyTable.h"

namespace scene::ui {
namespace {

// Value-initialising the struct zeroes the fields that are not set below, so no result depends on
// leftover memory. Scancode and sym are separate arguments because a layout can pair them
// differently, as in the FrenchA case.
SDL_Keysym keysym(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
  SDL_Keysym key{};
  key.scancode = scancode;
  key.sym = sym;
  key.mod = mod;
  return key;
}

// One row of the table. The name becomes part of the generated test's name, so it has to be unique
// and made of letters, digits or underscores. A charCode of 0 means that the key types nothing, a
// keyCode of 0 that it has no code.
struct KeyCase {
  const char* name;
  SDL_Scancode scancode;
  SDL_Keycode sym;
  Uint16 mod;
  int charCode;
  int keyCode;
};

class KeyTranslationTest : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyTranslationTest, GivesCharacterAndVirtualKey) {
  const KeyCase& c = GetParam();
  // The expected codes draw on both inputs. FrenchA has the scancode of Q and the sym 'a' and must
  // give 65, so a Latin letter in the sym outweighs the position; RussianP and FrenchTwo have syms
  // outside ASCII and must give 80 and 50, the codes of their scancodes P and 2.
  const KeyCodes codes = translateKey(keysym(c.scancode, c.sym, c.mod));
  EXPECT_EQ(codes.charCode, c.charCode);
  EXPECT_EQ(codes.keyCode, c.keyCode);
}

constexpr Uint16 kNum = KMOD_NUM;
constexpr Uint16 kShift = KMOD_LSHIFT;

// Character and key codes overlap in value: P must give (112, 80) and F1 (0, 112), so mixing up
// the two fields would turn one key into the other. The lambda at the end names the tests after
// their case, such as FrenchTwo, instead of by index.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTranslationTest,
    testing::Values(
        // Letters carry their lower-case character, also with Shift, so that
        // P to Z are never taken for function keys.
        KeyCase{"A", SDL_SCANCODE_A, SDLK_a, 0, 97, 65}, KeyCase{"ShiftA", SDL_SCANCODE_A, SDLK_a, kShift, 97, 65},
        KeyCase{"P", SDL_SCANCODE_P, SDLK_p, 0, 112, 80}, KeyCase{"X", SDL_SCANCODE_X, SDLK_x, 0, 120, 88},
        KeyCase{"Z", SDL_SCANCODE_Z, SDLK_z, kShift, 122, 90},
        // Digits of the main block, Shift or not.
        KeyCase{"Zero", SDL_SCANCODE_0, SDLK_0, 0, 48, 48}, KeyCase{"One", SDL_SCANCODE_1, SDLK_1, kShift, 49, 49},
        KeyCase{"Nine", SDL_SCANCODE_9, SDLK_9, 0, 57, 57},
        // Function keys.
        KeyCase{"F1", SDL_SCANCODE_F1, SDLK_F1, 0, 0, 112}, KeyCase{"F11", SDL_SCANCODE_F11, SDLK_F11, 0, 0, 122},
        KeyCase{"F12", SDL_SCANCODE_F12, SDLK_F12, 0, 0, 123},
        // Arrows and navigation.
        KeyCase{"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, 0, 0, 37}, KeyCase{"Up", SDL_SCANCODE_UP, SDLK_UP, 0, 0, 38},
        KeyCase{"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0, 0, 39},
        KeyCase{"Down", SDL_SCANCODE_DOWN, SDLK_DOWN, 0, 0, 40},
        KeyCase{"Insert", SDL_SCANCODE_INSERT, SDLK_INSERT, 0, 0, 45},
        KeyCase{"Delete", SDL_SCANCODE_DELETE, SDLK_DELETE, 0, 127, 46},
        KeyCase{"PageUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 0, 0, 33},
        KeyCase{"PrintScreen", SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, 0, 0, 301},
        KeyCase{"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, 0, 13, 13},
        KeyCase{"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, 27, 27},
        KeyCase{"Space", SDL_SCANCODE_SPACE, SDLK_SPACE, 0, 32, 32},
        KeyCase{"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0, 8, 8},
        // Punctuation.
        KeyCase{"Equals", SDL_SCANCODE_EQUALS, SDLK_EQUALS, 0, 61, 187},
        KeyCase{"Minus", SDL_SCANCODE_MINUS, SDLK_MINUS, 0, 45, 189},
        KeyCase{"Slash", SDL_SCANCODE_SLASH, SDLK_SLASH, 0, 47, 191},
        KeyCase{"Quote", SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, 0, 39, 222},
        // Keypad: the same key codes whatever the Num Lock state; without Num
        // Lock the digits and the period type nothing.
        KeyCase{"Numpad0NumLock", SDL_SCANCODE_KP_0, SDLK_KP_0, kNum, 48, 96},
        KeyCase{"Numpad0", SDL_SCANCODE_KP_0, SDLK_KP_0, 0, 0, 96},
        KeyCase{"Numpad5NumLock", SDL_SCANCODE_KP_5, SDLK_KP_5, kNum, 53, 101},
        KeyCase{"Numpad9NumLock", SDL_SCANCODE_KP_9, SDLK_KP_9, kNum, 57, 105},
        KeyCase{"Numpad9", SDL_SCANCODE_KP_9, SDLK_KP_9, 0, 0, 105},
        KeyCase{"Numpad8AsUpArrow", SDL_SCANCODE_KP_8, SDLK_UP, 0, 0, 104},
        KeyCase{"NumpadPeriodNumLock", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, kNum, 46, 110},
        KeyCase{"NumpadPeriodAsDelete", SDL_SCANCODE_KP_PERIOD, SDLK_DELETE, 0, 0, 110},
        KeyCase{"NumpadMultiply", SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, 0, 42, 106},
        KeyCase{"NumpadPlus", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, kNum, 43, 107},
        KeyCase{"NumpadMinus", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, 0, 45, 109},
        KeyCase{"NumpadDivideIsSlash", SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, 0, 47, 191},
        KeyCase{"NumpadEnter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0, 13, 13},
        // Modifiers: left and right give one code.
        KeyCase{"LeftShift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, kShift, 0, 16},
        KeyCase{"RightShift", SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, KMOD_RSHIFT, 0, 16},
        KeyCase{"LeftControl", SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL, 0, 17},
        KeyCase{"RightControl", SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL, 0, 17},
        KeyCase{"LeftAlt", SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT, 0, 18},
        KeyCase{"RightAlt", SDL_SCANCODE_RALT, SDLK_RALT, KMOD_RALT, 0, 18},
        // Other layouts: the physical key decides the code, the layout the character.
        KeyCase{"FrenchTwo", SDL_SCANCODE_2, 0xE9, 0, 0xE9, 50},
        KeyCase{"RussianP", SDL_SCANCODE_P, 0x437, 0, 0x437, 80}, KeyCase{"FrenchA", SDL_SCANCODE_Q, SDLK_a, 0, 97, 65},
        // A key without a code.
        KeyCase{"Mute", SDL_SCANCODE_MUTE, SDLK_MUTE, 0, 0, 0}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST(KeyTranslation, ReportsModifierState) {
  const KeyCodes plain = translateKey(keysym(SDL_SCANCODE_F12, SDLK_F12));
  EXPECT_FALSE(plain.altKey || plain.ctrlKey || plain.shiftKey);

  const KeyCodes altF12 = translateKey(keysym(SDL_SCANCODE_F12, SDLK_F12, KMOD_RALT));
  EXPECT_TRUE(altF12.altKey);
  EXPECT_FALSE(altF12.ctrlKey || altF12.shiftKey);

  // One modifier from each side of the keyboard, so a check for a single side's bit would miss one
  // of them.
  const KeyCodes ctrlShiftA = translateKey(keysym(SDL_SCANCODE_A, SDLK_a, KMOD_RCTRL | KMOD_LSHIFT));
  EXPECT_TRUE(ctrlShiftA.ctrlKey && ctrlShiftA.shiftKey);
  EXPECT_FALSE(ctrlShiftA.altKey);
}

// The engine's keyboard rewrites a few (charCode, keyCode) pairs that other
// platforms report for the wrong key. No key of this platform may produce one of
// those pairs, or it would be taken for another key.
TEST(KeyTranslation, NoKeyProducesAPairTheEngineRewrites) {
  // Written as charCode_keyCode, the form built in the loop. A P that lost its character would
  // give 0_80 and be caught; with its character it gives 112_80, which is not listed.
  const std::set<std::string> rewritten = {
      "0_64",   "0_65",  "0_67",   "0_69",  "0_73",   "0_266", "123_222", "125_187", "126_233",
      "0_80",   "0_81",  "0_82",   "0_83",  "0_84",   "0_85",  "0_86",    "0_87",    "0_88",
      "0_89",   "0_90",  "48_224", "49_38", "50_233", "51_34", "52_222",  "53_40",   "54_189",
      "55_232", "56_95", "57_231", "48_64", "49_65",  "50_66", "51_67",   "52_68",   "53_69",
      "54_70",  "55_71", "56_72",  "57_73", "43_75",  "45_77", "47_79",   "46_78",   "42_74"};
  for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
    for (Uint16 mod : {Uint16(KMOD_NONE), Uint16(KMOD_NUM), Uint16(KMOD_SHIFT)}) {
      // Sets the scancode mask bit, which gives the real sym for function keys, arrows and the
      // keypad. For a letter it does not: SDL_SCANCODE_A is 4 and becomes 0x40000004 rather than
      // SDLK_a, so the sweep also covers keys whose sym holds no character.
      const SDL_Keycode sym = SDL_SCANCODE_TO_KEYCODE(scancode);
      const KeyCodes codes = translateKey(keysym(static_cast<SDL_Scancode>(scancode), sym, mod));
      const std::string pair = std::to_string(codes.charCode) + "_" + std::to_string(codes.keyCode);
      EXPECT_EQ(rewritten.count(pair), 0u) << "scancode " << scancode << " gives " << pair;
    }
  }
}

}  // namespace
}  // namespace scene::ui
