/*
 * Supplies pattern expressions with random numbers, sine, cosine and pi, all held as members of
 * one shared class value. Random results start from BlocMath::draw, which turns 32 bits from
 * either the built-in generator or a replacement source into a fraction. The functions taking
 * Values replace null by a default and then mostly call small helpers on doubles, and
 * numberFunction hands out those same helpers, so interpreted and directly evaluated expressions
 * consume draws alike. The constructor fills the member table once, and getStaticMember searches
 * it by interned name. The random source is shared by the whole process, so one actor's draws move
 * the sequence on for the others.
 */
#include "bloc/BlocMath.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "hostkit/system/Files.h"

namespace bloc {

namespace {

using value::Value;

// Kept inside a function so that it is constructed on first use, even if that comes from another
// file's static initialisation.
std::function<std::uint32_t()>& customSource() {
  static std::function<std::uint32_t()> source;
  return source;
}
// Read on every draw: whether a test replaced the source.
bool hasCustomSource = false;

// A small permuted congruential generator (PCG32, XSH RR): 32 good bits per
// draw for a multiply and a few shifts, seeded from the clocks and the process.
class Generator {
 public:
  // The increment must be odd for the state to run through its full period, hence the final | 1.
  // The first next() carries the increment into the zero state, and the second mixes in the clock
  // and process id before anything is drawn.
  Generator() {
    auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    auto wall = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    _increment = (wall << 1) | 1;
    next();
    _state += now ^ (static_cast<std::uint64_t>(hostkit::system::files::processId()) << 32);
    next();
  }
  // The output comes from the old state: its top five bits choose a rotation from 0 to 31. The &
  // 31 matters for rotation 0, where the left shift would otherwise be by 32, which is undefined
  // for a 32-bit value.
  std::uint32_t next() {
    std::uint64_t old = _state;
    _state = old * 6364136223846793005ULL + _increment;
    auto shifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rotation = static_cast<std::uint32_t>(old >> 59u);
    return (shifted >> rotation) | (shifted << ((32u - rotation) & 31u));
  }

 private:
  std::uint64_t _state = 0;
  std::uint64_t _increment = 1;
};

Generator generator;

// A missing argument reads as null, so it takes the same default as an explicit null.
const Value& arg(std::span<const Value> args, std::size_t i) {
  static const Value null;
  return i < args.size() ? args[i] : null;
}

double numberOr(const Value& v, double fallback) { return v.isNull() ? fallback : toNumber(v); }
std::int32_t intOr(const Value& v, std::int32_t fallback) { return v.isNull() ? fallback : value::toInt(v); }

// A result that is a Float in the language stays a Float even when whole.
Value floatResult(double d) { return Value::rawFloat(d); }

}  // namespace

// Kinds outside the list, such as functions and classes, are false without any conversion being
// tried.
bool toTruth(const Value& v) {
  switch (v.kind()) {
    case value::Kind::Null:
    case value::Kind::Bool:
    case value::Kind::Int:
    case value::Kind::Float:
    case value::Kind::String: return value::toInt(v) != 0;
    default: return false;
  }
}

// Dividing by 2^32 is exact in a double, so the largest draw, 4294967295 / 4294967296, stays below
// 1.
double BlocMath::draw() {
  std::uint32_t bits = hasCustomSource ? customSource()() : generator.next();
  return static_cast<double>(bits) / 4294967296.0;
}

void BlocMath::setRandomSource(std::function<std::uint32_t()> source) {
  customSource() = std::move(source);
  // Taken from the stored function after the move; an empty one clears the flag, so draw() never
  // calls it.
  hasCustomSource = static_cast<bool>(customSource());
}

namespace {
// 1 when positive, else -1, picked from a table: a random sign cannot be
// predicted, and a branch on it is mispredicted every other draw.
double signOf(bool positive) {
  static constexpr double kSigns[2] = {-1.0, 1.0};
  return kSigns[positive];
}

// The functions of numbers giving a Float, on the arguments' numbers: both
// the functions of `math` and their forms on doubles are these.
double randomOf(double max) { return BlocMath::draw() * max; }
// The bounds may come in either order: 5 and 2 with a draw of 0.5 give 2 + 3 * 0.5 = 3.5.
double randomBetweenOf(double x, double y) {
  double lo = y > x ? x : y;
  double hi = x > y ? x : y;
  return lo + (hi - lo) * BlocMath::draw();
}
// As draws lie in [0, 1), p = 0 always gives -1 and p = 1 always gives 1.
double randomSignOf(double p) { return signOf(p > BlocMath::draw()); }
// Takes two draws, the sign first. With max 4, draws of 0.25 and 0.5 give +1 * 0.5 * 4 = 2.
double randomSignedOf(double max) {
  double sign = signOf(BlocMath::draw() < 0.5);
  return sign * BlocMath::draw() * max;
}

// The argument's number, or the default when it is missing.
double numberAt(const double* arguments, std::size_t count, std::size_t i, double fallback) {
  return i < count ? arguments[i] : fallback;
}
}  // namespace

double BlocMath::random(const Value& max) { return randomOf(numberOr(max, 1)); }

double BlocMath::randomBetween(const Value& a, const Value& b) {
  return randomBetweenOf(numberOr(a, 0), numberOr(b, 0));
}

double BlocMath::randomSign(const Value& p) { return randomSignOf(numberOr(p, 0.5)); }

double BlocMath::randomSigned(const Value& max) { return randomSignedOf(numberOr(max, 1)); }

// A null chance counts as 0 and gives false, yet still uses up a draw.
bool BlocMath::randomBool(const Value& p) { return numberOr(p, 0) > draw(); }

std::int32_t BlocMath::randomInt(const Value& n) {
  // floor rounds downwards, also below zero: 6 with a draw of 0.99 gives 5, and -3 with a draw of
  // 0.5 gives -2.
  double scaled = std::floor(static_cast<double>(intOr(n, 0)) * draw());
  return value::toInt(Value::rawFloat(scaled));
}

std::int32_t BlocMath::randomIntBetween(const Value& a, const Value& b) {
  std::int32_t x = intOr(a, 0), y = intOr(b, 0);
  std::int32_t lo = y > x ? x : y;
  std::int32_t hi = x > y ? x : y;
  // In 64 bits: the span of the whole Int range does not fit in an Int. The
  // result lies from lo to hi - 1, or is lo when they are equal.
  const std::int64_t span = static_cast<std::int64_t>(hi) - lo;
  const auto offset = static_cast<std::int64_t>(std::floor(static_cast<double>(span) * draw()));
  // For 3 and 6 the span is 3, so a draw of 0.99 gives offset 2 and result 5. The sum is made in
  // 64 bits and fits an Int again once the offset is added.
  return static_cast<std::int32_t>(lo + std::min(offset, span > 0 ? span - 1 : 0));
}

BlocMath::BlocMath() : ClassInfo("bloc.BlocMath") {
  using Body = Value (*)(const Value&, std::span<const Value>);
  // Bodies are plain function pointers, so the lambdas below must capture nothing;
  // DirectExpression fetches such a pointer through plain() and calls it without the interpreter.
  auto fn = [](const char* name, Body body) { return Value::function(value::make<value::NativeFunction>(body, name)); };
  add("PI", floatResult(PI));
  add("TWO_PI", floatResult(TWO_PI));
  add("random", fn("random", [](const Value&, std::span<const Value> a) { return floatResult(random(arg(a, 0))); }));
  add("randomBetween", fn("randomBetween", [](const Value&, std::span<const Value> a) {
        return floatResult(randomBetween(arg(a, 0), arg(a, 1)));
      }));
  add("randomSign",
      fn("randomSign", [](const Value&, std::span<const Value> a) { return floatResult(randomSign(arg(a, 0))); }));
  add("randomSigned",
      fn("randomSigned", [](const Value&, std::span<const Value> a) { return floatResult(randomSigned(arg(a, 0))); }));
  add("randomBool",
      fn("randomBool", [](const Value&, std::span<const Value> a) { return Value(randomBool(arg(a, 0))); }));
  add("randomInt", fn("randomInt", [](const Value&, std::span<const Value> a) { return Value(randomInt(arg(a, 0))); }));
  add("randomIntBetween", fn("randomIntBetween", [](const Value&, std::span<const Value> a) {
        return Value(randomIntBetween(arg(a, 0), arg(a, 1)));
      }));
  add("cos",
      fn("cos", [](const Value&, std::span<const Value> a) { return floatResult(std::cos(numberOr(arg(a, 0), 0))); }));
  add("sin",
      fn("sin", [](const Value&, std::span<const Value> a) { return floatResult(std::sin(numberOr(arg(a, 0), 0))); }));
}

// DirectExpression relies on this to choose its path on plain numbers, so a name listed here must
// never return another kind of value.
bool BlocMath::givesNumber(value::Name name) {
  static const value::Name numbers[] = {value::Name::intern("random"),     value::Name::intern("randomBetween"),
                                        value::Name::intern("randomSign"), value::Name::intern("randomSigned"),
                                        value::Name::intern("randomInt"),  value::Name::intern("randomIntBetween"),
                                        value::Name::intern("cos"),        value::Name::intern("sin")};
  for (const value::Name& n : numbers)
    if (n == name) return true;
  return false;
}

// randomInt and randomIntBetween are left out because they give Ints; for them
// DirectExpression::callNumber falls back to the function on Values.
BlocMath::NumberFunction BlocMath::numberFunction(value::Name name) {
  static const std::pair<value::Name, NumberFunction> functions[] = {
      {value::Name::intern("random"), [](const double* a, std::size_t n) { return randomOf(numberAt(a, n, 0, 1)); }},
      {value::Name::intern("randomBetween"),
       [](const double* a, std::size_t n) { return randomBetweenOf(numberAt(a, n, 0, 0), numberAt(a, n, 1, 0)); }},
      {value::Name::intern("randomSign"),
       [](const double* a, std::size_t n) { return randomSignOf(numberAt(a, n, 0, 0.5)); }},
      {value::Name::intern("randomSigned"),
       [](const double* a, std::size_t n) { return randomSignedOf(numberAt(a, n, 0, 1)); }},
      {value::Name::intern("cos"), [](const double* a, std::size_t n) { return std::cos(numberAt(a, n, 0, 0)); }},
      {value::Name::intern("sin"), [](const double* a, std::size_t n) { return std::sin(numberAt(a, n, 0, 0)); }},
  };
  for (const auto& [n, function] : functions)
    if (n == name) return function;
  return nullptr;
}

void BlocMath::add(const char* name, Value v) { _members.emplace_back(value::Name::intern(name), std::move(v)); }

Value BlocMath::getStatic(std::string_view name) const { return getStaticMember(value::Name::intern(name)); }

Value BlocMath::getStaticMember(value::Name name) const {
  for (const auto& [n, v] : _members)
    if (n == name) return v;
  // An unknown name gives null, which makes DirectExpression::build refuse the expression.
  return {};
}

const Value& BlocMath::classValue() {
  // Made once and never deleted, so it stays valid during static destruction.
  // DirectExpression::appliesTo compares its heap address with what `math` holds, so there must be
  // only this one instance.
  static const Value* math = new Value(Value::classValue(value::Ref<value::ClassInfo>(new BlocMath())));
  return *math;
}

}  // namespace bloc
