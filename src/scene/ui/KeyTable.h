// Keyboard codes as the engine sees them.
//
// Every key event carries two numbers: `charCode`, the character the key types
// without Shift (0 for keys that type nothing), and `keyCode`, the key's
// virtual-key number (A = 65, F1 = 112, UP = 38, NUMPADZERO = 96, ...). The
// engine's keyboard corrects a few (charCode, keyCode) pairs that some native
// platforms report wrongly; the pairs produced here are already right and never
// match one of those corrections, which is why printable keys always carry
// their character: a letter with charCode 0 would be mistaken for a function key.
//
// The whole mapping lives in one table (KeyTable.cpp).
#pragma once

#include <SDL2/SDL_keyboard.h>

namespace scene::ui {

struct KeyCodes {
  int charCode = 0;
  int keyCode = 0;
  bool shiftKey = false;
  bool ctrlKey = false;
  bool altKey = false;

  friend bool operator==(const KeyCodes&, const KeyCodes&) = default;
};

// Translates one SDL key (its layout symbol, physical scancode and the modifier
// state at the time of the event). Keypad keys report their keypad code whatever
// the Num Lock state; with Num Lock off the digit and period keys type nothing.
// Keys the table does not know get keyCode 0 (and their character, if any).
KeyCodes translateKey(const SDL_Keysym& key);

}  // namespace scene::ui
