/*
 * Parses short YAML texts and checks the Value tree that comes back: scalar kinds, key order,
 * nesting, aliases, document ends and repeated keys. A value is judged by its kind, its
 * value::toText form or its place in a map. Bad input is expected to throw value::Thrown with a
 * message that begins with "Invalid YAML" and names the place. The closing tests run the parser
 * over the real data files and listen to its callback for repeated keys.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "value/Value.h"
#include "value/Yaml.h"

using value::Kind;
using value::Value;
using value::Yaml;

namespace {

// Turns a failed parse into its message, so a table of cases can compare plain strings. A text
// that parses gives "(no error)", which matches none of the expected prefixes and so fails the
// case.
std::string thrownMessage(const std::string& text) {
  try {
    Yaml::parse(text);
  } catch (const value::Thrown& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(YamlTest, ScalarsFollowTheCoreSchema) {
  struct Case {
    const char* text;
    Kind kind;
    const char* textForm;  // value::toText of the result
  };
  // The kind stands beside the text form because the form alone cannot tell 12 from "12". An Int
  // holds 32 bits: 2147483647 fits, 2147483648 becomes a Float. A leading zero is still decimal,
  // so 017 is 17, while 0o17 is 1 * 8 + 7 = 15.
  const Case cases[] = {
      {"", Kind::Null, "null"},
      {"~", Kind::Null, "null"},
      {"null", Kind::Null, "null"},
      {"NULL", Kind::Null, "null"},
      {"nULL", Kind::String, "nULL"},
      {"true", Kind::Bool, "true"},
      {"True", Kind::Bool, "true"},
      {"FALSE", Kind::Bool, "false"},
      {"yes", Kind::String, "yes"},
      {"no", Kind::String, "no"},
      {"on", Kind::String, "on"},
      {"Off", Kind::String, "Off"},
      {"0", Kind::Int, "0"},
      {"-3", Kind::Int, "-3"},
      {"+12", Kind::Int, "12"},
      {"017", Kind::Int, "17"},
      {"0o17", Kind::Int, "15"},
      {"0x1F", Kind::Int, "31"},
      {"-0x1F", Kind::String, "-0x1F"},
      {"2147483647", Kind::Int, "2147483647"},
      {"-2147483648", Kind::Int, "-2147483648"},
      {"2147483648", Kind::Float, "2147483648"},
      {"99999999999999999999999", Kind::Float, "1e+23"},
      {"2.5", Kind::Float, "2.5"},
      {"-.5", Kind::Float, "-0.5"},
      {"1.", Kind::Int, "1"},  // a whole float from -1 to 255 is stored as an Int
      {"300.0", Kind::Float, "300"},
      {"1e3", Kind::Float, "1000"},
      {"2.5E-1", Kind::Float, "0.25"},
      {"0.85", Kind::Float, "0.85"},
      {"1e400", Kind::Float, "Infinity"},
      {".inf", Kind::Float, "Infinity"},
      {"-.Inf", Kind::Float, "-Infinity"},
      {".NaN", Kind::Float, "NaN"},
      {"1e", Kind::String, "1e"},
      {".", Kind::String, "."},
      {"1_000", Kind::String, "1_000"},
      {"12abc", Kind::String, "12abc"},
      {"180 + math.randomSigned(20)", Kind::String, "180 + math.randomSigned(20)"},
      {"$count - 1", Kind::String, "$count - 1"},
      {"'true'", Kind::String, "true"},
      {"\"12\"", Kind::String, "12"},
      {"''", Kind::String, ""},
      {"!!str 12", Kind::String, "12"},
      {"! 12", Kind::String, "12"},
  };
  for (const auto& c : cases) {
    // Reading the scalar as a map value makes the empty text a key with nothing after it, not an
    // empty document.
    Value v = Yaml::parse(std::string("v: ") + c.text).asMap().get("v");
    EXPECT_EQ(v.kind(), c.kind) << c.text;
    EXPECT_EQ(value::toText(v), c.textForm) << c.text;
  }
}

TEST(YamlTest, MappingsKeepDocumentOrderAndRepeatedKeysKeepTheirFirstPlace) {
  Value doc = Yaml::parse(
      "zeta: 1\n"
      "alpha: 2\n"
      "mid: 3\n"
      "alpha: 4\n"
      "5: five\n"
      "~: nothing\n"
      "'q': quoted\n");
  ASSERT_EQ(doc.kind(), Kind::StringMap);
  const auto& entries = doc.asMap().entries();
  // Seven lines give six entries because alpha comes twice. ASSERT ends the test on a wrong size,
  // before the loop can index past the end.
  ASSERT_EQ(entries.size(), 6u);
  const char* keys[] = {"zeta", "alpha", "mid", "5", "null", "q"};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(entries[i].first.asString(), keys[i]);
  EXPECT_EQ(entries[1].second.asInt(), 4);
  EXPECT_EQ(entries[3].second.asString(), "five");
  EXPECT_TRUE(entries[4].second.isString());
}

TEST(YamlTest, NestedSequencesAndMappings) {
  Value doc = Yaml::parse(
      "patterns:\n"
      "  player:\n"
      "    - wait: 20\n"
      "    - shot_velocity: [set, 2.5, 180]\n"
      "    - fire:\n"
      "    - [a, {b: c}]\n");
  Value list = doc.asMap().get("patterns").asMap().get("player");
  ASSERT_EQ(list.kind(), Kind::Array);
  const auto& items = list.asArray().items;
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].asMap().get("wait").asInt(), 20);
  EXPECT_EQ(value::toText(items[1].asMap().get("shot_velocity")), "[set,2.5,180]");
  // The key is checked apart from its null value: "fire:" with nothing after it must still leave
  // an entry in the map.
  EXPECT_TRUE(items[2].asMap().exists("fire"));
  EXPECT_TRUE(items[2].asMap().get("fire").isNull());
  EXPECT_EQ(value::toText(items[3]), "[a,{b => c}]");
}

TEST(YamlTest, AliasesShareTheAnchoredValue) {
  Value doc = Yaml::parse(
      "base: &b [1, 2]\n"
      "copy: *b\n"
      "scalar: &s hello\n"
      "again: *s\n");
  const auto& m = doc.asMap();
  EXPECT_TRUE(m.get("base").same(m.get("copy")));
  EXPECT_EQ(m.get("again").asString(), "hello");
}

TEST(YamlTest, DocumentsWithoutContentAreNull) {
  for (const char* text : {"", "\n\n", "# only a comment\n", "---\n"}) EXPECT_TRUE(Yaml::parse(text).isNull()) << text;
  // Only the first document is read.
  EXPECT_EQ(Yaml::parse("a: 1\n---\nb: 2\n").asMap().size(), 1u);
  // The "..." marker ends the document just as "---" does above, so b is not added and the size
  // stays 1.
  EXPECT_EQ(Yaml::parse("a: 1\n...\nb: 2\n").asMap().size(), 1u);
  EXPECT_EQ(Yaml::parse("- 1\n- 2\n").kind(), Kind::Array);
  EXPECT_EQ(Yaml::parse("just text").asString(), "just text");
}

TEST(YamlTest, ErrorsNameTheirPlace) {
  struct Case {
    const char* text;
    const char* prefix;
  };
  // An alias inside the very value its anchor names, as in &x [1, *x], counts as an error, not as
  // a cycle.
  const Case cases[] = {
      {"a: [1, 2\n", "Invalid YAML at line "},
      {"a: b: c\n", "Invalid YAML at line 1, column "},
      {"x: 1\ny: *missing\n", "Invalid YAML at line 2, column "},
      {"a: &x [1, *x]\n", "Invalid YAML at line 1, column "},
      {"- a\nb: c\n", "Invalid YAML at line 2, column "},
      // A token no document can start with, alone or after an ended document.
      {",\n", "Invalid YAML at line 1, column "},
      {"a: 1\n...\n,\n", "Invalid YAML at line 3, column "},
      {"...\n\n, x\n", "Invalid YAML at line 3, column "},
  };
  for (const auto& c : cases) {
    std::string message = thrownMessage(c.text);
    // rfind with position 0 can match only at the start, so a result of 0 means that the message
    // begins with the prefix.
    EXPECT_EQ(message.rfind(c.prefix, 0), 0u) << c.text << " -> " << message;
  }
}

TEST(YamlTest, DeepNestingDoesNotExhaustTheStack) {
  std::string text(5000, '[');
  text += std::string(5000, ']');
  // The reader either builds the tree or refuses it with a message; it never crashes.
  try {
    Value v = Yaml::parse(text);
    // v dies at the end of the try block, so freeing a tree 5000 levels deep is exercised along
    // with building it.
    EXPECT_EQ(v.kind(), Kind::Array);
  } catch (const value::Thrown& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Invalid YAML", 0), 0u);
  }
}

TEST(YamlTest, EveryDataFileIsAMapping) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(KESTRUNE_SOURCE_DIR) / "assets" / "data";
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".yaml") continue;
    // Binary mode hands the parser the bytes as stored, with no line-ending translation.
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    Value doc;
    ASSERT_NO_THROW(doc = Yaml::parse(text.str())) << entry.path();
    EXPECT_EQ(doc.kind(), Kind::StringMap) << entry.path();
    ++files;
  }
  // Without this count, a directory holding no .yaml file would pass the test unnoticed.
  EXPECT_GT(files, 0);
}

TEST(Yaml, RepeatedKeysAreToldWithTheirPath) {
  std::vector<std::string> told;
  Value doc = Yaml::parse("a: 1\nb:\n  c: 1\n  c: 2\na: 3\n", [&](const std::vector<Value>& path) {
    std::string text;
    for (const Value& key : path) text += '/' + value::toText(key);
    told.push_back(text);
  });
  EXPECT_EQ(told, (std::vector<std::string>{"/b/c", "/a"}));
  EXPECT_EQ(doc.asMap().get("a").asInt(), 3);  // the later value wins
}

}  // namespace
