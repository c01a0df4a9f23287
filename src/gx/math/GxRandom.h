#pragma once
// The engine's seeded generator: Park-Miller's minimal standard generator with
// multiplier 48271 and modulus 2^31 - 1. A generator built with a seed repeats
// its sequence exactly; one built without a seed draws its seed from the
// platform's random source.

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <utility>

#include "gx/util/GxColor.h"

namespace gx::math {

class GxRandom {
 public:
  static constexpr double MULTIPLIER = 48271.0;
  static constexpr double MODULUS = 2147483647.0;
  static constexpr int MAX_SEED = 2147483646;

  GxRandom();
  explicit GxRandom(int initialSeed);

  // The seed the generator started from (1 .. 2147483646).
  int initialSeed = 1;
  // The generator's state, a whole number in 1 .. 2147483646.
  double internalSeed = 1;

  int get_currentSeed() const { return static_cast<int>(internalSeed); }

  // A value from min to max inclusive (either order) that is not in excludes.
  // Throws std::invalid_argument when excludes leave no value of the range.
  int int_(int min = 0, int max = 2147483647, std::span<const int> excludes = {});
  // A value between min and max (either order) that is not in excludes.
  double float_(double min = 0, double max = 1, std::span<const double> excludes = {}) {
    // Without excludes (nearly every draw) in line; min == max draws nothing.
    if (!excludes.empty()) return floatExcluding(min, max, excludes);
    if (min == 0 && max == 1) return generate() / MODULUS;
    if (min == max) return min;
    if (min > max) std::swap(min, max);
    return generate() / MODULUS * (max - min) + min;
  }
  // A 0xAARRGGBB colour; channels drawn red, green, blue, then alpha unless given.
  util::GxColor color(std::optional<util::GxColor> min = std::nullopt, std::optional<util::GxColor> max = std::nullopt,
                      std::optional<int> alpha = std::nullopt, bool greyScale = false);

  // Puts seed into 1 .. 2147483646.
  static int rangeBound(double seed);
  // A seed drawn from the platform's random source (not from any GxRandom).
  static int platformSeed();

  // Sets both seeds.
  void resetSeed(int seed);

 private:
  double floatExcluding(double min, double max, std::span<const double> excludes);

  double generate() {
    // A whole seed below the modulus (every seed the generator sets) steps in
    // integers, exactly as the floating-point remainder would. The last whole
    // state is kept as an integer too, so that a run of draws waits only on
    // integer arithmetic, not on converting the state back and forth.
    std::int64_t whole;
    if (internalSeed == _lastSeed) {
      whole = _lastWhole;
    } else {
      whole = static_cast<std::int64_t>(internalSeed);
      if (whole < 0 || static_cast<double>(whole) != internalSeed) {
        internalSeed = generateOffGrid();
        return internalSeed;
      }
      // A seed set from outside may be above the modulus.
      if (whole >= kModulus) whole %= kModulus;
    }
    // The remainder by 2^31 - 1 from the high and low 31 bits of the product.
    const std::int64_t product = whole * static_cast<std::int64_t>(MULTIPLIER);
    std::int64_t next = (product & kModulus) + (product >> 31);
    if (next >= kModulus) next -= kModulus;
    _lastWhole = next;
    _lastSeed = internalSeed = static_cast<double>(next);
    return internalSeed;
  }
  static constexpr std::int64_t kModulus = 2147483647;
  // The state the generator last stepped to, as a double (NaN before the first
  // whole step) and as an integer.
  double _lastSeed = std::numeric_limits<double>::quiet_NaN();
  std::int64_t _lastWhole = 0;
  double generateOffGrid() const;
};

}  // namespace gx::math
