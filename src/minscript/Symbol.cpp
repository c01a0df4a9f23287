/*
 * Maps the interpreter's fixed variable names to slot numbers and back through one table, built on
 * first use. A name's position is its slot, so the table must follow the order of FixedSlot.
 */
#include "minscript/Symbol.h"

namespace minscript {

namespace {

const Symbol* fixedNames() {
  static const Symbol names[kFixedSlotCount] = {
      Symbol::intern("null"), Symbol::intern("true"), Symbol::intern("false"), Symbol::intern("trace"),
      Symbol::intern("this"), Symbol::intern("math"), Symbol::intern("shot")};
  return names;
}

}  // namespace

FixedSlot fixedSlot(Symbol name) {
  const Symbol* names = fixedNames();
  for (int i = 0; i < kFixedSlotCount; ++i)
    if (names[i] == name) return static_cast<FixedSlot>(i);
  return kNoSlot;
}

Symbol fixedName(FixedSlot slot) { return fixedNames()[slot]; }

}  // namespace minscript
