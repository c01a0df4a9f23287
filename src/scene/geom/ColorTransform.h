#pragma once

#include <cstdint>

namespace scene::geom {

// Per-channel colour change: channel' = channel * multiplier + offset, offsets in 0..255 units.
struct ColorTransform {
  double redMultiplier = 1, greenMultiplier = 1, blueMultiplier = 1, alphaMultiplier = 1;
  double redOffset = 0, greenOffset = 0, blueOffset = 0, alphaOffset = 0;

  ColorTransform() = default;
  ColorTransform(double rm, double gm, double bm, double am, double ro = 0, double go = 0, double bo = 0, double ao = 0)
      : redMultiplier(rm),
        greenMultiplier(gm),
        blueMultiplier(bm),
        alphaMultiplier(am),
        redOffset(ro),
        greenOffset(go),
        blueOffset(bo),
        alphaOffset(ao) {}

  // The colour as 0xRRGGBB built from the offsets.
  uint32_t get_color() const;
  // Sets the offsets to the colour's channels and the colour multipliers to 0.
  void set_color(uint32_t rgb);

  // this = this applied after `second` (second acts on the colour first).
  void concat(const ColorTransform& second);

  bool isIdentity() const {
    return redMultiplier == 1 && greenMultiplier == 1 && blueMultiplier == 1 && alphaMultiplier == 1 &&
           redOffset == 0 && greenOffset == 0 && blueOffset == 0 && alphaOffset == 0;
  }
  bool operator==(const ColorTransform&) const = default;

  // Applies the transform to one unpremultiplied 0xAARRGGBB colour.
  uint32_t apply(uint32_t argb) const;
};

}  // namespace scene::geom
