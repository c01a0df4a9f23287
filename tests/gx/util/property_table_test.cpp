#include <gtest/gtest.h>

#include "gx/util/GxPropertyTable.h"
#include "value/Name.h"

using gx::util::GxProperties;
using gx::util::GxPropertyTable;
using gx::util::IGxPropertyHost;
using value::Name;

namespace {

struct Pair : IGxPropertyHost {
  double x = 0, y = 0;
  const GxPropertyTable& propertyTable() const override {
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
  ASSERT_TRUE(alpha->isNumber());
  alpha->setNumber(obj, -3);
  EXPECT_EQ(obj.setterCalls, 1);
  EXPECT_EQ(alpha->getNumber(obj), 0);  // the setter's clamp is seen

  const auto* twice = t.find("twice");
  ASSERT_NE(twice, nullptr);
  EXPECT_FALSE(twice->setNumber);  // read-only

  const auto* hits = t.find("hits");
  hits->setNumber(obj, 4.0);
  EXPECT_EQ(obj.hits, 4);

  const auto* scale = t.find("scale");
  ASSERT_NE(scale, nullptr);
  ASSERT_TRUE(scale->isObject());
  IGxPropertyHost* s = scale->getObject(obj);
  EXPECT_EQ(s, &obj.scale);
  s->propertyTable().find("x")->setNumber(*s, 2.5);
  EXPECT_EQ(obj.scale.x, 2.5);

  EXPECT_EQ(t.find("target")->getObject(obj), nullptr);
  EXPECT_EQ(t.find("missing"), nullptr);
}

}  // namespace
