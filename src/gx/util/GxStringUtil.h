#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace gx::util {

class LabelValuePair;

class GxStringUtil {
 public:
  // Decimals kept for numbers in debug strings (the debugger's precision).
  static constexpr int kDebugPrecision = 3;

  // "(a: 1 | b: hi | c: null)": numbers rounded to `precision` decimals and printed
  // as "%.15g". Every pair goes back to its pool on the way. An empty list gives "()".
  static std::string getDebugString(const std::vector<LabelValuePair*>& pairs, int precision = kDebugPrecision);

  // The class name with "." between package parts ("gx.util.GxTimer"); with
  // `simple` only the part after the last ".".
  // clang-format off
  template <class T>
    requires(!std::is_pointer_v<T>)
  static std::string getClassName(const T& object, bool simple = false) {
    return formatPackage(demangle(typeid(object)), simple);
  }
  // clang-format on
  template <class T>
  static std::string getClassName(const T* object, bool simple = false) {
    return object == nullptr ? std::string() : getClassName(*object, simple);
  }

  // Replaces every "::" by "."; with `simple`, keeps the part after the last ".".
  static std::string formatPackage(std::string_view name, bool simple = false);

  // A number in the format "%.15g" (16.0 gives "16").
  static std::string formatNumber(double value);

  static std::string demangle(const std::type_info& type);
};

}  // namespace gx::util
