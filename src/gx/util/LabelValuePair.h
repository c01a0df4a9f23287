#pragma once

#include <string>
#include <variant>

#include "gx/util/IGxDestroyable.h"
#include "hostkit/memory/GxPool.h"

namespace gx::util {

// The value of a debug pair: none, a number, a string or a flag.
using GxDebugValue = std::variant<std::monostate, double, std::string, bool>;

// A pooled label and value, made with `weak` and handed straight to
// GxStringUtil::getDebugString, which puts it back.
class LabelValuePair : public IGxDestroyable {
 public:
  std::string label;
  GxDebugValue value;

  void destroy() override {
    label.clear();
    value = std::monostate();
  }

  static LabelValuePair* weak(std::string label, GxDebugValue value);
  static hostkit::memory::GxPool<LabelValuePair>& pool();
};

}  // namespace gx::util
