#pragma once
// The command texts an actor received for its next root run: `add` a text,
// ask whether it `exists`, `clear` once the root has run. A text added twice is
// held once. The texts keep their storage across clears, so a frame that
// receives the same commands as the one before allocates nothing.

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bloc {

class StringSet {
 public:
  // Holds the text from now on; a text already held changes nothing.
  void add(std::string_view text) {
    if (exists(text)) return;
    if (_count < _keys.size())
      _keys[_count].assign(text);
    else
      _keys.emplace_back(text);
    ++_count;
  }

  bool exists(std::string_view text) const {
    return std::find(_keys.begin(), _keys.begin() + std::ptrdiff_t(_count), text) !=
           _keys.begin() + std::ptrdiff_t(_count);
  }

  // Holds nothing afterwards.
  void clear() { _count = 0; }

  // The texts, in the order they were first added.
  std::span<const std::string> keys() const { return {_keys.data(), _count}; }
  std::size_t size() const { return _count; }
  bool empty() const { return _count == 0; }

  void reserve(std::size_t count) { _keys.reserve(count); }

 private:
  // The count first: clearing at every frame's end touches only it.
  std::size_t _count = 0;
  std::vector<std::string> _keys;
};

}  // namespace bloc
