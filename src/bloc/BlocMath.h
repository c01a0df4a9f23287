#pragma once
// The object that every actor's interpreter knows as `math`: random numbers,
// sine, cosine and pi for pattern expressions. It is a class of statics; the
// interpreter holds the class itself.

#include <cstdint>
#include <functional>
#include <span>

#include "value/Dynamic.h"
#include "value/Value.h"

namespace bloc {

class BlocMath final : public value::ClassInfo {
 public:
  static constexpr double PI = 3.141592653589793;
  static constexpr double TWO_PI = PI * 2;

  // The shared class value bound to `math`.
  static const value::Value& classValue();

  // One uniform draw in [0, 1) with 32 random bits.
  static double draw();
  // Replaces the random source (for tests); an empty function restores the
  // clock-seeded generator.
  static void setRandomSource(std::function<std::uint32_t()> source);

  static double random(const value::Value& max);
  static double randomBetween(const value::Value& a, const value::Value& b);
  static double randomSign(const value::Value& p);
  static double randomSigned(const value::Value& max);
  static bool randomBool(const value::Value& p);
  static std::int32_t randomInt(const value::Value& n);
  static std::int32_t randomIntBetween(const value::Value& a, const value::Value& b);

  // True for the members that are functions whose every result is a number
  // (all but randomBool).
  static bool givesNumber(value::Name name);

  // A member that is a function of numbers giving a Float, on doubles: its
  // result from the numbers of the arguments (a missing one takes the same
  // default), the same draws in the same order. For the other members, null.
  using NumberFunction = double (*)(const double* arguments, std::size_t count);
  static NumberFunction numberFunction(value::Name name);

  value::Value getStatic(std::string_view name) const override;
  value::Value getStaticMember(value::Name name) const override;
  bool setStatic(std::string_view, const value::Value&) override { return false; }

 private:
  BlocMath();
  void add(const char* name, value::Value v);
  std::vector<std::pair<value::Name, value::Value>> _members;
};

// The number a value stands for in a pattern (null gives 0); a number is
// read inline.
inline double toNumber(const value::Value& v) {
  if (v.isFloat()) return v.asFloat();
  if (v.isInt()) return v.asInt();
  return value::toFloat(v);
}
// The truth of a value in a branch test: its 32-bit integer is not zero.
bool toTruth(const value::Value& v);

}  // namespace bloc
