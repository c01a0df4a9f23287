/*
 * Hands out debug pairs from one shared pool and overwrites both fields each time, so a reused
 * pair shows nothing of its earlier content.
 */
#include "gx/util/LabelValuePair.h"

#include <utility>

namespace gx::util {

hostkit::memory::GxPool<LabelValuePair>& LabelValuePair::pool() {
  static hostkit::memory::GxPool<LabelValuePair>* p =
      new hostkit::memory::GxPool<LabelValuePair>();  // lives for the whole run
  return *p;
}

LabelValuePair* LabelValuePair::weak(std::string label, GxDebugValue value) {
  LabelValuePair* pair = pool().get();
  pair->label = std::move(label);
  pair->value = std::move(value);
  return pair;
}

}  // namespace gx::util
