#include "gx/util/LabelValuePair.h"

#include <utility>

namespace gx::util {

GxPool<LabelValuePair>& LabelValuePair::pool() {
  static GxPool<LabelValuePair>* p = new GxPool<LabelValuePair>();  // lives for the whole run
  return *p;
}

LabelValuePair* LabelValuePair::weak(std::string label, GxDebugValue value) {
  LabelValuePair* pair = pool().get();
  pair->label = std::move(label);
  pair->value = std::move(value);
  return pair;
}

}  // namespace gx::util
