/*
 * Checks the text format of saved values from both sides: the exact text Serializer writes, the
 * value Unserializer reads and where it stops, and the message for each refused text. Many reading
 * tests write the value out again, so that a short text shows what was read. Classes and
 * enumerations are looked up in the global Registry, so they must be registered before a text that
 * names them is read; the fixture adds the record classes, and tests that add an enumeration
 * remove it again. The later tests set the size and depth bounds of reader and writer against each
 * other.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "RecordClasses.h"
#include "save/Serializer.h"
#include "save/Unserializer.h"
#include "support/environment.h"
#include "value/Registry.h"
#include "value/Value.h"

using save::Serializer;
using save::Unserializer;
using value::Kind;
using value::Value;

namespace {

// NaN is unequal to itself, so the tests look for it by its letter "k" or with std::isnan.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Fields are set in the order of the list, and the expected texts depend on that order.
Value object(std::initializer_list<std::pair<const char*, Value>> fields) {
  Value o = Value::object();
  for (const auto& [k, v] : fields) o.asObject().set(k, v);
  return o;
}

// A null resolver leaves the reader with its default one. Only value::Thrown is turned into text;
// an exception of another type escapes and fails the test.
std::string errorOf(const std::string& text, std::shared_ptr<save::Resolver> resolver = nullptr) {
  try {
    Unserializer u(text);
    if (resolver) u.setResolver(resolver);
    u.unserialize();
  } catch (const value::Thrown& e) {
    return e.what();
  }
  return "(no error)";
}

class FormatTest : public ::testing::Test {
 protected:
  // The registry is shared by the whole process, so this registers the same two classes again
  // before each test.
  void SetUp() override { savetest::registerRecordClasses(); }
};

// A float with a whole value from -1 to 255 is written like an int, and the cases test both edges:
// -1.0 gives "i-1" but -2.0 gives "d-2", 255.0 gives "i255" but 256.0 gives "d256". Zero of either
// type is "z".
TEST_F(FormatTest, WritesEachKindAsItsLetters) {
  Value sm = Value::stringMap();
  // Key and value are equal on purpose: the value is then written as "R0", a reference to the
  // first string of the text.
  sm.asMap().set("x", "x");
  Value im = Value::intMap();
  im.asMap().set(1, 5);
  // The expected text has 1 before -2, so entries keep the order they were set in and are not
  // sorted.
  im.asMap().set(-2, Value());
  struct Case {
    Value in;
    const char* text;
  };
  // A string's length counts the escaped text: "a b+c/é" is 8 bytes but gives "y18:", since five
  // of them grow to three characters each. One null is "n", and two or more in a row are "u" with
  // their number. Field names and string values share one list for "R", which is why "ab" is
  // written once and then twice as "R0".
  const Case cases[] = {
      {Value(), "n"},
      {Value(true), "t"},
      {Value(false), "f"},
      {Value(42), "i42"},
      {Value(-7), "i-7"},
      {Value(0), "z"},
      {Value(0.0), "z"},
      {Value(-1.0), "i-1"},
      {Value(255.0), "i255"},
      {Value::rawFloat(1.0), "i1"},  // the rule holds in the writer too
      {Value(256.0), "d256"},
      {Value(-2.0), "d-2"},
      {Value(0.5), "d0.5"},
      {Value(0.1), "d0.1"},
      {Value(1.0 / 3.0), "d0.33333333333333331"},  // fifteen digits would not read back
      {Value(-2.5), "d-2.5"},
      {Value(1e20), "d1e+20"},
      {Value(0.00000015), "d1.5e-07"},
      {Value(1e15), "d1e+15"},
      {Value(123456789012345.0), "d123456789012345"},
      {Value(kNaN), "k"},
      {Value(-kInf), "m"},
      {Value(kInf), "p"},
      {Value("abc"), "y3:abc"},
      {Value(""), "y0:"},
      {Value("a b+c/\xC3\xA9"), "y18:a%20b%2Bc%2F%C3%A9"},
      {Value("-_.!*'()~"), "y11:-_.!*'()%7E"},
      {object({{"a", 1}, {"b", true}}), "oy1:ai1y1:btg"},
      {object({{"a", Value()}}), "oy1:ang"},
      {Value::object(), "og"},
      {Value::array({1, Value(), Value(), Value(), 2}), "ai1u3i2h"},
      {Value::array({Value()}), "anh"},
      {Value::array({Value(), Value()}), "au2h"},
      {Value::list({1, "a"}), "li1y1:ah"},
      {sm, "by1:xR0h"},
      {im, "q:1i5:-2nh"},
      {Value::bytes({'a', 'b', 'c'}), "s4:YWJj"},
      {Value::bytes({'a', 'b'}), "s3:YWI"},
      {Value::bytes({'a'}), "s2:YQ"},
      {Value::bytes({}), "s0:"},
      {Value::date(1700000000123.0), "v1700000000123"},
      {Value::array({"ab", object({{"ab", "ab"}})}), "ay2:aboR0R0gh"},
      {savetest::gameRecord(120, 2, 3600),
       "cy10:GameRecordy15:killDeathRecordcy15:KillDeathRecordy5:killsi120y6:deathsi2gy24:"
       "bossTimeRecordFrameCounti3600g"},
  };
  // Each case is a run of its own, so string references start again at R0.
  for (const auto& c : cases) EXPECT_EQ(Serializer::run(c.in), c.text) << c.text;
}

TEST_F(FormatTest, WritesTheSlotFilesOfTheProgram) {
  // 1.0, 9.0 and 3.0 come out as "i1", "i9" and "i3", so whoever loads these settings must accept
  // an int where a float was saved.
  Value settings = object({{"languageCode", "en"},
                           {"musicVolume", 1.0},
                           {"soundEffectVolume", 0.8},
                           {"fireButtonID", 0},
                           {"cancelButtonID", 1},
                           {"focusButtonID", 2},
                           {"pauseButtonID", 3},
                           {"highSpeed", 9.0},
                           {"lowSpeed", 3.0},
                           {"fullscreen", true},
                           {"screenSize", "1920x1080"},
                           {"minimumBackground", Value()},
                           {"framerate", 60}});
  EXPECT_EQ(Serializer::run(settings),
            "oy12:languageCodey2:eny11:musicVolumei1y17:soundEffectVolumed0.8y12:fireButtonIDzy14:cancelButtonIDi1y13:"
            "focusButtonIDi2y13:pauseButtonIDi3y9:highSpeedi9y8:lowSpeedi3y10:fullscreenty10:screenSizey9:1920x1080y17:"
            "minimumBackgroundny9:frameratei60g");

  Value map = Value::stringMap();
  map.asMap().set("stage_1", savetest::gameRecord(120, 2, 3600));
  const std::string record =
      "oy9:recordMapby7:stage_1cy10:GameRecordy15:killDeathRecordcy15:KillDeathRecordy5:killsi120y6:deathsi2gy24:"
      "bossTimeRecordFrameCounti3600ghg";
  EXPECT_EQ(Serializer::run(object({{"recordMap", map}})), record);

  // And it reads back into live record instances.
  Value back = Unserializer::run(record);
  Value entry = back.asObject().get("recordMap").asMap().get("stage_1");
  ASSERT_EQ(entry.kind(), Kind::Host);
  // The cast to a reference throws if the reader made anything but a GameRecord, so it also proves
  // that the class name led to a real instance.
  auto& gr = dynamic_cast<savetest::GameRecord&>(entry.asHost());
  EXPECT_EQ(gr.bossTimeRecordFrameCount, 3600);
  EXPECT_EQ(value::getProperty(gr.killDeathRecord, "kills").asInt(), 120);
  EXPECT_EQ(value::getProperty(gr.killDeathRecord, "deaths").asInt(), 2);
}

// Reading: the value read (shown re-encoded) and where the reader stopped.
TEST_F(FormatTest, ReadsValuesAndStopsAfterTheFirst) {
  struct Case {
    const char* text;
    const char* reencoded;
    std::size_t pos;
  };
  // The third column counts the bytes used. 4294967297 is 2^32 + 1 and wraps to 1. In "y3:a+b" the
  // plus decodes to a blank, which is written as "%20" and makes the length 5. In "y3:x%4" the
  // escape is cut off, so its "%" stays a plain character and is written as "%25". In
  // "aoy1:ai1gr1h" the outer array has number 0 and the object number 1, hence "r1"; written
  // without the cache, the object is spelled out again.
  const Case cases[] = {
      {"i42", "i42", 3},
      {"ix", "z", 1},
      {"i-", "z", 2},
      {"i-12", "i-12", 4},
      {"i12x", "i12", 3},
      {"i4294967297", "i1", 11},  // digits wrap in 32 bits
      {"d", "k", 1},
      {"d1,5", "i1", 4},
      {"d2.5e3", "d2500", 6},
      {"d1e", "i1", 3},
      {"d1e+20", "d1e+20", 6},
      {"y0:", "y0:", 3},
      {"y3:a+b", "y5:a%20b", 6},
      {"y3:%41", "y1:A", 6},
      {"y3:x%4", "y5:x%254", 6},
      {"y3:%zz", "y3:%00", 6},
      {"q:1i5:2i6h", "q:1i5:2i6h", 10},
      {"s2:YQ", "s2:YQ", 5},
      {"s3:YWI", "s3:YWI", 6},
      {"s4:YWJj", "s4:YWJj", 7},
      {"s1:Y", "s0:", 4},
      {"au2h", "au2h", 4},
      {"ai1u3i2h", "ai1u3i2h", 8},
      {"au0i1h", "ai1h", 6},
      {"i1xyz", "i1", 2},
      {"oy1:ai1y1:ai2g", "oy1:ai2g", 14},  // a repeated name overwrites
      {"by1:xR0h", "by1:xR0h", 8},
      {"bi1y1:ah", "by1:1y1:ah", 8},  // a map key is taken as its text
      {"Mai1hi2h", "Mai1hi2h", 8},
      {"aoy1:ai1gr1h", "aoy1:ai1goR0i1gh", 12},
      {"v1500", "v1500", 5},
      {"aoy4:sizei6898y4:typey4:TEXTgoR0i8063R1R2gh", "aoy4:sizei6898y4:typey4:TEXTgoR0i8063R1R2gh", 43},
  };
  for (const auto& c : cases) {
    Unserializer u(c.text);
    Value v = u.unserialize();
    EXPECT_EQ(Serializer::run(v), c.reencoded) << c.text;
    // Bytes after the first value are no error: "i1xyz" stops at 2, and a caller that wants the
    // whole text used must compare the position itself.
    EXPECT_EQ(u.position(), c.pos) << c.text;
  }
  // The bad escape gives one zero byte and not an empty string; the length constructor is needed
  // because a plain "\0" literal would compare as empty.
  EXPECT_EQ(Unserializer::run("y3:%zz").asString(), std::string(1, '\0'));
  // An array is registered in the reference cache only once it is complete.
  EXPECT_TRUE(Unserializer::run("ar0h").asArray().items[0].isNull());
}

TEST_F(FormatTest, ReadErrorsHaveTheirExactMessages) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Positions count from 0, and at the end of the text the character is left out, which gives the
  // two blanks in "Invalid char  at position 3". Reference numbers must already be taken:
  // "ay1:aR1h" has one string, number 0, so R1 fails.
  const Case cases[] = {
      {"", "Invalid char  at position 0"},
      {"u3", "Invalid char u at position 0"},
      {"ai1", "Invalid char  at position 3"},
      {"oy1:ai1", "Invalid object"},
      {"oi1i2g", "Invalid object key"},
      {"y-1:", "Invalid string length"},
      {"y5:ab", "Invalid string length"},
      {"y2ab", "Invalid string length"},
      {"R0", "Invalid string reference"},
      {"ay1:aR1h", "Invalid string reference"},
      {"r0", "Invalid reference"},
      {"ar1h", "Invalid reference"},
      {"oy1:ar0g", "Invalid reference"},  // an object still being read: a cycle
      {"by1:kloy1:ar1ghh", "Invalid reference"},
      {"q:1i5x", "Invalid IntMap format"},
      {"s5:YWJj", "Invalid bytes length"},
      {"s4YWJj", "Invalid bytes length"},
      {"s-1:", "Invalid bytes length"},
      {"cy7:Nothingg", "Class not found Nothing"},
      {"Ay7:Nothing", "Class not found Nothing"},
      {"By4:Nope", "Enum not found Nope"},
      {"wy4:Nopey1:A:0", "Enum not found Nope"},
      {"cy15:KillDeathRecordy5:livesi1g", "Invalid field:lives"},
      {"v2024-01-01 00:00", "Invalid date format : 2024-01-01 00:00"},
      {"v2024-01-01 0a:00:00", "Invalid date format : 2024-01-01 0a:00:00"},
      {"xy4:boom", "boom"},
  };
  for (const auto& c : cases) EXPECT_EQ(errorOf(c.text), c.message) << c.text;
  // With no resolver, every class and enumeration is unknown.
  EXPECT_EQ(errorOf("cy10:GameRecordg", save::NullResolver::instance()), "Class not found GameRecord");
}

// A message that repeats what the text holds (a byte, a name, the rest of a
// date) stays one short line of plain text: a byte that is no printable
// character shows as its code, a name escaped and cut short with its length.
TEST_F(FormatTest, ReadErrorsShowTheTextsBytesEscapedAndCutShort) {
  auto status = value::make<value::EnumInfo>("test.Status", std::vector<std::string>{"OK"});
  value::Registry::global().addEnum(status);
  // 60 bytes lie past the cut: the message keeps the first 40 and adds the full length.
  const std::string longName(60, 'n');
  struct Case {
    std::string text;
    std::string message;
  };
  // The text is a std::string because the first case starts with a zero byte, which only the
  // constructor with a length keeps.
  const Case cases[] = {
      {std::string("\0i1", 3), "Invalid char 0x00 at position 0"},
      {"oy1:a\n", "Invalid char 0x0A at position 5"},
      {"ay1:a\xff", "Invalid char 0xFF at position 5"},
      {"cy5:A\r\x1b[Bg", "Class not found A\\x0D\\x1B[B"},
      {"cy60:" + longName + "g", "Class not found " + longName.substr(0, 40) + "... (60 bytes)"},
      {"By5:\x1b]0;x", "Enum not found \\x1B]0;x"},
      {"wy11:test.Statusy3:O\nK:0", "Unknown enum constructor test.Status.O\\x0AK"},
      {"cy15:KillDeathRecordy3:a\abi1g", "Invalid field:a\\x07b"},
      {"v2024-01-01 0\x1b:00:00", "Invalid date format : 2024-01-01 0\\x1B:00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(errorOf(c.text), c.message) << c.text;
  // The registry outlives the test, so an enumeration left here would be visible to the tests that
  // follow.
  value::Registry::global().removeEnum("test.Status");
}

TEST_F(FormatTest, EnumerationsByNameAndByIndex) {
  auto status = value::make<value::EnumInfo>("test.Status", std::vector<std::string>{"OK", "FAILED"});
  value::Registry::global().addEnum(status);
  Value failed = status->make("FAILED", {Value("disk"), Value(3)});
  // After the names comes ":2", the number of arguments, and then the arguments themselves.
  EXPECT_EQ(Serializer::run(failed), "wy11:test.Statusy6:FAILED:2y4:diski3");
  Serializer byIndex;
  byIndex.useEnumIndex = true;
  byIndex.serialize(failed);
  // The index form replaces the constructor's name by its place in the list, counted from 0:
  // FAILED is 1, and the 2 after it is still the number of arguments.
  EXPECT_EQ(byIndex.toString(), "jy11:test.Status:1:2y4:diski3");
  for (const std::string text : {"wy11:test.Statusy6:FAILED:2y4:diski3", "jy11:test.Status:1:2y4:diski3"})
    EXPECT_TRUE(value::equals(Unserializer::run(text), failed)) << text;
  EXPECT_EQ(Serializer::run(Value::enumType(status)), "By11:test.Status");
  EXPECT_EQ(errorOf("jy11:test.Status:5:0"), "Unknown enum index test.Status@5");
  // The ":" before the number of arguments is missing here.
  EXPECT_EQ(errorOf("wy11:test.Statusy2:OK0"), "Invalid enum format");
  value::Registry::global().removeEnum("test.Status");
}

TEST_F(FormatTest, WriterErrors) {
  auto fn = value::make<value::NativeFunction>([](const Value&, std::span<const Value>) { return Value(); });
  // It has no className of its own, and the message shows "[object]" in place of a name.
  struct Anonymous : value::HostObject {};
  struct Case {
    Value in;
    const char* message;
  };
  const Case cases[] = {
      {object({{"f", Value::function(fn)}}), "Cannot serialize function"},
      {Value::host(value::make<Anonymous>()), "Cannot serialize [object]"},
  };
  for (const auto& c : cases) {
    try {
      Serializer::run(c.in);
      // Without this line a run that throws nothing would pass unnoticed. ADD_FAILURE records and
      // goes on, so the remaining cases still run.
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const value::Thrown& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // A value that holds itself is refused instead of recursing without end.
  Value self = Value::array();
  self.asArray().push(self);
  EXPECT_THROW(Serializer::run(self), value::Thrown);
  // Emptying the array ends the cycle before self goes out of scope.
  self.asArray().items.clear();
}

// Custom hooks: the instance writes its own data between the name and "g".
struct Pair : value::HostObject, save::CustomSerializable {
  int a = 0, b = 0;
  std::string_view className() const override { return "test.Pair"; }
  // No names are written, so the order is all that tells the two numbers apart: customUnserialize
  // must read as many values, in the same order.
  void customSerialize(Serializer& s) override {
    s.serialize(Value(a));
    s.serialize(Value(b));
  }
  void customUnserialize(Unserializer& u) override {
    a = value::toInt(u.unserialize());
    b = value::toInt(u.unserialize());
  }
};

TEST_F(FormatTest, EveryKindRoundTrips) {
  // The reader creates the instance from its registered name before the hook can fill it, so the
  // class must be registered first.
  value::Registry::global().addHostClass<Pair>("test.Pair");
  auto colour = value::make<value::EnumInfo>("test.Colour", std::vector<std::string>{"Red", "Rgb"});
  value::Registry::global().addEnum(colour);
  auto pair = value::make<Pair>();
  pair->a = 4;
  pair->b = -9;

  Value sm = Value::stringMap();
  sm.asMap().set("k%+ é", 2.25);
  Value im = Value::intMap();
  im.asMap().set(-3, "neg");
  Value om = Value::objectMap();
  om.asMap().set(Value::array({1}), "key is an array");
  std::vector<std::uint8_t> allBytes;
  for (int i = 0; i < 256; ++i) allBytes.push_back(static_cast<std::uint8_t>(i));

  // Each field aims at one special case: the second "plain" is written as a reference, the ints
  // include both 32-bit limits, the nulls mix a single one with a run of three, and the bytes hold
  // all 256 values.
  Value everything = object({
      {"null", Value()},
      {"bools", Value::array({true, false})},
      {"ints", Value::array({0, 1, -1, 255, 256, INT32_MAX, INT32_MIN})},
      {"floats", Value::array({0.5, -1e-300, 1e300, 256.0, kNaN, kInf, -kInf})},
      {"strings", Value::array({"", "plain", "spaces and\nlines", "\xE2\x9C\x93", "plain"})},
      {"nulls", Value::array({Value(), 1, Value(), Value(), Value()})},
      {"list", Value::list({1, Value::list()})},
      {"stringMap", sm},
      {"intMap", im},
      {"objectMap", om},
      {"bytes", Value::bytes(allBytes)},
      {"date", Value::date(-86400000.0)},
      {"record", savetest::gameRecord(1, 2, 3)},
      {"custom", Value::host(pair)},
      {"enum", colour->make("Rgb", {1, Value::array({2}), "three"})},
      {"enumType", Value::enumType(colour)},
      {"class", Value::classValue(value::Registry::global().findClass("GameRecord"))},
      {"nested", object({{"deeper", object({{"deepest", Value::array({Value::array()})}})}})},
  });
  const std::string text = Serializer::run(everything);
  Value back = Unserializer::run(text);
  // Texts are compared because the value contains NaN, which equals nothing. A loss in the first
  // writing would repeat in the second and go unseen, so the checks below look at single values.
  EXPECT_EQ(Serializer::run(back), text);

  const value::Object& o = back.asObject();
  EXPECT_TRUE(std::isnan(o.get("floats").asArray().items[4].asFloat()));
  EXPECT_EQ(o.get("strings").asArray().items[2].asString(), "spaces and\nlines");
  EXPECT_EQ(o.get("bytes").asBytes().data, allBytes);
  EXPECT_EQ(o.get("nulls").asArray().size(), 5u);
  auto& p = dynamic_cast<Pair&>(o.get("custom").asHost());
  // One number checks both fields and their order: 4 * 10 - 9 = 31, while swapped fields would
  // give -86.
  EXPECT_EQ(p.a * 10 + p.b, 31);
  EXPECT_EQ(o.get("enum").asEnumValue().constructorName(), "Rgb");
  EXPECT_EQ(o.get("enum").asEnumValue().args.size(), 3u);
  EXPECT_EQ(o.get("class").asClass().name(), "GameRecord");
  EXPECT_EQ(o.get("intMap").asMap().get(-3).asString(), "neg");
  EXPECT_DOUBLE_EQ(o.get("stringMap").asMap().get("k%+ é").asFloat(), 2.25);
  EXPECT_EQ(text.find_first_of("\n\r\" "), std::string::npos);  // one line of printable text

  value::Registry::global().removeClass("test.Pair");
  value::Registry::global().removeEnum("test.Colour");
}

TEST_F(FormatTest, ObjectReferencesWithTheCacheOn) {
  Value shared = object({{"v", 1}});
  Value arr = Value::array({shared, shared, Value::date(5.0)});
  Serializer s;
  s.useCache = true;
  s.serialize(arr);
  // The array takes number 0 and the object number 1, so the second mention of the object is "r1".
  EXPECT_EQ(s.toString(), "aoy1:vi1gr1v5h");
  Value back = Unserializer::run(s.toString());
  const auto& items = back.asArray().items;
  // heap() is compared for identity; two equal copies would not pass.
  EXPECT_EQ(items[0].heap(), items[1].heap());  // one object, twice
}

// Hostile or damaged texts: each fails with an error, never a crash or a
// huge allocation.
TEST_F(FormatTest, MalformedInputsFailCleanly) {
  std::string deep(70, 'a');
  deep += std::string(70, 'h');
  std::string deepObjects;
  for (int i = 0; i < 100; ++i) deepObjects += "oy1:a";
  // 200 runs of a million nulls take about 1600 bytes of text but ask for 200 million entries, so
  // the bound must hold for the sum of the runs.
  std::string manyRuns = "a";
  for (int i = 0; i < 200; ++i) manyRuns += "u1000000";
  manyRuns += "h";
  const std::string cases[] = {
      "y2147483647:abc",
      "y99999999999:abc",
      "s2147483647:YWJj",
      "au2147483647h",
      "au1048577h",
      manyRuns,
      "wy11:test.Statusy2:OK:2147483647",
      deep,
      deepObjects,
      "cy11:Unknown.Cls",
      "Cy10:GameRecordg",
      "oy9:recordMapby7:stage_1cy10:GameRecordy15:killDeathRecordcy15:KillDeathRecordy5:killsi1",
      "q:1",
      "q:",
      "b",
      "l",
      "M",
      "o",
      "c",
      "j",
      "jy1:E",
      "v2024-",
      "y",
      "R",
      "x",
      std::string("\0i1", 3),
  };
  // With the enumeration known, the case that claims 2147483647 arguments gets past the name and
  // has to fail on its missing arguments.
  auto status = value::make<value::EnumInfo>("test.Status", std::vector<std::string>{"OK"});
  value::Registry::global().addEnum(status);
  for (const std::string& text : cases) {
    EXPECT_NE(errorOf(text), "(no error)") << text;
  }
  value::Registry::global().removeEnum("test.Status");

  // Within the bounds the same constructs are fine.
  std::string ok(64, 'a');
  ok += std::string(64, 'h');
  EXPECT_EQ(Serializer::run(Unserializer::run(ok)), ok);
  EXPECT_EQ(Unserializer::run("au1000h").asArray().size(), 1000u);
}

TEST_F(FormatTest, LimitsNarrowTheKindsAReaderAccepts) {
  Unserializer::Limits slot;
  // With these off, a refused letter fails like an unknown one, before anything after it is read:
  // "By1:E" gives "Invalid char B" and not "Enum not found E".
  slot.allowCustom = slot.allowException = slot.allowEnums = slot.allowClassRefs = false;
  const char* refused[] = {"Cy10:GameRecordg", "xi1", "By1:E", "wy1:Ey1:A:0", "jy1:E:0:0", "Ay10:GameRecord"};
  for (const char* text : refused) {
    Unserializer u(text);
    u.setLimits(slot);
    try {
      u.unserialize();
      ADD_FAILURE() << text;
    } catch (const value::Thrown& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Invalid char ") + text[0] + " at position 0");
    }
  }
}

// Arrays that hold the level below twice: small in memory and with object
// references, but 2^levels leaves once written out.
Value doublingArrays(int levels) {
  Value v = Value::array({1});
  for (int i = 0; i < levels; ++i) v = Value::array({v, v});
  return v;
}

// Sizes count as if every reference were written out in full, for the reader
// and the writer alike: what one writes, the other reads.
TEST_F(FormatTest, ReferencesCountAsTheirExpandedSize) {
  Serializer compact;
  compact.useCache = true;
  // The writer's own size bound is lifted so that the compact text can be produced at all; only
  // then can the reader's bound be put to the test.
  compact.maxSize = SIZE_MAX;
  // 40 levels are 41 small arrays in memory, but about 1.1 million million leaves when written
  // out.
  compact.serialize(doublingArrays(40));
  ASSERT_LT(compact.toString().size(), 400u);
  EXPECT_EQ(errorOf(compact.toString()), "Data too large");
  EXPECT_THROW(Serializer::run(doublingArrays(40)), save::DataTooLarge);

  // A long string repeated by "R": 1000 bytes each time.
  const std::string y1000 = "y1000:" + std::string(1000, 'x');
  // Each "R0" adds two bytes to the text but counts as the 1000-byte string it stands for, so 1100
  // repeats pass the bound and 1000 stay within it.
  auto repeated = [&](int times) {
    std::string text = "a" + y1000;
    for (int i = 0; i < times; ++i) text += "R0";
    return text + "h";
  };
  EXPECT_EQ(errorOf(repeated(1100)), "Data too large");
  const Value fits = Unserializer::run(repeated(1000));
  // The first, spelled-out string plus 1000 references.
  EXPECT_EQ(fits.asArray().size(), 1001u);
  EXPECT_EQ(Serializer::run(fits), repeated(1000));

  // Runs of nulls count one byte per null.
  EXPECT_EQ(errorOf("au1048577h"), "Data too large");
  Value nulls = Value::array();
  // resize fills the array with null values, one more than the bound allows.
  nulls.asArray().items.resize(save::kMaxTextSize + 1);
  EXPECT_THROW(Serializer::run(nulls), save::DataTooLarge);
  nulls.asArray().items.resize(1000);
  EXPECT_EQ(Serializer::run(nulls), "au1000h");

  // A plain long text is bounded the same way.
  const std::string big = "y" + std::to_string(save::kMaxTextSize) + ":" + std::string(save::kMaxTextSize, 'x');
  EXPECT_EQ(errorOf(big), "Data too large");
  EXPECT_THROW(Serializer::run(Value(std::string(save::kMaxTextSize, 'x'))), save::DataTooLarge);
}

// Whatever the writer writes reads back equal; what cannot, it refuses.
TEST_F(FormatTest, WrittenValuesReadBackEqual) {
  // The list holds the ends of the double range: the largest values of both signs, the smallest
  // normal one and the smallest above zero. The comparison is exact, so one lost digit fails.
  const double floats[] = {DBL_MAX, -DBL_MAX, DBL_MIN, 4.9e-324, 0.1, 1.0 / 3.0, 2.0 / 3.0, 1e300, 123456789.123456789};
  for (double d : floats) {
    const std::string text = Serializer::run(Value(d));
    EXPECT_EQ(Unserializer::run(text).asFloat(), d) << text;
    EXPECT_EQ(Unserializer::run(Serializer::run(Value::date(d))).asDate().milliseconds, d) << text;
  }
  EXPECT_EQ(Serializer::run(Value(0.1)), "d0.1");  // ordinary values keep their short text
  EXPECT_EQ(Serializer::run(Value(DBL_MAX)), "d1.7976931348623157e+308");

  // As plain numbers these three can be written ("p", "m", "k"), but a date made of them is
  // refused, since the reader takes no such date. Only the start of the message is compared.
  for (double d : {kInf, -kInf, kNaN}) {
    try {
      Serializer::run(object({{"when", Value::date(d)}}));
      ADD_FAILURE() << d;
    } catch (const value::Thrown& e) {
      EXPECT_EQ(std::string(e.what()).rfind("Cannot serialize ", 0), 0u) << e.what();
    }
  }
}

// A text may say in fewer bytes, or less deeply, what the writer spells out.
// Whatever a reader accepts must write again within the same bounds and read
// back equal, so a reader refuses such a text where its written form would
// pass the bounds (here bounds of 100 bytes and 4 levels keep the texts
// short), and accepts it where the written form fits.
TEST_F(FormatTest, WhatIsReadCanBeWrittenAgain) {
  auto repeated = [](const std::string& item, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += item;
    return text;
  };
  struct Case {
    const char* what;
    std::string text;
    const char* message;  // with the small bounds
  };
  // In the first case "d1e5" takes 4 bytes but is written as "d100000", so 20 of them grow from 80
  // bytes to 140. In the last, the text nests three arrays deep, but "r1" stands for an array that
  // holds another, placed at level 4, so the written form would need 5 levels.
  const Case cases[] = {
      {"floats with exponents", "a" + repeated("d1e5", 20) + "h", "Data too large"},
      {"a string of '+', repeated by R", "ay10:++++++++++" + repeated("R0", 5) + "h", "Data too large"},
      {"bare bytes the writer escapes", "y60:" + std::string(60, ' '), "Data too large"},
      {"nulls the writer runs together", "a" + repeated("znn", 25) + "h", "Data too large"},
      {"an array repeated by r below itself", "aaahhaar1hhh", "Nesting too deep"},
  };
  Unserializer::Limits small;
  small.maxSize = 100;
  small.maxDepth = 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Unserializer bounded(c.text);
    bounded.setLimits(small);
    try {
      bounded.unserialize();
      ADD_FAILURE() << "read";
    } catch (const value::Thrown& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    // Within the usual bounds it reads, writes, and reads back the same; the
    // written form is the one past the small bounds.
    const std::string written = Serializer::run(Unserializer::run(c.text));
    EXPECT_EQ(Serializer::run(Unserializer::run(written)), written);
    Unserializer again(written);
    again.setLimits(small);
    // This confirms that the refusal above was earned: the spelled-out text does not fit the small
    // bounds either.
    EXPECT_THROW(again.unserialize(), value::Thrown);
  }
}

// Names count one level below the value they name, for the writer as for
// the reader: a record with no fields nests its class name one level deeper.
TEST_F(FormatTest, NamesNestOneLevelBelowTheirValue) {
  // Borrowing a registered name lets the hand-written text below name the same class, while the
  // missing fields leave the class name as the deepest part.
  struct Empty : value::HostObject {
    std::string_view className() const override { return "GameRecord"; }
  };
  Value deepest = Value::host(value::make<Empty>());
  Value v = deepest;
  // Starting at 1 puts kMaxDepth - 1 arrays around the record. The record itself is then on the
  // last permitted level, and its name one below it.
  for (int i = 1; i < save::kMaxDepth; ++i) v = Value::array({v});
  EXPECT_EQ(errorOf(std::string(save::kMaxDepth - 1, 'a') + "cy10:GameRecordg" + std::string(save::kMaxDepth - 1, 'h')),
            "Nesting too deep");
  try {
    Serializer::run(v);
    ADD_FAILURE() << "written";
  } catch (const value::Thrown& e) {
    EXPECT_STREQ(e.what(), "Nesting too deep");
  }
}

TEST_F(FormatTest, RefusesDamagedDatesBytesAndNullRuns) {
  struct Case {
    const char* text;
    const char* message;
  };
  // 1e999 is beyond the range of a double. 4294967295 is 2^32 - 1, the same 32 bits as -1, and
  // gets the same message as the negative length.
  const Case cases[] = {
      {"vinf", "Invalid date format : "},
      {"vnan", "Invalid date format : "},
      {"v1e999", "Invalid date format : 1e999"},
      {"s4:YW!j", "Invalid bytes"},
      {"s4:YW j", "Invalid bytes"},
      {"au-5h", "Invalid array length"},
      {"au4294967295h", "Invalid array length"},
  };
  for (const auto& c : cases) EXPECT_EQ(errorOf(c.text), c.message) << c.text;
}

TEST_F(FormatTest, DatesAtTheEdgesOfTheCalendar) {
  // A huge date used as a map key is turned into text: it prints as its number.
  Value m = Unserializer::run("oy1:abv1e308i1hg").asObject().get("a");
  // This must stop the test on failure, since the next line reads the first entry.
  ASSERT_EQ(m.asMap().entries().size(), 1u);
  EXPECT_EQ(m.asMap().entries().begin()->first.asString(), "1e+308");
  EXPECT_EQ(value::toText(Value::date(-1e308)), "-1e+308");

  // One second before 1970 is what mktime also gives for an error. (Windows' C runtime has no
  // local time before 1970: there it is not read.)
#if !defined(_WIN32)
  const char* oldTz = std::getenv("TZ");
  // The text is copied because changing the environment may invalidate the pointer getenv gave;
  // afterwards oldTz only tells whether TZ was set.
  const std::string saved = oldTz ? oldTz : "";
  test_support::setEnvironment("TZ", "UTC");
  // tzset makes the C library take up the new TZ, so the local time in the text means UTC. It is
  // called again after TZ is put back.
  tzset();
  const Value before = Unserializer::run("v1969-12-31 23:59:59");
  if (oldTz) {
    test_support::setEnvironment("TZ", saved.c_str());
  } else {
    // An unset TZ is not the same as an empty one, so it is removed and not set to "".
    test_support::unsetEnvironment("TZ");
  }
  tzset();
  // One second before 1970 is -1 second, or -1000 milliseconds.
  EXPECT_EQ(before.asDate().milliseconds, -1000.0);
#endif
}

}  // namespace
