/*
 * Draws whole numbers, fractions and colours from one seeded sequence, so equal seeds and equal
 * calls give equal results. Seeds pass through rangeBound before they are stored. Ranged draws
 * scale a generated value to the range and draw again while the result is excluded. Colours are
 * built from whole-number draws, one channel at a time.
 */
#include "gx/math/GxRandom.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace gx::math {

namespace {

bool contains(std::span<const int> values, int v) { return std::find(values.begin(), values.end(), v) != values.end(); }

bool contains(std::span<const double> values, double v) {
  return std::find(values.begin(), values.end(), v) != values.end();
}

// True when excludes hold every whole number from lo to hi.
bool coversRange(std::span<const int> excludes, int lo, int hi) {
  std::int64_t count = std::int64_t(hi) - lo + 1;
  // Fewer entries than values cannot cover the range, so wide ranges skip the copy and sort.
  if (count > std::int64_t(excludes.size())) return false;
  std::vector<int> inRange;
  for (int v : excludes)
    if (v >= lo && v <= hi) inRange.push_back(v);
  std::sort(inRange.begin(), inRange.end());
  // Duplicates must not count: 1, 1, 2 has three entries but leaves 3 free in the range 1 to 3.
  inRange.erase(std::unique(inRange.begin(), inRange.end()), inRange.end());
  return std::int64_t(inRange.size()) >= count;
}

}  // namespace

GxRandom::GxRandom() { resetSeed(platformSeed()); }

GxRandom::GxRandom(int seed) { resetSeed(seed); }

int GxRandom::rangeBound(double seed) {
  // Zero is ruled out because multiplying it in generateOffGrid would give zero again. The limits
  // are tested on the double, before the cast to int could overflow.
  if (seed < 1) return 1;
  if (seed > MAX_SEED) return MAX_SEED;
  return static_cast<int>(seed);
}

int GxRandom::platformSeed() {
  // The source is static, so it is seeded once and later calls continue its sequence.
  static std::mt19937_64 source{std::random_device{}()};
  double u = std::uniform_real_distribution<double>(0.0, 1.0)(source);
  return rangeBound(std::trunc(u * MODULUS));
}

void GxRandom::resetSeed(int seed) {
  initialSeed = rangeBound(seed);
  internalSeed = initialSeed;
}

double GxRandom::generateOffGrid() const { return std::fmod(internalSeed * MULTIPLIER, MODULUS); }

int GxRandom::int_(int min, int max, std::span<const int> excludes) {
  if (min == 0 && max == 2147483647 && excludes.empty()) return static_cast<int>(generate());
  // A single-value range returns without calling generate, so it uses up no draw.
  if (min == max) return min;
  int lo = std::min(min, max);
  int hi = std::max(min, max);
  // Counted in 64 bits: the full 32-bit range would overflow.
  double count = double(std::int64_t(hi) - lo + 1);
  // Without this check the loop below would never end when no value is left.
  if (!excludes.empty() && coversRange(excludes, lo, hi))
    throw std::invalid_argument("GxRandom.int: every value from " + std::to_string(lo) + " to " + std::to_string(hi) +
                                " is excluded");
  int result;
  do {
    // A fraction of 0.5 in the range 1 to 6 gives 0.5 * 6 + 1 = 4. The floor matters below zero:
    // -2.65 must become -3, where a plain cast would give -2.
    result = static_cast<int>(std::floor(generate() / MODULUS * count + lo));
  } while (!excludes.empty() && contains(excludes, result));
  return result;
}

double GxRandom::floatExcluding(double min, double max, std::span<const double> excludes) {
  if (min == max) return min;
  if (min > max) std::swap(min, max);
  double result;
  // Exclusion is by exact equality, so values merely close to an excluded one are still returned.
  do {
    result = generate() / MODULUS * (max - min) + min;
  } while (!excludes.empty() && contains(excludes, result));
  return result;
}

util::GxColor GxRandom::color(std::optional<util::GxColor> min, std::optional<util::GxColor> max,
                              std::optional<int> alpha, bool greyScale) {
  auto channel = [](std::uint32_t c, int shift) { return int((c >> shift) & 0xFF); };
  int red, green, blue, a;
  if (!min && !max) {
    red = int_(0, 255);
    green = int_(0, 255);
    blue = int_(0, 255);
    a = alpha ? *alpha : int_(0, 255);
  } else {
    auto lo = [&](int shift) { return min ? channel(*min, shift) : 0; };
    auto hi = [&](int shift) { return max ? channel(*max, shift) : 255; };
    // The order red, green, blue, alpha is part of the result for a given seed. A channel whose
    // lower bound exceeds its upper one still works, as int_ orders its bounds.
    red = int_(lo(16), hi(16));
    green = greyScale ? red : int_(lo(8), hi(8));
    blue = greyScale ? red : int_(lo(0), hi(0));
    a = alpha ? *alpha : int_(lo(24), hi(24));
  }
  // Drawn channels already fit in 0 to 255, so this matters for a given alpha: 300 becomes 255.
  auto clamp = [](int v) { return std::uint32_t(std::clamp(v, 0, 255)); };
  return util::GxColor(clamp(a) << 24 | clamp(red) << 16 | clamp(green) << 8 | clamp(blue));
}

}  // namespace gx::math
