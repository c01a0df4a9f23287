/*
 * Combines colour transforms and applies them to packed colours, with results rounded and limited
 * to a byte per channel only when packed.
 */
#include "scene/geom/ColorTransform.h"

#include <algorithm>
#include <cmath>

namespace scene::geom {

namespace {
// Rounds first, then clamps: 300.6 gives 255 and -3 gives 0.
uint32_t channel(double v) { return static_cast<uint32_t>(std::clamp(std::lround(v), 0L, 255L)); }
}  // namespace

uint32_t ColorTransform::get_color() const {
  return (channel(redOffset) << 16) | (channel(greenOffset) << 8) | channel(blueOffset);
}

// Alpha multiplier and offset keep their values.
void ColorTransform::set_color(uint32_t rgb) {
  redMultiplier = greenMultiplier = blueMultiplier = 0;
  redOffset = (rgb >> 16) & 0xFF;
  greenOffset = (rgb >> 8) & 0xFF;
  blueOffset = rgb & 0xFF;
}

void ColorTransform::concat(const ColorTransform& s) {
  // Offsets come first because they need the old multipliers. With 0.5 and 10 here and 2 and 20 in
  // s, the result is multiplier 1 and offset 20: 100 becomes 120 either way.
  redOffset = s.redOffset * redMultiplier + redOffset;
  greenOffset = s.greenOffset * greenMultiplier + greenOffset;
  blueOffset = s.blueOffset * blueMultiplier + blueOffset;
  alphaOffset = s.alphaOffset * alphaMultiplier + alphaOffset;
  redMultiplier *= s.redMultiplier;
  greenMultiplier *= s.greenMultiplier;
  blueMultiplier *= s.blueMultiplier;
  alphaMultiplier *= s.alphaMultiplier;
}

uint32_t ColorTransform::apply(uint32_t argb) const {
  double a = (argb >> 24) & 0xFF, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  return (channel(a * alphaMultiplier + alphaOffset) << 24) | (channel(r * redMultiplier + redOffset) << 16) |
         (channel(g * greenMultiplier + greenOffset) << 8) | channel(b * blueMultiplier + blueOffset);
}

}  // namespace scene::geom
