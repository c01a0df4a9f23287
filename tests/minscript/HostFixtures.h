// Host objects shaped like the ones patterns see: a read-only accessor with
// number properties (as `this` and `shot`), and a class of static functions
// (as `math`).
#pragma once

#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "value/Name.h"
#include "value/PropertyTable.h"
#include "value/Value.h"

namespace fixtures {

using value::Value;

class Probe final : public value::HostObject {
 public:
  double x = 10, y = -4, speed = 3, direction = 90;

  static const value::PropertyTable<Probe>& table() {
    static const auto* t = [] {
      auto* p = new value::PropertyTable<Probe>();
      p->add("x", [](Probe& s) { return Value(s.x); });
      p->add("y", [](Probe& s) { return Value(s.y); });
      p->add("speed", [](Probe& s) { return Value(s.speed); });
      p->add("direction", [](Probe& s) { return Value(s.direction); });
      p->add("direction_to_target", [](Probe& s) { return Value(s.direction + 45); });
      return p;
    }();
    return *t;
  }
  Value getProperty(std::string_view name) override { return table().get(*this, name); }
  bool setProperty(std::string_view, const Value&) override { return false; }  // read-only
  Value getMember(value::Name name) override { return table().get(*this, name); }
  bool setMember(value::Name, const Value&) override { return false; }
  std::string toText() const override { return "Probe"; }
};

// Static functions and constants reached by name; the function values are made
// once, so a call only copies a reference.
class TestMath final : public value::ClassInfo {
 public:
  TestMath() : ClassInfo("TestMath") {
    add("PI", Value(3.141592653589793));
    addFunction("twice", [](const Value&, std::span<const Value> a) {
      return Value(2 * value::toFloat(a.empty() ? Value() : a[0]));
    });
    // deterministic stand-in for a random draw: half the argument, signed
    addFunction("randomSigned", [](const Value&, std::span<const Value> a) {
      double max = a.empty() || a[0].isNull() ? 1.0 : value::toFloat(a[0]);
      return Value(-0.5 * max);
    });
    addFunction("count", [](const Value&, std::span<const Value> a) { return Value(static_cast<int32_t>(a.size())); });
  }
  Value getStatic(std::string_view name) const override {
    for (const auto& [n, v] : _members)
      if (n == name) return v;
    return {};
  }
  Value getStaticMember(value::Name name) const override {
    for (const auto& [n, v] : _members)
      if (n == name) return v;
    return {};
  }

 private:
  void add(const char* name, Value v) { _members.emplace_back(value::Name::intern(name), std::move(v)); }
  void addFunction(const char* name, Value (*body)(const Value&, std::span<const Value>)) {
    add(name, Value::function(value::make<value::NativeFunction>(body, name)));
  }
  std::vector<std::pair<value::Name, Value>> _members;
};

}  // namespace fixtures
