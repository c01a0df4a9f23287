/*
 * Checks how a named definition with dollar-sign parameters is expanded into the patterns that
 * call it. One test runs the substitution alone and compares the result in text form; the others
 * give YAML documents to the parser, then build single calls or run whole patterns and compare
 * what they did, frame by frame. Definitions sit in static parser state that outlives a parse, so
 * the fixture resets it around each test. A Drops object is created before the step whose reports
 * it collects.
 */
#include <gtest/gtest.h>

#include "bloc/parser/PatternDefinition.h"
#include "parser_support.h"

namespace {

using namespace parsertest;
using Lines = std::vector<std::string>;
using value::Value;

class ParserDefinitions : public ::testing::Test {
 protected:
  void SetUp() override { Parser::reset(); }
  // Without this, definitions made here would still be known to later tests in the same process,
  // where a call that should fail could find one.
  void TearDown() override { Parser::reset(); }
};

// The body after substitution, in text form, with the kind of the result.
std::string substituted(const std::string& body, const std::string& parameters) {
  // Wrapping the body as the value of a key lets YAML choose its type, so $count - 1 is a text and
  // {$key: $v} a mapping.
  PatternDefinition definition("d", yaml("b: " + body).asMap().get("b"));
  Value result = definition.substitute(PatternDefinitionParser::validatePatternValueMap(yaml(parameters)));
  // The prefix tells a text from another value spelled the same: $speed with the number 0.85 gives
  // "text 0.85". Null gets no prefix.
  return std::string(result.isString() ? "text " : result.isNull() ? "" : "value ") + value::toText(result);
}

TEST_F(ParserDefinitions, ParametersAreWrittenIntoTexts) {
  struct Case {
    const char* body;
    const char* parameters;
    const char* result;
  };
  // The 16 digits of 0.1234567890123456 come out rounded to 15. In $n.x + $n2 the dot ends the
  // name n, while n2 is another name; it stays because the result no longer starts with a dollar
  // sign.
  const Case cases[] = {
      {"$count - 1", "{count: 24}", "text 24 - 1"},
      {"'-0.5 * ($ways - 1) * $interval_angle'", "{ways: 5, interval_angle: 30}", "text -0.5 * (5 - 1) * 30"},
      {"'0.5 * $direction_change'", "{direction_change: 'math.randomBetween(-30, 30)'}",
       "text 0.5 * math.randomBetween(-30, 30)"},
      {"$speed", "{speed: 0.85}", "text 0.85"},
      {"$speed", "{speed: 2.0}", "text 2"},
      {"$speed", "{speed: 0.1234567890123456}", "text 0.123456789012346"},
      {"$bind", "{bind: true}", "text true"},
      {"$a+$a*$a", "{a: x}", "text x+x*x"},
      // whole names only, whatever the order of the parameters
      {"$shot_speed + $shot_speed_change", "{shot_speed: 1, shot_speed_change: 2}", "text 1 + 2"},
      {"$shot_speed + $shot_speed_change", "{shot_speed_change: 2, shot_speed: 1}", "text 1 + 2"},
      {"$n.x + $n2", "{n: this}", "text this.x + $n2"},
      // names are taken literally
      {"$a.b", "{a.b: 7}", "text 7"},
      {"$aXb", "{a.b: 7}", "null"},
      {"x($a+)", "{a+: 1}", "text x(1)"},
      // a doubled dollar sign in the value stands for one
      {"v $p", "{p: $$q}", "text v $q"},
      // lists replace whole texts only
      {"$pattern", "{pattern: [{fire: }]}", "value [{fire => null}]"},
      {"x$pattern", "{pattern: [a]}", "text x$pattern"},
      // what is left starting with a dollar sign is nothing
      {"$missing", "{}", "null"},
      {"$missing + 1", "{other: 1}", "null"},
      {"1 + $missing", "~", "text 1 + $missing"},
      {"$given", "{given: ~}", "null"},
      {"$c", "{a: ~, b: ~, c: 1}", "text 1"},
      // other values and keys are copied as they are
      {"{$key: $v, n: 3, b: true, list: [$v, $w]}", "{v: 1, key: k}",
       "value {$key => 1, n => 3, b => true, list => [1,null]}"},
  };
  for (const auto& c : cases) EXPECT_EQ(substituted(c.body, c.parameters), c.result) << c.body << " " << c.parameters;
}

TEST_F(ParserDefinitions, CallsExpandIntoTheCallingPattern) {
  Drops drops;
  buildDocuments({R"(
definitions:
  nway:
    - shot_direction: [add, '-0.5 * ($ways - 1) * $interval_angle']
    - loop:
        count: $ways
        pattern:
          - $pattern
          - shot_direction: [add, $interval_angle]
  shoot:
    - fire: {bind: $bind, hide: $hide, pattern: $pattern}
  twice:
    - loop: {count: 2, pattern: $pattern}
  named: $target
patterns:
  one: [{event: one}]
  fan:
    - shot_velocity: [set, 1, 90]
    - nway: {ways: 3, interval_angle: 90, pattern: [{fire: }]}
  bound:
    - shoot: {bind: true, hide: ~, pattern: [{vanish: }]}
    - shoot:
  by_name:
    - twice: {pattern: one}
    - named: {target: one}
)"});
  EXPECT_TRUE(drops.items.empty()) << drops.items.front().message;
  // With 3 ways at 90 degrees the first turn is -0.5 * (3 - 1) * 90 = -90, so the shots leave at
  // 0, 90 and 180 degrees. Zero points up, which is velocity (0, -1).
  EXPECT_EQ(run(patternNamed("fan"), 1),
            (Lines{"1: fire bullet at (0, 0) velocity (0, -1)", "1: fire bullet at (0, 0) velocity (1, 0)",
                   "1: fire bullet at (0, 0) velocity (0, 1)"}));
  // The second call passes no parameters, so bind, hide and pattern become null and the fire acts
  // as if they were not given: not bound, and no vanish for its bullet.
  EXPECT_EQ(run(patternNamed("bound"), 2), (Lines{"1: fire bullet at (0, 0) velocity (0, 0) bound",
                                                  "1: fire bullet at (0, 0) velocity (0, 0)", "2: #1 vanish"}));
  EXPECT_EQ(run(patternNamed("by_name"), 1), (Lines{"1: event one", "1: event one", "1: event one"}));
}

TEST_F(ParserDefinitions, FailingCallsDoNothing) {
  struct Case {
    const char* item;
    const char* message;
  };
  const Case cases[] = {
      {"{nowhere: }", "Element <nowhere>: No such pattern definition."},
      {"{empty: {a: 1}}", "Element <empty>: No content for pattern definition."},
      {"{number: }", "Element <number>: Invalid pattern."},
      {"{list: [1, 2]}", "Element <list>: Invalid parameter format: [1,2]\nThis must be a mapping between strings."},
      {"{list: 3}", "Element <list>: Invalid parameter format: 3\nThis must be a mapping between strings."},
      {"{list: {p: {a: 1}}}", "Element <list>: Invalid value: {a => 1}"},
  };
  buildDocuments({R"(
definitions:
  empty:
  number: 5
  list: [{wait: 1}]
  self: [{wait: 1}, {self: }]
  ping: [{pong: }]
  pong: [{ping: }]
)"});
  for (const auto& c : cases) {
    Drops drops;
    EXPECT_EQ(argumentOf(c.item)->createElement(), Utility::NULL_ELEMENT) << c.item;
    ASSERT_FALSE(drops.items.empty()) << c.item;
    // Just the last report is compared; the assertion before it keeps back() off an empty list.
    EXPECT_EQ(drops.items.back().message, c.message) << c.item;
  }
  // A cycle is cut where it closes: the outer expansion keeps its other items.
  Drops drops;
  EXPECT_EQ(kindOf(*argumentOf("{self: }")->createElement()), "AnonymousPattern");
  EXPECT_EQ(kindOf(*argumentOf("{ping: }")->createElement()), "AnonymousPattern");
  // ping calls pong, which calls ping again, so the report names ping, where the cycle closes, and
  // not pong.
  EXPECT_EQ(drops.messages(), (Lines{"Element <self>: Pattern cycle: self", "Element <ping>: Pattern cycle: ping"}));
}

TEST_F(ParserDefinitions, AnItemThatFailsAfterSubstitutionIsLeftOut) {
  Drops drops;
  buildDocuments({R"(
definitions:
  accelerate:
    - speed: [set, $speed]
    - event: accelerated
patterns:
  p: [{accelerate: }]
)"});
  // The call gives no speed, so $speed turns into null and the list reads as an operation without
  // a value. The event beside it still runs.
  EXPECT_EQ(drops.messages(), Lines{"Element <speed>: Found no \"value\" attribute."});
  EXPECT_EQ(run(patternNamed("p"), 1), Lines{"1: event accelerated"});
}

TEST_F(ParserDefinitions, ALaterFileCanRedefineAName) {
  buildDocuments({"definitions:\n  d: [{event: one}]\npatterns:\n  p1: [{d: }]\n",
                  "definitions:\n  d: [{event: two}]\npatterns:\n  p2: [{d: }]\n"});
  // p1 keeps the first meaning of d although the second document redefines it: a pattern is
  // expanded with the definitions known when its own document is parsed.
  EXPECT_EQ(run(patternNamed("p1"), 1), Lines{"1: event one"});
  EXPECT_EQ(run(patternNamed("p2"), 1), Lines{"1: event two"});
  // Definitions last until a reset.
  Parser::loadedYamlDataArray.push_back(LoadedYamlData{"doc2", yaml("patterns:\n  p3: [{d: }]\n")});
  Parser::parseLoadedBloc();
  EXPECT_EQ(run(patternNamed("p3"), 1), Lines{"1: event two"});
  Parser::reset();
  // A reset has to empty both stores, the raw definitions and the dictionary made from them.
  EXPECT_EQ(PatternDefinitionParser::nonParsedDefinitionMap().asMap().size(), 0u);
  EXPECT_TRUE(PatternDefinitionParser::definitionDictionary().empty());
}

}  // namespace
