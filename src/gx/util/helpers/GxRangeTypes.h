#pragma once

#include <optional>
#include <type_traits>

namespace gx::util::helpers {

// An optional argument of a range: given when present and, for pointers, not null
// (0 is a given number).
template <class T>
using GxOptional = std::optional<T>;

template <class T>
bool isGiven(const GxOptional<T>& v) {
  if constexpr (std::is_pointer_v<T>) {
    return v.has_value() && *v != nullptr;
  } else {
    return v.has_value();
  }
}

}  // namespace gx::util::helpers
