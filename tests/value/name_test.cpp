/*
 * Checks that equal texts give one interned name, and that a host class answers to such names.
 * Reads and writes go through the object's own member calls and straight to its property table,
 * which pairs a name with a getter and, for writable members, a setter.
 */
#include <gtest/gtest.h>

#include "value/Name.h"
#include "value/PropertyTable.h"
#include "value/Value.h"

using value::Name;
using value::Value;

namespace {

TEST(NameTest, EqualTextsShareOneEntry) {
  Name a = Name::intern("speed");
  // Joined at run time, so the equality below cannot come from two uses of one string literal.
  Name b{std::string("spe") + "ed"};
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.id(), b.id());
  EXPECT_NE(a, Name::intern("speed2"));
  EXPECT_EQ(a.str(), "speed");
  EXPECT_TRUE(Name().isNull());
  EXPECT_EQ(Name().str(), "");
}

struct Gauge : value::HostObject {
  double level = 0;
  static const value::PropertyTable<Gauge>& table() {
    // Built on the first call and never deleted, so the returned reference stays valid until the
    // process ends.
    static const auto* t = [] {
      auto* p = new value::PropertyTable<Gauge>();
      p->add(
          "level", [](Gauge& g) { return Value(g.level); },
          [](Gauge& g, const Value& v) { g.level = value::toFloat(v); });
      // Added without a setter, so a write to this name is refused and returns false.
      p->add("double", [](Gauge& g) { return Value(g.level * 2); });
      return p;
    }();
    return *t;
  }
  Value getProperty(std::string_view n) override { return table().get(*this, n); }
  bool setProperty(std::string_view n, const Value& v) override { return table().set(*this, n, v); }
};

// Members reached by interned name behave as by text, whether the class answers
// them from its table's index or through the text fallback.
TEST(NameTest, HostMembersByName) {
  Gauge g;
  EXPECT_TRUE(g.setMember(Name::intern("level"), Value(300.5)));
  EXPECT_EQ(g.getMember(Name::intern("double")).asNumber(), 601);
  EXPECT_FALSE(g.setMember(Name::intern("double"), Value(1)));  // read-only
  EXPECT_TRUE(g.getMember(Name::intern("missing")).isNull());
  EXPECT_EQ(Gauge::table().get(g, Name::intern("level")).asNumber(), 300.5);
  EXPECT_TRUE(Gauge::table().get(g, Name::intern("never-added-anywhere")).isNull());
  EXPECT_FALSE(Gauge::table().set(g, Name(), Value(1)));
}

}  // namespace
