/*
 * The operations here dispatch on a value's Kind and keep nothing between calls. Text is built by
 * appendText, which recurses through containers into one shared string under a depth and a length
 * limit. equalsAt compares numbers by value, strings by text and enum values by structure, and
 * goes through toText when a string meets something that is neither null nor a number. toFloat
 * skips white space and leaves the rest to scanNumber, while toInt reads the digits itself, so the
 * two can differ on one string. Member reads and writes are forwarded to the object, host or
 * class.
 */
#include "value/Dynamic.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace value {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool numberLike(const Value& v) { return v.kind() == Kind::Bool || v.kind() == Kind::Int || v.kind() == Kind::Float; }

double numberOf(const Value& v) {
  switch (v.kind()) {
    case Kind::Bool: return v.asBool() ? 1.0 : 0.0;
    case Kind::Int: return v.asInt();
    case Kind::Float: return v.asFloat();
    default: return 0.0;
  }
}

// Valid for Bool and Int only; equalsAt rules out Floats before calling it.
std::int32_t intOf(const Value& v) { return v.kind() == Kind::Bool ? (v.asBool() ? 1 : 0) : v.asInt(); }

// Depth counts from 0, so 17 levels are written; an array that holds itself then ends in "..."
// instead of recursing forever. equalsAt applies the same limit to nested enum values.
constexpr int kMaxTextDepth = 16;
// Text forms stop growing here: a value that holds the same container many
// times over would otherwise print exponentially long.
constexpr std::size_t kMaxTextLength = 1 << 20;

// Gives local time to the second. Rounding down keeps times before 1970 in their own second: -1 ms
// becomes second -1, where truncation would give 0.
std::string dateText(double ms) {
  // Seconds far past what the calendar can show are printed as the number.
  const double seconds = std::floor(ms / 1000.0);
  constexpr double kCalendarSeconds = 1e17;  // about three billion years either way
  // Written as a negated test so that NaN, which fails every comparison, also leaves here before
  // the cast.
  if (!(std::abs(seconds) < kCalendarSeconds)) return formatFloat(ms);
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  // The limit above still admits years too large for the int in tm, for which localtime_r returns
  // null.
  if (!localtime_r(&t, &tm)) return formatFloat(ms);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

void appendText(std::string& out, const Value& v, int depth);

void appendSequence(std::string& out, const std::vector<Value>& items, int depth, const char* open, const char* sep,
                    const char* close) {
  out += open;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Tested between items, so a single long string can overshoot the limit; the closing bracket
    // is written even after a cut.
    if (out.size() >= kMaxTextLength) {
      out += "...";
      break;
    }
    if (i) out += sep;
    appendText(out, items[i], depth + 1);
  }
  out += close;
}

void appendText(std::string& out, const Value& v, int depth) {
  if (depth > kMaxTextDepth) {
    out += "...";
    return;
  }
  switch (v.kind()) {
    case Kind::Null: out += "null"; return;
    case Kind::Bool: out += v.asBool() ? "true" : "false"; return;
    case Kind::Int: out += std::to_string(v.asInt()); return;
    case Kind::Float: out += formatFloat(v.asFloat()); return;
    case Kind::String: out += v.asString(); return;
    case Kind::Array: appendSequence(out, v.asArray().items, depth, "[", ",", "]"); return;
    case Kind::List: appendSequence(out, v.asArray().items, depth, "{", ", ", "}"); return;
    case Kind::StringMap:
    case Kind::IntMap:
    case Kind::ObjectMap:
    case Kind::EnumValueMap: {
      out += '{';
      bool first = true;
      for (const auto& [k, x] : v.asMap().entries()) {
        if (out.size() >= kMaxTextLength) {
          out += "...";
          break;
        }
        if (!first) out += ", ";
        first = false;
        appendText(out, k, depth + 1);
        out += " => ";
        appendText(out, x, depth + 1);
      }
      out += '}';
      return;
    }
    case Kind::Object: {
      out += '{';
      bool first = true;
      for (const auto& [name, x] : v.asObject().fields()) {
        if (out.size() >= kMaxTextLength) {
          out += "...";
          break;
        }
        if (!first) out += ", ";
        first = false;
        out += name;
        out += ": ";
        appendText(out, x, depth + 1);
      }
      out += '}';
      return;
    }
    case Kind::Function: out += v.asFunction().toText(); return;
    case Kind::Class: out += v.asClass().name(); return;
    case Kind::Enum: out += v.asEnum().name(); return;
    case Kind::EnumValue: {
      const EnumValue& e = v.asEnumValue();
      out += e.type->render(e);
      return;
    }
    case Kind::Bytes: {
      const auto& d = v.asBytes().data;
      out.append(d.begin(), d.end());
      return;
    }
    case Kind::Date: out += dateText(v.asDate().milliseconds); return;
    case Kind::Host: out += v.asHost().toText(); return;
  }
}

bool equalsAt(const Value& a, const Value& b, int depth) {
  // Null must be settled first: further down, null against 0 would reach the zero test and null
  // against "null" the text comparison, and both would come out equal.
  if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
  bool an = numberLike(a), bn = numberLike(b);
  if (an && bn) {
    // Bool counts as 1 or 0 here, so true equals 1. With a Float on either side both become
    // doubles, which hold every 32-bit Int exactly.
    if (!a.isFloat() && !b.isFloat()) return intOf(a) == intOf(b);
    return numberOf(a) == numberOf(b);
  }
  if (a.isString() && b.isString()) return a.asString() == b.asString();
  // A string never equals a number, even when the texts agree: "5" and 5 differ. Without this line
  // the text comparison below would make them equal.
  if ((a.isString() && bn) || (b.isString() && an)) return false;
  if (a.isString()) return a.asString() == toText(b);
  if (b.isString()) return toText(a) == b.asString();
  // The other side is now neither null, number nor string. Only zero matches it, so 0 and false
  // equal an array while 1 does not.
  if (an) return numberOf(a) == 0.0;
  if (bn) return numberOf(b) == 0.0;
  if (a.kind() == Kind::EnumValue && b.kind() == Kind::EnumValue) {
    const EnumValue& x = a.asEnumValue();
    const EnumValue& y = b.asEnumValue();
    if (&x == &y) return true;
    // Past the depth limit, enum values that are not the same object count as different, which
    // bounds the recursion through args.
    if (depth > kMaxTextDepth) return false;
    if (x.type.get() != y.type.get() && x.type->name() != y.type->name()) return false;
    if (x.index != y.index || x.args.size() != y.args.size()) return false;
    for (std::size_t i = 0; i < x.args.size(); ++i)
      if (!equalsAt(x.args[i], y.args[i], depth + 1)) return false;
    return true;
  }
  // Everything left compares by identity: two separate arrays with the same items are unequal.
  return a.heap() == b.heap();
}

}  // namespace

NumberPrefix scanNumber(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < s.size() && isDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return {};
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    // The exponent is looked at with a second index and taken only if it has digits: "1.5e+x"
    // gives 1.5 with length 3.
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    std::size_t expDigits = 0;
    while (j < s.size() && isDigit(s[j])) ++j, ++expDigits;
    if (expDigits > 0) i = j;
  }
  std::string_view text = s.substr(0, i);
  // from_chars accepts a leading minus but not a plus.
  std::string_view body = text[0] == '+' ? text.substr(1) : text;
  double d = 0;
  auto res = std::from_chars(body.data(), body.data() + body.size(), d, std::chars_format::general);
  // On a range error from_chars leaves d untouched, so strtod supplies the result instead: "1e999"
  // becomes infinity. It needs a terminated string, hence the copy.
  if (res.ec == std::errc::result_out_of_range || res.ptr != body.data() + body.size()) {
    std::string copy(body);
    d = std::strtod(copy.c_str(), nullptr);
  }
  return {d, i};
}

std::int32_t toInt(const Value& v) {
  switch (v.kind()) {
    case Kind::Int: return v.asInt();
    case Kind::Bool: return v.asBool() ? 1 : 0;
    case Kind::Float: {
      double d = v.asFloat();
      // Casting a double whose truncated value does not fit is undefined, so those are caught
      // first. The lower bound is one below INT32_MIN because -2147483648.5 still truncates into
      // range.
      if (std::isnan(d) || d >= 2147483648.0 || d <= -2147483649.0) return INT32_MIN;
      return static_cast<std::int32_t>(d);
    }
    case Kind::String: {
      const std::string& s = v.asString();
      std::size_t i = 0;
      while (i < s.size() && isSpace(s[i])) ++i;
      bool negative = false;
      if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
      // Unsigned arithmetic makes long digit runs wrap modulo 2^32 without undefined overflow:
      // "4294967297" gives 1. The sign is applied last, so "-5x" gives -5.
      std::uint32_t n = 0;
      while (i < s.size() && isDigit(s[i])) n = n * 10u + static_cast<std::uint32_t>(s[i++] - '0');
      return static_cast<std::int32_t>(negative ? 0u - n : n);
    }
    default: return 0;
  }
}

// Unlike toInt, strings may have a fraction and an exponent: "1e3" is 1000 here and 1 there.
double toFloat(const Value& v) {
  switch (v.kind()) {
    case Kind::Int: return v.asInt();
    case Kind::Float: return v.asFloat();
    case Kind::Bool: return v.asBool() ? 1.0 : 0.0;
    case Kind::String: {
      std::string_view s = v.asString();
      std::size_t i = 0;
      while (i < s.size() && isSpace(s[i])) ++i;
      return scanNumber(s.substr(i)).value;
    }
    default: return 0.0;
  }
}

std::string formatFloat(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
  char buf[40];
  // Fifteen digits hide rounding noise, so 0.1 + 0.2 prints as 0.3, and a whole Float such as 3.0
  // prints as 3.
  std::snprintf(buf, sizeof buf, "%.15g", d);
  return buf;
}

std::string toText(const Value& v) {
  if (v.isString()) return v.asString();
  std::string out;
  appendText(out, v, 0);
  return out;
}

bool equals(const Value& a, const Value& b) { return equalsAt(a, b, 0); }

// Stricter than a nonzero test: 2 and "true" are both not true.
bool isTrue(const Value& v) {
  switch (v.kind()) {
    case Kind::Bool: return v.asBool();
    case Kind::Int: return v.asInt() == 1;
    case Kind::Float: return v.asFloat() == 1.0;
    default: return false;  // null, strings and objects never equal true
  }
}

bool isObject(const Value& v) {
  switch (v.kind()) {
    case Kind::Null:
    case Kind::Bool:
    case Kind::Int:
    case Kind::Float:
    case Kind::Function:
    case Kind::EnumValue: return false;
    default: return true;
  }
}

Value getProperty(const Value& object, std::string_view name) {
  switch (object.kind()) {
    case Kind::Object: return object.asObject().get(name);
    case Kind::Host: return object.asHost().getProperty(name);
    case Kind::Class: return object.asClass().getStatic(name);
    case Kind::String:
      // Counts bytes, so a character stored as two bytes adds 2.
      if (name == "length") return Value(static_cast<std::int32_t>(object.asString().size()));
      return {};
    case Kind::Array:
    case Kind::List:
      if (name == "length") return Value(static_cast<std::int32_t>(object.asArray().size()));
      return {};
    default: return {};
  }
}

void setProperty(const Value& object, std::string_view name, const Value& v) {
  switch (object.kind()) {
    case Kind::Object: object.asObject().set(name, v); return;
    case Kind::Host: object.asHost().setProperty(name, v); return;
    case Kind::Class: object.asClass().setStatic(name, v); return;
    // Writes to other kinds are silently dropped, including "length" of an array.
    default: return;
  }
}

Value callMethod(const Value& self, const Value& function, std::span<const Value> args) {
  if (function.kind() != Kind::Function) fail("Invalid call");
  return function.asFunction().call(self, args);
}

}  // namespace value
