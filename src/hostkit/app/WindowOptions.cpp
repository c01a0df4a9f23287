/*
 * Turns command-line arguments into changes to a set of window attributes. A table maps each
 * option name to a setter and to the wording of the values it takes; small factory functions build
 * the setters from pointers to members, so one parser and one range check serve many fields. The
 * argument loop splits each argument, looks its name up in the table, runs the setter, and turns
 * the returned reading into a warning, an entry in `given`, or both. Arguments without the window
 * prefix become parameters and bypass the table.
 */
#include "hostkit/app/WindowOptions.h"

#include <charconv>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <type_traits>

namespace hostkit::app {

namespace {

// An integer in decimal or "0x" hexadecimal with an optional sign, filling the whole text.
std::optional<long long> parseInteger(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // The prefix counts as hexadecimal when a digit position follows it: "0x10" gives 16, while a
  // bare "0x" stays decimal, stops at the "x" and is refused.
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  // `from_chars` reads a minus sign itself, so without this test "--5" would pass as 5 and "0x-5"
  // as -5.
  if (text.empty() || text[0] == '-' || text[0] == '+') return std::nullopt;
  long long value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // Both checks are needed: the error covers overflow and missing digits, the end pointer covers
  // trailing characters, as in "12px".
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return negative ? -value : value;
}

// The range is checked in `long long` before narrowing, so 2147483648 is refused instead of
// wrapping to a negative int.
std::optional<int> parseIntIn(std::string_view text, long long min, long long max) {
  auto value = parseInteger(text);
  if (!value || *value < min || *value > max) return std::nullopt;
  return static_cast<int>(*value);
}

constexpr long long kIntMax = 0x7FFFFFFF;
constexpr long long kIntMin = -kIntMax - 1;

// What an option made of its value.
enum class Reading {
  Taken,
  // Taken, though it is none of the values the option takes: a flag that is neither "true" nor
  // "false" is false.
  TakenAsFalse,
  // The value does not fit the option: the attribute is left as it was.
  Refused,
};

// Sets an attribute from an option's value.
using Setter = std::function<Reading(WindowAttributes&, std::string_view)>;

// An option: what sets it, and what values it takes (for the message about a value it did not
// take as written).
struct Option {
  Setter set;
  const char* takes = "";
};

// A flag is true exactly when its value is "true".
Reading setFlag(bool& field, std::string_view text) {
  field = text == "true";
  // The field is already written here, so "1" or "TRUE" switches the flag off and the reading
  // merely reports it.
  return field || text == "false" ? Reading::Taken : Reading::TakenAsFalse;
}

Option flag(bool WindowAttributes::*field) {
  return {[field](WindowAttributes& a, std::string_view v) { return setFlag(a.*field, v); }, "true or false"};
}
Option contextFlag(bool RenderContextAttributes::*field) {
  return {[field](WindowAttributes& a, std::string_view v) { return setFlag(a.context.*field, v); }, "true or false"};
}

// Taken when the value was set, else refused.
Reading taken(bool set) { return set ? Reading::Taken : Reading::Refused; }
// A whole number from `min` up, into an int field of the window or of its render context.
template <class Target>
Option integer(int Target::*field, long long min, const char* takes) {
  return {[field, min](WindowAttributes& a, std::string_view v) {
            auto n = parseIntIn(v, min, kIntMax);
            if (!n) return Reading::Refused;
            // The choice must be made at compile time: a pointer to a member of one struct does
            // not compile against the other, and the discarded branch is not instantiated.
            if constexpr (std::is_same_v<Target, WindowAttributes>)
              a.*field = *n;
            else
              a.context.*field = *n;
            return Reading::Taken;
          },
          takes};
}
// Negative coordinates are accepted, unlike sizes. A refused value leaves the optional untouched,
// so an unset position stays unset.
Option position(std::optional<int> WindowAttributes::*field) {
  return {[field](WindowAttributes& a, std::string_view v) {
            auto n = parseIntIn(v, kIntMin, kIntMax);
            if (n) a.*field = *n;
            return taken(n.has_value());
          },
          "a whole number"};
}
// Takes text as it is, even empty, and never refuses it, so the option has no `takes` wording.
Option contextText(std::optional<std::string> RenderContextAttributes::*field) {
  return {[field](WindowAttributes& a, std::string_view v) {
    a.context.*field = std::string(v);
    return Reading::Taken;
  }};
}

// Built once, on the first call. `std::less<>` lets a `string_view` be looked up without making a
// string. Some names share a field, such as "depth" and "depth-buffer"; the later argument then
// wins.
const std::map<std::string, Option, std::less<>>& windowOptions() {
  static const std::map<std::string, Option, std::less<>> options = {
      {"allow-high-dpi", flag(&WindowAttributes::allowHighDPI)},
      {"always-on-top", flag(&WindowAttributes::alwaysOnTop)},
      {"antialiasing", integer(&RenderContextAttributes::antialiasing, 0, "a whole number from 0")},
      {"background",
       {[](WindowAttributes& a, std::string_view v) {
          // Clearing the optional differs from colour 0, which is black and still clears the
          // window.
          if (v == "null") {
            a.context.background.reset();
          } else if (auto n = parseIntIn(v, 0, 0xFFFFFF)) {
            a.context.background = *n;
          } else {
            return Reading::Refused;
          }
          return Reading::Taken;
        },
        "a colour from 0 to 0xFFFFFF, or null"}},
      {"borderless", flag(&WindowAttributes::borderless)},
      {"colorDepth", integer(&RenderContextAttributes::colorDepth, 1, "a whole number from 1")},
      {"depth", contextFlag(&RenderContextAttributes::depth)},
      {"depth-buffer", contextFlag(&RenderContextAttributes::depth)},
      {"fullscreen", flag(&WindowAttributes::fullscreen)},
      {"hardware", contextFlag(&RenderContextAttributes::hardware)},
      {"height", integer(&WindowAttributes::height, 1, "a whole number from 1")},
      {"hidden", flag(&WindowAttributes::hidden)},
      {"maximized", flag(&WindowAttributes::maximized)},
      {"minimized", flag(&WindowAttributes::minimized)},
      {"render-type", contextText(&RenderContextAttributes::type)},
      {"renderer", contextText(&RenderContextAttributes::type)},
      {"render-version", contextText(&RenderContextAttributes::version)},
      {"renderer-version", contextText(&RenderContextAttributes::version)},
      {"resizable", flag(&WindowAttributes::resizable)},
      {"stencil", contextFlag(&RenderContextAttributes::stencil)},
      {"stencil-buffer", contextFlag(&RenderContextAttributes::stencil)},
      {"vsync", contextFlag(&RenderContextAttributes::vsync)},
      {"width", integer(&WindowAttributes::width, 1, "a whole number from 1")},
      {"x", position(&WindowAttributes::x)},
      {"y", position(&WindowAttributes::y)},
  };
  return options;
}

}  // namespace

// Arguments apply from left to right. If a valid width is followed by a refused one, the first
// value stays and "width" remains in `given`.
WindowOptions::Arguments WindowOptions::parseArguments(WindowAttributes& attributes,
                                                       const std::vector<std::string>& args) {
  constexpr std::string_view kWindowPrefix = "--window-";
  Arguments parsed;
  for (const std::string& arg : args) {
    // Splits at the first "=", so "a=b=c" gives key "a" and value "b=c".
    auto equals = arg.find('=');
    if (equals == std::string::npos || equals == 0) continue;
    std::string_view key = std::string_view(arg).substr(0, equals);
    std::string_view value = std::string_view(arg).substr(equals + 1);
    // The length test keeps a lone quote character from matching itself as both ends. One pair is
    // removed, not nested ones.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    // The prefix includes its last dash, so "--window=5" is a parameter, not an option.
    if (key.starts_with(kWindowPrefix)) {
      auto& options = windowOptions();
      const std::string_view name = key.substr(kWindowPrefix.size());
      auto it = options.find(name);
      if (it == options.end()) {
        parsed.warnings.push_back("Ignored " + arg + ": there is no window option \"" + std::string(name) + "\"");
        continue;
      }
      const Reading reading = it->second.set(attributes, value);
      const std::string takes = ": " + std::string(key) + " takes " + it->second.takes;
      if (reading == Reading::Refused) {
        parsed.warnings.push_back("Ignored " + arg + takes);
        continue;
      }
      if (reading == Reading::TakenAsFalse) parsed.warnings.push_back("Took " + arg + " as false" + takes);
      // Records the name as typed: "depth-buffer" does not also mark "depth" as given.
      parsed.given.emplace(name);
    } else {
      // `emplace` keeps the first value of a repeated key, whereas a repeated window option takes
      // the last accepted one.
      attributes.parameters.emplace(std::string(key), std::string(value));
    }
  }
  return parsed;
}

}  // namespace hostkit::app
