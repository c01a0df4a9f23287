/*
 * Pins down the dynamic value type: how numbers are stored, how values turn into numbers and text,
 * when two are equal, and how containers, enums and host objects are shared and freed. The
 * conversion rules sit in tables of cases that a loop checks one by one. Later tests reach members
 * by name through a property table and the global registry. The last ones stress lifetime with
 * deep nesting, heavy sharing and threads that end. Heap values are counted references, so a check
 * on live objects must come after every holder is gone.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "value/PropertyTable.h"
#include "value/Registry.h"
#include "value/Value.h"

using value::Kind;
using value::Value;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Both the range and the wholeness count: 255.0 becomes an Int, 256.0 is whole but out of range,
// and 254.5 is in range but has a fraction. Negative zero also becomes the Int 0, so its sign is
// lost.
TEST(ValueTest, WholeFloatsFromMinusOneTo255BecomeInts) {
  struct Case {
    double in;
    Kind kind;
  };
  const Case cases[] = {
      {-1.0, Kind::Int},    {0.0, Kind::Int},    {-0.0, Kind::Int},    {255.0, Kind::Int},   {16.0, Kind::Int},
      {256.0, Kind::Float}, {-2.0, Kind::Float}, {0.5, Kind::Float},   {254.5, Kind::Float}, {-0.5, Kind::Float},
      {kNaN, Kind::Float},  {kInf, Kind::Float}, {-kInf, Kind::Float}, {1e10, Kind::Float},
  };
  for (const auto& c : cases) {
    Value v(c.in);
    EXPECT_EQ(v.kind(), c.kind) << c.in;
    if (c.kind == Kind::Int) {
      EXPECT_EQ(v.asInt(), static_cast<int>(c.in)) << c.in;
    }
  }
  // The rule applies wherever a float becomes a value, containers included.
  Value a = Value::array({2.0, 2.5});
  EXPECT_TRUE(a.asArray().items[0].isInt());
  EXPECT_TRUE(a.asArray().items[1].isFloat());
  Value o = Value::object();
  o.asObject().set("x", 255.0);
  EXPECT_TRUE(o.asObject().get("x").isInt());
  // Integers stay integers whatever their value.
  EXPECT_TRUE(Value(100000).isInt());
  EXPECT_TRUE(Value(std::int64_t{-7}).isInt());
}

// Text is read as far as it makes a number and the rest is ignored, after leading white space and
// a sign. The two conversions stop at different places: "\t+3.5e2x" gives the int 3, ending at the
// point, but the float 350, which takes in the exponent. Text with no number gives 0. A float that
// is NaN or too large for 32 bits, such as 1e10, gives INT32_MIN.
TEST(ValueTest, ConversionsToIntAndFloat) {
  struct Case {
    Value in;
    std::int32_t asInt;
    double asFloat;
  };
  const Case cases[] = {
      {Value(), 0, 0.0},
      {Value(true), 1, 1.0},
      {Value(false), 0, 0.0},
      {Value(7), 7, 7.0},
      {Value(-2.7), -2, -2.7},
      {Value(1e10), INT32_MIN, 1e10},
      {Value::rawFloat(kNaN), INT32_MIN, kNaN},
      {Value(" -12abc"), -12, -12.0},
      {Value("abc"), 0, 0.0},
      {Value("\t+3.5e2x"), 3, 350.0},
      {Value("1e"), 1, 1.0},
      {Value(".5"), 0, 0.5},
      {Value("-"), 0, 0.0},
      {Value::array(), 0, 0.0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(value::toInt(c.in), c.asInt) << value::toText(c.in);
    double f = value::toFloat(c.in);
    // NaN is unequal to itself, so this case needs its own test and cannot use the comparison
    // below.
    if (std::isnan(c.asFloat)) {
      EXPECT_TRUE(std::isnan(f));
    } else {
      EXPECT_DOUBLE_EQ(f, c.asFloat) << value::toText(c.in);
    }
  }
}

// Floats print with at most 15 significant digits. One third therefore ends after fifteen 3s,
// 123456789012345 still fits in full, and 1e15, which would need sixteen digits, turns to exponent
// form. Texts inside containers are printed without quotes, and objects use a colon where maps use
// an arrow.
TEST(ValueTest, TextForms) {
  Value obj = Value::object();
  obj.asObject().set("a", 1);
  obj.asObject().set("b", "x");
  Value map = Value::stringMap();
  map.asMap().set("k", true);
  struct Case {
    Value in;
    const char* text;
  };
  const Case cases[] = {
      {Value(), "null"},
      {Value(true), "true"},
      {Value(-42), "-42"},
      {Value(16.0), "16"},
      {Value(0.1), "0.1"},
      {Value(1e21), "1e+21"},
      {Value(1.0 / 3.0), "0.333333333333333"},
      {Value(1.5e-7), "1.5e-07"},
      {Value(1e15), "1e+15"},
      {Value(123456789012345.0), "123456789012345"},
      {Value::rawFloat(kNaN), "NaN"},
      {Value(-kInf), "-Infinity"},
      {Value("plain"), "plain"},
      {Value::array({1, Value(), "s"}), "[1,null,s]"},
      {obj, "{a: 1, b: x}"},
      {map, "{k => true}"},
  };
  for (const auto& c : cases) EXPECT_EQ(value::toText(c.in), c.text);
}

// Numbers and booleans compare by numeric value, so true equals 1 and not 2, while text never
// turns into a number or boolean here: "1" differs from 1. NaN differs even from itself.
TEST(ValueTest, EqualityAndTruth) {
  Value arr = Value::array();
  Value hello = Value("hello");
  struct Case {
    Value a, b;
    bool equal;
  };
  const Case cases[] = {
      {Value(), Value(), true},
      {Value(), Value(0), false},
      {Value(1), Value(1.0), true},
      {Value(1), Value(true), true},
      {Value(true), Value(1.0), true},
      {Value(2), Value(true), false},
      {Value(300.5), Value(300.5), true},
      {Value::rawFloat(kNaN), Value::rawFloat(kNaN), false},
      {Value("1"), Value(1), false},
      {Value("true"), Value(true), false},
      {Value("ab"), Value("ab"), true},
      {Value("[]"), arr, true},  // a String against an object compares texts
      {arr, arr, true},
      {arr, Value::array(), false},  // other objects only by identity
      {Value(0), arr, true},         // an object counts as 0.0 against a number
      {Value(1), arr, false},
      {hello, hello, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(value::equals(c.a, c.b), c.equal) << value::toText(c.a) << " == " << value::toText(c.b);
    // The same pair the other way round: the answer must not depend on which operand comes first.
    EXPECT_EQ(value::equals(c.b, c.a), c.equal) << value::toText(c.b) << " == " << value::toText(c.a);
  }

  // Being true means being equal to one, not being nonzero: 1 and 1.0 hold, while 2, -1, 0.5 and
  // the text "true" fail.
  const Value holds[] = {Value(true), Value(1), Value::rawFloat(1.0)};
  const Value fails[] = {Value(),    Value(false),  Value(0),       Value(2),       Value(-1),
                         Value(0.5), Value("true"), Value::array(), Value::object()};
  for (const auto& v : holds) EXPECT_TRUE(value::isTrue(v)) << value::toText(v);
  for (const auto& v : fails) EXPECT_FALSE(value::isTrue(v)) << value::toText(v);
}

TEST(ValueTest, EnumValuesCompareByConstructorAndArguments) {
  // A constructor's index is its place in this list, so Red is 0 and Rgb is 1; make accepts either
  // the name or the index.
  auto colour = value::make<value::EnumInfo>("Colour", std::vector<std::string>{"Red", "Rgb"});
  Value red1 = colour->make("Red");
  Value red2 = colour->make(0);
  Value rgb1 = colour->make("Rgb", {1, 2, 3});
  Value rgb2 = colour->make("Rgb", {1, 2, 3});
  Value rgb3 = colour->make("Rgb", {1, 2, 4});
  EXPECT_TRUE(value::equals(red1, red2));
  EXPECT_TRUE(value::equals(rgb1, rgb2));
  EXPECT_FALSE(value::equals(rgb1, rgb3));
  EXPECT_FALSE(value::equals(red1, rgb1));
  EXPECT_EQ(value::toText(rgb1), "Rgb(1,2,3)");
  EXPECT_EQ(value::toText(red1), "Red");
  EXPECT_EQ(rgb1.asEnumValue().constructorName(), "Rgb");
  try {
    // With two constructors, index 5 names none and make must throw. FAIL is reached when it
    // returns normally, which would otherwise let the test pass unnoticed.
    colour->make(5);
    FAIL() << "no error";
  } catch (const value::Thrown& e) {
    EXPECT_STREQ(e.what(), "Unknown enum index Colour@5");
    EXPECT_TRUE(e.value().isString());
  }
}

TEST(ValueTest, HeapKindsAreSharedAndFreedWithTheLastCopy) {
  // Static because a local class cannot use the automatic variables of the function around it.
  static int alive = 0;
  struct Probe : value::HostObject {
    Probe() { ++alive; }
    ~Probe() override { --alive; }
  };
  {
    Value a = Value::host(value::make<Probe>());
    Value b = a;
    Value holder = Value::array({a});
    EXPECT_EQ(a.heap(), b.heap());
    // The three holders are a, b and the array's element.
    EXPECT_EQ(a.heap()->useCount(), 3u);
    // A move hands over the reference instead of adding one: b becomes null, moved takes its
    // place, and the count stays at 3.
    Value moved = std::move(b);
    EXPECT_TRUE(b.isNull());
    EXPECT_EQ(a.heap()->useCount(), 3u);
    EXPECT_EQ(alive, 1);
  }
  EXPECT_EQ(alive, 0);

  // Changing a shared container is seen through every copy.
  Value x = Value::array();
  Value y = x;
  y.asArray().push(1);
  EXPECT_EQ(x.asArray().size(), 1u);
  // Scalars stay small and inline.
  EXPECT_EQ(sizeof(Value), 16u);
}

// Twenty fields go in, and the twenty-first set hits an existing name, so the size stays 20.
// Removing f0 shifts the later fields forward, and f19 must still be found at its new place.
TEST(ValueTest, ObjectsKeepFieldOrderAndFindFieldsAtAnySize) {
  value::Object o;
  for (int i = 0; i < 20; ++i) o.set('f' + std::to_string(i), i);
  o.set("f3", "again");  // overwriting keeps the position
  ASSERT_EQ(o.size(), 20u);
  EXPECT_EQ(o.fields()[3].first, "f3");
  EXPECT_EQ(o.get("f3").asString(), "again");
  EXPECT_TRUE(o.remove("f0"));
  EXPECT_FALSE(o.has("f0"));
  EXPECT_EQ(o.get("f19").asInt(), 19);
  EXPECT_EQ(o.fieldNames().front(), "f1");
  EXPECT_TRUE(o.get("missing").isNull());
}

TEST(ValueTest, MapsNormaliseKeysByTheirKind) {
  Value s = Value::stringMap();
  s.asMap().set(Value(1), "one");  // a StringMap key is the key's text
  EXPECT_EQ(s.asMap().get("1").asString(), "one");
  EXPECT_TRUE(s.asMap().entries()[0].first.isString());

  Value i = Value::intMap();
  // The key 2 is set twice: the second value replaces the first and the entry stays in front,
  // leaving two entries.
  i.asMap().set(Value(2), "a");
  i.asMap().set(Value(-5), "b");
  i.asMap().set(Value(2), "c");
  ASSERT_EQ(i.asMap().size(), 2u);
  EXPECT_EQ(i.asMap().get(2).asString(), "c");
  EXPECT_EQ(i.asMap().entries()[0].first.asInt(), 2);  // first-set order kept
  EXPECT_TRUE(i.asMap().remove(2));
  // The entry for 2 stood before this one, so the lookup must still work after the removal has
  // moved it.
  EXPECT_EQ(i.asMap().get(-5).asString(), "b");

  Value k1 = Value::array(), k2 = Value::array();
  Value o = Value::objectMap();
  o.asMap().set(k1, 1);
  o.asMap().set(k2, 2);
  EXPECT_EQ(o.asMap().size(), 2u);  // equal contents, different objects
  EXPECT_EQ(o.asMap().get(k1).asInt(), 1);

  auto e = value::make<value::EnumInfo>("E", std::vector<std::string>{"A", "B"});
  Value m = Value::enumValueMap();
  m.asMap().set(e->make("B", {1}), "x");
  // The key is built anew for the lookup, so it is found by constructor and arguments and not by
  // identity, unlike the keys of the object map above.
  EXPECT_EQ(m.asMap().get(e->make("B", {1})).asString(), "x");  // by structure
  EXPECT_TRUE(m.asMap().get(e->make("B", {2})).isNull());
}

// A saved-record-like host class with a property table.
struct Point : value::HostObject {
  int x = 0;
  double weight = 0;
  // Members added with field are listed by storedFields, in the order they were added; those added
  // with add can be read but are not listed. So fieldNames gives x and weight and leaves out norm,
  // which is computed from x.
  static const value::PropertyTable<Point>& table() {
    static const auto* t = [] {
      auto* p = new value::PropertyTable<Point>();
      p->field(
          "x", [](Point& s) { return Value(s.x); }, [](Point& s, const Value& v) { s.x = value::toInt(v); });
      p->field(
          "weight", [](Point& s) { return Value(s.weight); },
          [](Point& s, const Value& v) { s.weight = value::toFloat(v); });
      p->add("norm", [](Point& s) { return Value(std::abs(s.x)); });
      return p;
    }();
    return *t;
  }
  std::string_view className() const override { return "test.Point"; }
  Value getProperty(std::string_view n) override { return table().get(*this, n); }
  bool setProperty(std::string_view n, const Value& v) override { return table().set(*this, n, v); }
  std::vector<std::string> fieldNames() const override { return table().storedFields(); }
};

TEST(ValueTest, MembersByName) {
  // The registry is shared by the whole process, so the class is removed again at the end of the
  // test. Between the two calls, createEmpty makes an instance from the class name alone.
  auto cls = value::Registry::global().addHostClass<Point>("test.Point");
  Value p = value::Registry::global().findClass("test.Point")->createEmpty();
  ASSERT_EQ(p.kind(), Kind::Host);
  value::setProperty(p, "x", -4);
  EXPECT_EQ(value::getProperty(p, "x").asInt(), -4);
  EXPECT_EQ(value::getProperty(p, "norm").asInt(), 4);
  EXPECT_TRUE(value::getProperty(p, "nothing").isNull());
  EXPECT_FALSE(p.asHost().setProperty("norm", 1));  // read-only
  EXPECT_EQ(p.asHost().fieldNames(), (std::vector<std::string>{"x", "weight"}));
  EXPECT_EQ(value::toText(p), "test.Point");

  Value o = Value::object();
  value::setProperty(o, "made", 1);  // a missing field is created
  EXPECT_EQ(value::getProperty(o, "made").asInt(), 1);
  EXPECT_EQ(value::getProperty(Value("abc"), "length").asInt(), 3);
  EXPECT_EQ(value::getProperty(Value::array({1, 2}), "length").asInt(), 2);
  EXPECT_TRUE(value::getProperty(Value(), "x").isNull());

  // The function ignores its first parameter, the object it is called on, which is why the call
  // below can pass null there. It reads args[0] without checking the count, so callers must pass
  // at least one argument.
  auto twice = value::make<value::NativeFunction>(
      [](const Value&, std::span<const Value> args) { return Value(value::toInt(args[0]) * 2); });
  Value f = Value::function(twice);
  Value args[] = {Value(21)};
  EXPECT_EQ(value::callMethod(Value(), f, args).asInt(), 42);
  // An Int is not callable, and the call reports this by throwing instead of returning null.
  EXPECT_THROW(value::callMethod(Value(), Value(3), args), value::Thrown);
  value::Registry::global().removeClass("test.Point");
  EXPECT_FALSE(value::Registry::global().findClass("test.Point"));
}

// Asking for the wrong kind has two outcomes: asString throws an error that names both kinds,
// while getArray returns a null pointer the caller can test. asNumber accepts an Int and widens
// it.
TEST(ValueTest, CheckedReadsRaiseOnTheWrongKind) {
  try {
    Value(1).asString();
    FAIL() << "no error";
  } catch (const value::Thrown& e) {
    EXPECT_STREQ(e.what(), "Expected String, got Int");
  }
  EXPECT_EQ(Value(1).getArray(), nullptr);
  EXPECT_DOUBLE_EQ(Value(3).asNumber(), 3.0);
}

// Values nested a million deep are freed level by level, and values that
// hold one container many times over print a bounded text.
TEST(ValueTest, DeepAndSharedValuesStayCheapToFreeAndPrint) {
  Value v = Value::array();
  // Each round puts the previous array inside a new one, beside an empty object. Dropping the
  // outermost reference then frees the whole chain; a destructor that called itself for each level
  // could run out of stack.
  for (int i = 0; i < 1000000; ++i) v = Value::array({v, Value::object()});
  v = Value();

  Value wide = Value::array();
  // Ten rounds create only ten new arrays, but each holds the previous one ten times, so a full
  // print would visit the innermost array 10^10 times. The text must stay under 2 << 20, that is
  // 2097152 characters.
  for (int i = 0; i < 10; ++i) wide = Value::array({wide, wide, wide, wide, wide, wide, wide, wide, wide, wide});
  const std::string text = value::toText(wide);
  EXPECT_LT(text.size(), 2u << 20);
  EXPECT_EQ(text.substr(0, 3), "[[[");
}

// Each thread frees through its own queue of waiting values; the queue goes with its thread, and
// threads made later (the workers that load in the background) find a sound heap.
TEST(ValueTest, ValuesFreedOnThreadsThatEndAreFreedOnce) {
  // Atomic because four threads create and destroy probes at once.
  static std::atomic<int> alive = 0;
  struct Probe : value::HostObject {
    Probe() { ++alive; }
    ~Probe() override { --alive; }
  };
  for (int round = 0; round < 8; ++round) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([] {
        Value v = Value::array();
        for (int i = 0; i < 100; ++i) v = Value::array({v, Value::host(value::make<Probe>()), Value::object()});
        v = Value();
      });
    // A thread must be joined before its object is destroyed, or the program terminates. Joining
    // also ensures that the count read after the last round includes every destructor the threads
    // ran.
    for (std::thread& thread : threads) thread.join();
  }
  EXPECT_EQ(alive.load(), 0);
  // Builds and frees once more on the main thread, after 32 threads have come and gone.
  Value after = Value::array({Value::array(), Value::object()});
  after = Value();
}

}  // namespace
