#pragma once

#include <type_traits>
#include <vector>

namespace gx::util {

// List helpers.
class GxArrayUtil {
 public:
  // Removes the elements from the end until the list is empty; with `recursive`,
  // an element that is itself a list (or points to one) is emptied the same way first. Returns the
  // same list (null for null).
  template <class T>
  static std::vector<T>* clearArray(std::vector<T>* array, bool recursive = false) {
    if (array == nullptr) return nullptr;
    while (!array->empty()) {
      if constexpr (IsVector<T>::value) {
        if (recursive) clearArray(&array->back(), true);
      } else if constexpr (std::is_pointer_v<T>) {
        if constexpr (IsVector<std::remove_cv_t<std::remove_pointer_t<T>>>::value) {
          if (recursive) clearArray(array->back(), true);
        }
      }
      array->pop_back();
    }
    return array;
  }
  template <class T>
  static std::vector<T>* clearArray(std::vector<T>& array, bool recursive = false) {
    return clearArray(&array, recursive);
  }

  // Shortens the list to `newLength` by removing elements from the end; a negative
  // length or one not below the current length changes nothing. Never lengthens.
  template <class T>
  static std::vector<T>& setLength(std::vector<T>& array, int newLength) {
    if (newLength < 0 || static_cast<size_t>(newLength) >= array.size()) return array;
    while (array.size() > static_cast<size_t>(newLength)) array.pop_back();
    return array;
  }

 private:
  template <class U>
  struct IsVector : std::false_type {};
  template <class U, class A>
  struct IsVector<std::vector<U, A>> : std::true_type {};
};

}  // namespace gx::util
