// How much a save text may hold. Readers refuse more and writers refuse to
// produce more, so whatever is written reads back.
#pragma once

#include <cstddef>

#include "value/Value.h"

namespace save {

// The most bytes one value may take as text with every reference expanded:
// each "R" counts as the string it repeats, each "r" as the value it repeats,
// and each null of a "u" run as one byte.
inline constexpr std::size_t kMaxTextSize = 1 << 20;
// The deepest nesting of values (the top value is at depth 1).
inline constexpr int kMaxDepth = 64;

// What a reference of `reference` bytes adds to the size when it stands for
// `full` bytes.
inline std::size_t referenceGrowth(std::size_t full, std::size_t reference) {
  return full > reference ? full - reference : 0;
}

// Counts one level of nesting while it lives; past `max` levels it fails
// with "Nesting too deep" and counts nothing. Readers and writers count the
// same levels (a value, and each name or key inside it, one below it), so
// that what one accepts the other does too.
class DepthGuard {
 public:
  DepthGuard(int& depth, int max) : _depth(depth) {
    if (_depth >= max) value::fail("Nesting too deep");
    ++_depth;
  }
  ~DepthGuard() { --_depth; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  int& _depth;
};

// Raised by readers and writers past kMaxTextSize; its message is
// "Data too large".
class DataTooLarge : public value::Thrown {
 public:
  DataTooLarge();
};

}  // namespace save
