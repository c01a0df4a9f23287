/*
 * Holds the random generator to an exact sequence by running std::minstd_rand from the same seed
 * beside it. A step multiplies the state by 48271 modulo 2147483647, and ranged draws scale that
 * state divided by the modulus. The tests also pin how many steps a call takes, since one extra
 * step would shift every later value of a seeded run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>
#include <vector>

#include "gx/math/GxRandom.h"

using gx::math::GxRandom;

TEST(CoreRandom, DefaultIntFollowsMinstdForManySeeds) {
  for (int seed : {1, 2, 12345, 987654321, 2147483646}) {
    GxRandom random(seed);
    std::minstd_rand reference(seed);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(random.int_(), int(reference())) << "seed " << seed;
    // Drawing moves the current seed only; the initial one stays.
    EXPECT_EQ(random.initialSeed, seed);
  }
}

TEST(CoreRandom, KnownValuesFromSeedOne) {
  GxRandom random(1);
  EXPECT_EQ(random.int_(), 48271);
  // 48271 * 48271 = 2330089441, less the modulus 2147483647, is 182605794.
  EXPECT_EQ(random.int_(), 182605794);
  EXPECT_EQ(random.int_(), 1291394886);

  GxRandom f(1);
  EXPECT_DOUBLE_EQ(f.float_(), 48271.0 / 2147483647.0);
  GxRandom d(1);
  EXPECT_EQ(d.int_(1, 6), 1);
}

TEST(CoreRandom, RangesFollowTheReferenceStep) {
  GxRandom random(77);
  std::minstd_rand reference(77);
  for (int i = 0; i < 500; ++i) {
    double u = double(reference()) / 2147483647.0;
    // Both ends count, so the width is 9 + 3 + 1 = 13. Rounding must go down: -2.5 has to become
    // -3, not -2.
    ASSERT_EQ(random.int_(-3, 9), int(std::floor(u * 13 + -3)));
    u = double(reference()) / 2147483647.0;
    // The ends are given high first; the lower one, -1.5, is still the base and 4 the width.
    ASSERT_DOUBLE_EQ(random.float_(2.5, -1.5), u * 4.0 + -1.5);
  }
}

// A state of 0 would stay 0 for ever, and the modulus itself is equivalent to 0, so seeds are
// clamped to 1 through 2147483646.
TEST(CoreRandom, SeedsAreBounded) {
  struct Case {
    int given;
    int stored;
  };
  for (Case c : {Case{0, 1}, Case{-5, 1}, Case{2147483647, 2147483646}, Case{42, 42}}) {
    GxRandom random(c.given);
    EXPECT_EQ(random.initialSeed, c.stored);
    EXPECT_EQ(random.get_currentSeed(), c.stored);
  }
  for (int i = 0; i < 100; ++i) {
    GxRandom unseeded;
    EXPECT_GE(unseeded.initialSeed, 1);
    EXPECT_LE(unseeded.initialSeed, 2147483646);
  }
}

TEST(CoreRandom, EqualEndsTakeNoStep) {
  GxRandom random(5);
  EXPECT_EQ(random.float_(3, 3), 3);
  EXPECT_EQ(random.int_(7, 7), 7);
  EXPECT_EQ(random.get_currentSeed(), 5);
}

TEST(CoreRandom, SwappedEndsBehaveAlike) {
  GxRandom a(9), b(9);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(a.int_(6, 1), b.int_(1, 6));
  GxRandom c(9), d(9);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(c.float_(1, -1), d.float_(-1, 1));
}

TEST(CoreRandom, ExcludesAreSkipped) {
  GxRandom random(3);
  std::vector<int> zero{0};
  for (int i = 0; i < 100; ++i) EXPECT_EQ(random.int_(0, 1, zero), 1);
  // Repeated excludes are allowed and count once, leaving 1, 3 and 5.
  std::vector<int> some{2, 4, 4, 6};
  for (int i = 0; i < 200; ++i) {
    int v = random.int_(1, 6, some);
    EXPECT_TRUE(v == 1 || v == 3 || v == 5) << v;
  }
}

// With no value left, drawing again until one fits would never end, so the call throws before it
// takes a step. The repeated 2 and the 0 outside the range change nothing.
TEST(CoreRandom, ExcludesCoveringTheRangeRaise) {
  GxRandom random(3);
  std::vector<int> all{3, 1, 2, 2, 0};
  EXPECT_THROW(random.int_(1, 3, all), std::invalid_argument);
  EXPECT_EQ(random.get_currentSeed(), 3);
}

TEST(CoreRandom, FullRangeWithExcludesStaysInRange) {
  GxRandom random(11);
  std::vector<int> none{-1};
  for (int i = 0; i < 200; ++i) {
    // This range has 4294967296 values, a count that overflows a 32-bit int.
    int v = random.int_(-2147483647 - 1, 2147483647, none);
    EXPECT_NE(v, -1);
  }
}

TEST(CoreRandom, ColorDrawsChannelsInOrder) {
  GxRandom random(21);
  std::minstd_rand reference(21);
  auto draw = [&](int lo, int hi) { return int(std::floor(double(reference()) / 2147483647.0 * (hi - lo + 1) + lo)); };
  std::uint32_t c = random.color(0xFF000000u, 0xFFFFFFFFu);
  int r = draw(0, 255), g = draw(0, 255), b = draw(0, 255);
  EXPECT_EQ(c, 0xFF000000u | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b));
  EXPECT_EQ(random.int_(), int(reference()));  // exactly three steps, none for alpha

  GxRandom grey(21);
  // The last argument makes the three channels equal, and the given alpha of 128 is used as it is.
  std::uint32_t gc = grey.color(0x00101010u, std::nullopt, 128, true);
  int red = (gc >> 16) & 0xFF;
  EXPECT_EQ((gc >> 24) & 0xFF, 128u);
  EXPECT_EQ(int((gc >> 8) & 0xFF), red);
  EXPECT_EQ(int(gc & 0xFF), red);
  EXPECT_GE(red, 0x10);
}
