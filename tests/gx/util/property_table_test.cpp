/*
 * Exercises property tables that let code read and write an object's members by name at run time.
 * Three small hosts each build their table once and hand it out through propertyTable(); the
 * derived host's table points at its parent's, so a lookup that starts at the child also reaches
 * the parent's members. The first test works on the found member itself, the second goes through
 * the table's own get, set and has. Both take the table from an object whose class defines none,
 * so the virtual call lands on the parent's.
 */
#include <gtest/gtest.h>

#include "gx/util/GxPropertyTable.h"
#include "value/Name.h"
#include "value/Value.h"

using gx::util::GxProperties;
using gx::util::GxPropertyTable;
using gx::util::IGxPropertyHost;
using value::Name;
using value::Value;

namespace {

struct Pair : IGxPropertyHost {
  double x = 0, y = 0;
  const GxPropertyTable& propertyTable() const override {
    // The function-local static is built on the first call and lives until the program ends, so
    // the returned reference outlives the object it was asked from.
    static const GxPropertyTable table = GxProperties<Pair>().field("x", &Pair::x).field("y", &Pair::y);
    return table;
  }
};

struct Base : IGxPropertyHost {
  int hits = 0;
  double _alpha = 1;
  int setterCalls = 0;
  double get_alpha() { return _alpha; }
  double set_alpha(double v) {
    ++setterCalls;
    return _alpha = v < 0 ? 0 : v;
  }
  // Static, so that Derived can name this table as its parent without having an object; the
  // address has to stay valid for as long as the child's table is used.
  static const GxPropertyTable& classTable() {
    static const GxPropertyTable table = GxProperties<Base>()
                                             .number("alpha", &Base::get_alpha, &Base::set_alpha)
                                             .field("hits", &Base::hits)
                                             .number("twice", [](Base& b) { return b._alpha * 2; });
    return table;
  }
  const GxPropertyTable& propertyTable() const override { return classTable(); }
};

struct Derived : Base {
  Pair scale;
  Pair* target = nullptr;
  const GxPropertyTable& propertyTable() const override {
    static const GxPropertyTable table = GxProperties<Derived>(&Base::classTable())
                                             .object("scale", &Derived::scale)
                                             .object("target", &Derived::target)
                                             .field("hits", &Derived::hits);
    return table;
  }
};

struct Unregistered : Derived {};

TEST(UtilName, EqualTextsShareOneName) {
  Name a("scale"), b(std::string("sca") + "le"), c("x");
  EXPECT_EQ(a, b);
  EXPECT_EQ(&a.str(), &b.str());
  EXPECT_NE(a, c);
  EXPECT_TRUE(Name().str().empty());
}

TEST(UtilPropertyTable, NumbersGoThroughTheirAccessorsAndObjectsCanBeWalked) {
  Unregistered obj;  // inherits its parent's table
  const GxPropertyTable& t = obj.propertyTable();

  const auto* alpha = t.find("alpha");
  ASSERT_NE(alpha, nullptr);
  ASSERT_TRUE(alpha->get);
  // Passes through set_alpha, which counts the call and stores 0 in place of -3; a write straight
  // to _alpha would leave the count at 0 and the value at -3.
  alpha->set(obj, Value(-3));
  EXPECT_EQ(obj.setterCalls, 1);
  EXPECT_EQ(alpha->get(obj).asNumber(), 0);  // the setter's clamp is seen

  const auto* twice = t.find("twice");
  ASSERT_NE(twice, nullptr);
  EXPECT_FALSE(twice->set);  // read-only

  const auto* hits = t.find("hits");
  hits->set(obj, Value(4.0));
  EXPECT_EQ(obj.hits, 4);

  const auto* scale = t.find("scale");
  ASSERT_NE(scale, nullptr);
  ASSERT_TRUE(scale->isObject());
  IGxPropertyHost* s = scale->object(obj);
  EXPECT_EQ(s, &obj.scale);
  s->propertyTable().find("x")->set(*s, Value(2.5));
  EXPECT_EQ(obj.scale.x, 2.5);

  // Here the member is found but its pointer is null, so object() gives null; for an unknown name
  // find() itself gives null and there is no member to call.
  EXPECT_EQ(t.find("target")->object(obj), nullptr);
  EXPECT_EQ(t.find("missing"), nullptr);
}

// The engine's tables are the value layer's: reads and writes by text or by
// interned name (as scripts make them) reach the same members, parents included,
// and a copied table keeps finding its members.
TEST(UtilPropertyTable, ByNameReadsAndWritesGoThroughTheSameMembers) {
  Unregistered obj;
  const GxPropertyTable& t = obj.propertyTable();
  EXPECT_TRUE(t.set(obj, "alpha", Value(0.5)));
  EXPECT_EQ(obj.get_alpha(), 0.5);
  // The 0.5 just written to alpha, doubled by the getter.
  EXPECT_EQ(t.get(obj, Name("twice")).asNumber(), 1.0);
  EXPECT_TRUE(t.set(obj, Name("hits"), Value(7)));
  EXPECT_EQ(obj.hits, 7);
  EXPECT_FALSE(t.set(obj, "twice", Value(1)));  // read-only
  EXPECT_FALSE(t.set(obj, "missing", Value(1)));
  EXPECT_TRUE(t.get(obj, "scale").isNull());  // an object member has no value
  EXPECT_TRUE(t.has("alpha") && t.has("scale") && !t.has("missing"));

  const GxPropertyTable copy = t;
  ASSERT_NE(copy.find(Name("scale")), nullptr);
  EXPECT_EQ(copy.find(Name("scale"))->object(obj), &obj.scale);
  EXPECT_EQ(copy.find("alpha"), t.find("alpha"));  // the parent's member, shared
}

}  // namespace
