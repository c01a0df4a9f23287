// Interned names of the expression language.
//
// Every identifier, field name and operator text that the parser reads is
// interned once (as a value::Name, the same names host objects answer to), so
// the interpreter compares and looks up names by address instead of hashing
// texts on every evaluation.
#pragma once

#include <cstdint>

#include "value/Name.h"

namespace minscript {

using Symbol = value::Name;

// Variables the interpreter keeps in fixed slots instead of its map: the
// parser marks every identifier naming one of them with its slot.
enum FixedSlot : int8_t { kNoSlot = -1, kNull, kTrue, kFalse, kTrace, kThis, kMath, kShot, kFixedSlotCount };

// The slot of a name, kNoSlot for every other name.
FixedSlot fixedSlot(Symbol name);
Symbol fixedName(FixedSlot slot);

}  // namespace minscript
