#pragma once

#include <cstdint>

namespace gx::util {

// A colour as a 32-bit integer 0xAARRGGBB (0xFF000000 is opaque black). It converts
// to and from the integer freely; the channel reads give 0 to 255.
class GxColor {
 public:
  constexpr GxColor(std::uint32_t value = 0) : _value(value) {}  // NOLINT: an integer is a colour
  constexpr operator std::uint32_t() const { return _value; }

  constexpr int alpha() const { return static_cast<int>((_value >> 24) & 0xFF); }
  constexpr int red() const { return static_cast<int>((_value >> 16) & 0xFF); }
  constexpr int green() const { return static_cast<int>((_value >> 8) & 0xFF); }
  constexpr int blue() const { return static_cast<int>(_value & 0xFF); }

 private:
  std::uint32_t _value;
};

}  // namespace gx::util
