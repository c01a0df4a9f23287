/*
 * Maps an SDL key press or release to a virtual-key number, a character code and the modifier
 * flags. One constant table serves two searches, by physical key and by layout symbol, and
 * `translateKey` decides which comes first. Keypad keys go by physical key; the rest go by symbol
 * and fall back to the physical key. The character is the unshifted one, so Shift+A gives 'a' with
 * shiftKey set.
 */
#include "scene/ui/KeyTable.h"

namespace scene::ui {
namespace {

// Separate bits, so that an entry can carry both: the keypad digits and the period do, while the
// keypad operators and Enter have only kKeypad.
enum KeyFlags : unsigned {
  kNone = 0,
  kKeypad = 1,       // found by scancode, whatever symbol the layout gives
  kNumLockChar = 2,  // types its character only while Num Lock is on
};

// One row of the table, filled by position, so the field order must match the rows. A charCode of
// 0 means that the key types no character. keyCode need not be unique: left and right Shift share
// 16, and the main and keypad slash share 191.
struct KeyEntry {
  SDL_Scancode scancode;
  SDL_Keycode sym;
  int keyCode;
  int charCode;
  unsigned flags;
};

// The one table of keys: physical key, layout symbol, virtual-key number and
// unshifted character.
constexpr KeyEntry kKeys[] = {
    // Letters: the code of the upper-case letter, the lower-case character.
    {SDL_SCANCODE_A, SDLK_a, 65, 'a', kNone},
    {SDL_SCANCODE_B, SDLK_b, 66, 'b', kNone},
    {SDL_SCANCODE_C, SDLK_c, 67, 'c', kNone},
    {SDL_SCANCODE_D, SDLK_d, 68, 'd', kNone},
    {SDL_SCANCODE_E, SDLK_e, 69, 'e', kNone},
    {SDL_SCANCODE_F, SDLK_f, 70, 'f', kNone},
    {SDL_SCANCODE_G, SDLK_g, 71, 'g', kNone},
    {SDL_SCANCODE_H, SDLK_h, 72, 'h', kNone},
    {SDL_SCANCODE_I, SDLK_i, 73, 'i', kNone},
    {SDL_SCANCODE_J, SDLK_j, 74, 'j', kNone},
    {SDL_SCANCODE_K, SDLK_k, 75, 'k', kNone},
    {SDL_SCANCODE_L, SDLK_l, 76, 'l', kNone},
    {SDL_SCANCODE_M, SDLK_m, 77, 'm', kNone},
    {SDL_SCANCODE_N, SDLK_n, 78, 'n', kNone},
    {SDL_SCANCODE_O, SDLK_o, 79, 'o', kNone},
    {SDL_SCANCODE_P, SDLK_p, 80, 'p', kNone},
    {SDL_SCANCODE_Q, SDLK_q, 81, 'q', kNone},
    {SDL_SCANCODE_R, SDLK_r, 82, 'r', kNone},
    {SDL_SCANCODE_S, SDLK_s, 83, 's', kNone},
    {SDL_SCANCODE_T, SDLK_t, 84, 't', kNone},
    {SDL_SCANCODE_U, SDLK_u, 85, 'u', kNone},
    {SDL_SCANCODE_V, SDLK_v, 86, 'v', kNone},
    {SDL_SCANCODE_W, SDLK_w, 87, 'w', kNone},
    {SDL_SCANCODE_X, SDLK_x, 88, 'x', kNone},
    {SDL_SCANCODE_Y, SDLK_y, 89, 'y', kNone},
    {SDL_SCANCODE_Z, SDLK_z, 90, 'z', kNone},

    // Digits of the main block.
    {SDL_SCANCODE_0, SDLK_0, 48, '0', kNone},
    {SDL_SCANCODE_1, SDLK_1, 49, '1', kNone},
    {SDL_SCANCODE_2, SDLK_2, 50, '2', kNone},
    {SDL_SCANCODE_3, SDLK_3, 51, '3', kNone},
    {SDL_SCANCODE_4, SDLK_4, 52, '4', kNone},
    {SDL_SCANCODE_5, SDLK_5, 53, '5', kNone},
    {SDL_SCANCODE_6, SDLK_6, 54, '6', kNone},
    {SDL_SCANCODE_7, SDLK_7, 55, '7', kNone},
    {SDL_SCANCODE_8, SDLK_8, 56, '8', kNone},
    {SDL_SCANCODE_9, SDLK_9, 57, '9', kNone},

    // Function keys.
    {SDL_SCANCODE_F1, SDLK_F1, 112, 0, kNone},
    {SDL_SCANCODE_F2, SDLK_F2, 113, 0, kNone},
    {SDL_SCANCODE_F3, SDLK_F3, 114, 0, kNone},
    {SDL_SCANCODE_F4, SDLK_F4, 115, 0, kNone},
    {SDL_SCANCODE_F5, SDLK_F5, 116, 0, kNone},
    {SDL_SCANCODE_F6, SDLK_F6, 117, 0, kNone},
    {SDL_SCANCODE_F7, SDLK_F7, 118, 0, kNone},
    {SDL_SCANCODE_F8, SDLK_F8, 119, 0, kNone},
    {SDL_SCANCODE_F9, SDLK_F9, 120, 0, kNone},
    {SDL_SCANCODE_F10, SDLK_F10, 121, 0, kNone},
    {SDL_SCANCODE_F11, SDLK_F11, 122, 0, kNone},
    {SDL_SCANCODE_F12, SDLK_F12, 123, 0, kNone},
    {SDL_SCANCODE_F13, SDLK_F13, 124, 0, kNone},
    {SDL_SCANCODE_F14, SDLK_F14, 125, 0, kNone},
    {SDL_SCANCODE_F15, SDLK_F15, 126, 0, kNone},

    // Editing and navigation.
    {SDL_SCANCODE_RETURN, SDLK_RETURN, 13, 13, kNone},
    {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 27, 27, kNone},
    {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 8, 8, kNone},
    {SDL_SCANCODE_TAB, SDLK_TAB, 9, 9, kNone},
    {SDL_SCANCODE_SPACE, SDLK_SPACE, 32, ' ', kNone},
    {SDL_SCANCODE_INSERT, SDLK_INSERT, 45, 0, kNone},
    {SDL_SCANCODE_DELETE, SDLK_DELETE, 46, 127, kNone},
    {SDL_SCANCODE_HOME, SDLK_HOME, 36, 0, kNone},
    {SDL_SCANCODE_END, SDLK_END, 35, 0, kNone},
    {SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 33, 0, kNone},
    {SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, 34, 0, kNone},
    {SDL_SCANCODE_LEFT, SDLK_LEFT, 37, 0, kNone},
    {SDL_SCANCODE_UP, SDLK_UP, 38, 0, kNone},
    {SDL_SCANCODE_RIGHT, SDLK_RIGHT, 39, 0, kNone},
    {SDL_SCANCODE_DOWN, SDLK_DOWN, 40, 0, kNone},
    {SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, 301, 0, kNone},
    {SDL_SCANCODE_PAUSE, SDLK_PAUSE, 19, 0, kNone},
    {SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, 20, 0, kNone},
    {SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, 144, 0, kNone},
    {SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK, 145, 0, kNone},

    // Modifiers: left and right share one code.
    {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 16, 0, kNone},
    {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, 16, 0, kNone},
    {SDL_SCANCODE_LCTRL, SDLK_LCTRL, 17, 0, kNone},
    {SDL_SCANCODE_RCTRL, SDLK_RCTRL, 17, 0, kNone},
    {SDL_SCANCODE_LALT, SDLK_LALT, 18, 0, kNone},
    {SDL_SCANCODE_RALT, SDLK_RALT, 18, 0, kNone},
    {SDL_SCANCODE_LGUI, SDLK_LGUI, 91, 0, kNone},
    {SDL_SCANCODE_RGUI, SDLK_RGUI, 92, 0, kNone},
    {SDL_SCANCODE_APPLICATION, SDLK_APPLICATION, 93, 0, kNone},

    // Punctuation of a US layout; other layouts fall back to the scancode.
    {SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, 186, ';', kNone},
    {SDL_SCANCODE_EQUALS, SDLK_EQUALS, 187, '=', kNone},
    {SDL_SCANCODE_COMMA, SDLK_COMMA, 188, ',', kNone},
    {SDL_SCANCODE_MINUS, SDLK_MINUS, 189, '-', kNone},
    {SDL_SCANCODE_PERIOD, SDLK_PERIOD, 190, '.', kNone},
    {SDL_SCANCODE_SLASH, SDLK_SLASH, 191, '/', kNone},
    {SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, 192, '`', kNone},
    {SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, 219, '[', kNone},
    {SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH, 220, '\\', kNone},
    {SDL_SCANCODE_RIGHTBRACKET, SDLK_RIGHTBRACKET, 221, ']', kNone},
    {SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, 222, '\'', kNone},
    {SDL_SCANCODE_NONUSBACKSLASH, SDLK_LESS, 226, '<', kNone},

    // Keypad.
    {SDL_SCANCODE_KP_0, SDLK_KP_0, 96, '0', kKeypad | kNumLockChar},
    {SDL_SCANCODE_KP_1, SDLK_KP_1, 97, '1', kKeypad | kNumLockChar},
    {SDL_SCANCODE_KP_2, SDLK_KP_2, 98, '2', kKeypad | kNumLockChar},
    {SDL_SCANCODE_KP_3, SDLK_KP_3, 99, '3', kKeypad | kNumLockChar},
    {SDL_SCANCODE_KP_4, SDLK_KP_4, 100, '4', kKeypad | kNumLockChar},
    {SDL_SCANCODE_KP_5, SDLK_KP_5, 101, '5', kKeypad | kNumLockChar},
    {SDL_SCANCODE_KP_6, SDLK_KP_6, 102, '6', kKeypad | kNumLockChar},
    {SDL_SCANCODE_KP_7, SDLK_KP_7, 103, '7', kKeypad | kNumLockChar},
    {SDL_SCANCODE_KP_8, SDLK_KP_8, 104, '8', kKeypad | kNumLockChar},
    {SDL_SCANCODE_KP_9, SDLK_KP_9, 105, '9', kKeypad | kNumLockChar},
    {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, 110, '.', kKeypad | kNumLockChar},
    {SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, 106, '*', kKeypad},
    {SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, 107, '+', kKeypad},
    {SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, 109, '-', kKeypad},
    // The engine has no keypad divide key; it takes it for SLASH.
    {SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, 191, '/', kKeypad},
    {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 13, 13, kKeypad},
};

// Relies on SDL numbering these keys in one unbroken run, from divide through the operators, Enter
// and the digits to the period. The table has a row for each key in that run. Keypad keys that SDL
// numbers elsewhere, such as KP_EQUALS, take the ordinary path in `translateKey`.
bool isKeypadScancode(SDL_Scancode scancode) {
  return scancode >= SDL_SCANCODE_KP_DIVIDE && scancode <= SDL_SCANCODE_KP_PERIOD;
}

// The character an SDL symbol stands for, or 0 for symbols of keys without one.
int characterOf(SDL_Keycode sym) {
  // SDL sets the mask bit in symbols made from a scancode, such as those of the arrow and function
  // keys, and otherwise uses the character's own code. Codes below 32 and 127 are control
  // characters, so they give 0 too; a key labelled ö has symbol 246 and gives 246.
  if ((sym & SDLK_SCANCODE_MASK) != 0 || sym < 32 || sym == 127) return 0;
  return static_cast<int>(sym);
}

// The table lists each scancode once, so the order of its rows does not affect the result. Null
// means that the key has no row, and callers have to test for it.
const KeyEntry* findByScancode(SDL_Scancode scancode) {
  for (const KeyEntry& entry : kKeys) {
    if (entry.scancode == scancode) return &entry;
  }
  return nullptr;
}

// Skips the keypad rows, which are meant to be found by physical key only. Null is common here: a
// symbol that is not on a US layout usually has no row, and the caller then tries the scancode.
const KeyEntry* findBySymbol(SDL_Keycode sym) {
  for (const KeyEntry& entry : kKeys) {
    if (entry.sym == sym && (entry.flags & kKeypad) == 0) return &entry;
  }
  return nullptr;
}

}  // namespace

// Tries three sources in turn: the keypad row, the row of the layout's symbol, then the row of the
// physical key. The first match sets the key number and returns. The modifier flags are filled in
// before any of these, so they are valid on every return path, even for a key the table does not
// know.
KeyCodes translateKey(const SDL_Keysym& key) {
  KeyCodes codes;
  // Each of these masks covers the left and the right key, so either one sets the flag.
  codes.shiftKey = (key.mod & KMOD_SHIFT) != 0;
  codes.ctrlKey = (key.mod & KMOD_CTRL) != 0;
  codes.altKey = (key.mod & KMOD_ALT) != 0;

  // The keypad has to come first, as its result depends on Num Lock, which the later steps do not
  // look at.
  if (isKeypadScancode(key.scancode)) {
    if (const KeyEntry* entry = findByScancode(key.scancode)) {
      codes.keyCode = entry->keyCode;
      // Num Lock changes only the character, never the key number. Keypad 7 gives keyCode 103
      // either way, with '7' when Num Lock is on and 0 when it is off. Keypad plus lacks the flag
      // and gives '+' in both cases.
      const bool typesCharacter = (entry->flags & kNumLockChar) == 0 || (key.mod & KMOD_NUM) != 0;
      codes.charCode = typesCharacter ? entry->charCode : 0;
      return codes;
    }
  }
  // The layout's symbol first, so that letters follow the user's layout; then
  // the physical key, for layouts whose symbols the table does not list.
  if (const KeyEntry* entry = findBySymbol(key.sym)) {
    // On a French layout the key in the US Q position has the symbol SDLK_a, so it gives 65 and
    // 'a' although its scancode is SDL_SCANCODE_Q.
    codes.keyCode = entry->keyCode;
    codes.charCode = entry->charCode;
    return codes;
  }
  const int character = characterOf(key.sym);
  if (const KeyEntry* entry = findByScancode(key.scancode)) {
    codes.keyCode = entry->keyCode;
    // The number comes from the key's position, the character from the layout. On a German layout
    // the ö key sits at SDL_SCANCODE_SEMICOLON, which gives keyCode 186 with character 246. The
    // row's own character serves only when the symbol stands for none.
    codes.charCode = character != 0 ? character : entry->charCode;
    return codes;
  }
  // No row matched by symbol or by position, so keyCode keeps its default; a character may still
  // be reported if the symbol stands for one.
  codes.charCode = character;
  return codes;
}

}  // namespace scene::ui
