// Conversions, text form, equality, truth and by-name member access of
// values: one set of rules for the interpreter, the tweens, the save format
// and the YAML layer.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "value/Objects.h"
#include "value/Value.h"

namespace value {

// to Int: a Float truncated toward zero (NaN and out of range give
// -2147483648), Bool 1 or 0, a String its leading decimal integer, else 0.
std::int32_t toInt(const Value& v);
// to Float: numbers as they are, Bool 1 or 0, a String its leading decimal
// number, else 0.
double toFloat(const Value& v);
// The text form: "null", "true", decimal Ints, "%.15g" Floats, Strings as
// they are, and a readable rendering of every other kind.
std::string toText(const Value& v);
// Whether the two values are equal by the language's rules.
bool equals(const Value& a, const Value& b);
// A condition holds when its value equals true: Bool true, Int 1, Float 1.0.
bool isTrue(const Value& v);

// Floats printed like printf's "%.15g"; NaN and the infinities as "NaN",
// "Infinity" and "-Infinity".
std::string formatFloat(double d);

// The longest prefix of `s` that forms a decimal number: optional sign,
// digits with an optional fraction (at least one digit in all), optional
// exponent. `length` 0 means no number.
struct NumberPrefix {
  double value = 0;
  std::size_t length = 0;
};
NumberPrefix scanNumber(std::string_view s);

// Type tests of the language: objects are every kind but null, Bool, Int,
// Float, functions and enumeration values (strings count as objects).
bool isObject(const Value& v);
inline bool isEnumValue(const Value& v) { return v.kind() == Kind::EnumValue; }

// The member `name`: an anonymous object's field, a host object's property,
// a class's static member, "length" of a String or an Array; null when there
// is none (also for null and scalars).
Value getProperty(const Value& object, std::string_view name);
// Writes the member: an anonymous object gets the field (created when
// missing), a host object runs its setter, a class its static setter.
void setProperty(const Value& object, std::string_view name, const Value& v);
// Calls a Function value; `self` is what a bound method runs on.
Value callMethod(const Value& self, const Value& function, std::span<const Value> args);

}  // namespace value
