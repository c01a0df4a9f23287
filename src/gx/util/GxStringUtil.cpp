/*
 * Builds text for debug output: lists of labelled values, dotted class names and numbers.
 * getDebugString turns each value into text with ValueText, which rounds numbers before
 * formatNumber prints them. Class names pass through demangle and then formatPackage.
 */
#include "gx/util/GxStringUtil.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "gx/math/GxMath.h"
#include "gx/util/LabelValuePair.h"

namespace gx::util {

namespace {

bool isTrimmed(char c) { return c == ' ' || (c >= 9 && c <= 13); }

struct ValueText {
  int precision;
  std::string operator()(std::monostate) const { return "null"; }
  std::string operator()(double v) const {
    return GxStringUtil::formatNumber(gx::math::GxMath::roundDecimal(v, precision));
  }
  std::string operator()(const std::string& v) const { return v; }
  std::string operator()(bool v) const { return v ? "true" : "false"; }
};

}  // namespace

std::string GxStringUtil::getDebugString(const std::vector<LabelValuePair*>& pairs, int precision) {
  std::string text = "(";
  bool any = false;
  for (size_t i = 0; i < pairs.size(); ++i) {
    LabelValuePair* pair = pairs[i];
    if (pair == nullptr) continue;
    any = true;
    text += pair->label;
    text += ": ";
    text += std::visit(ValueText{precision}, pair->value);
    text += " | ";
    // The pair's text is already copied; the caller must not use its pointer after this.
    LabelValuePair::pool().put(pair);
  }
  if (any) {
    // Cutting two characters leaves a space for the trim below: "(a: 1 | " becomes "(a: 1 " and
    // then "(a: 1".
    text.resize(text.size() - 2);  // the last "| "
    size_t begin = 0;
    while (begin < text.size() && isTrimmed(text[begin])) ++begin;
    size_t end = text.size();
    while (end > begin && isTrimmed(text[end - 1])) --end;
    text = text.substr(begin, end - begin);
  }
  return text + ")";
}

std::string GxStringUtil::formatPackage(std::string_view name, bool simple) {
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    // Only a double colon is replaced, and the extra step skips its second half; a single colon is
    // kept.
    if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
      out += '.';
      ++i;
    } else {
      out += name[i];
    }
  }
  if (simple) {
    const size_t dot = out.rfind('.');
    if (dot != std::string::npos) out = out.substr(dot + 1);
  }
  return out;
}

std::string GxStringUtil::formatNumber(double value) {
  char buf[64];
  // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 prints as 0.3.
  std::snprintf(buf, sizeof(buf), "%.15g", value);
  return buf;
}

std::string GxStringUtil::demangle(const std::type_info& type) {
  int status = 0;
  // The demangler allocates its result with malloc, hence std::free as the deleter. If it fails,
  // the raw type name is returned.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

}  // namespace gx::util
