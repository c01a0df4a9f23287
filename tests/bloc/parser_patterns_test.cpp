/*
 * Builds YAML texts into pattern trees and checks the trees, the items dropped on the way and the
 * events logged when a tree runs. Most tests pass their texts to buildDocuments, where the first
 * is known as doc0 and the next as doc1, then fetch a tree with patternNamed and compare the lines
 * of run, each starting with its frame number. Documents are built in order into one shared
 * dictionary, so later texts can use or replace what earlier ones stored. The fixture clears that
 * dictionary around each test.
 */
#include <gtest/gtest.h>

#include "bloc/Utility.h"
#include "minscript/Ast.h"
#include "parser_support.h"
#include "support/environment.h"

namespace {

using namespace parsertest;
using Lines = std::vector<std::string>;

class ParserPatterns : public ::testing::Test {
 protected:
  void SetUp() override { Parser::reset(); }
  void TearDown() override { Parser::reset(); }
};

TEST_F(ParserPatterns, AFileRunsAsWritten) {
  buildDocuments({R"(
patterns:
  main:
    - shot_velocity: [set, 2, 180]
    - fire:
    - 5
    - wait: 2
    - event: [boss, 1, 2.5, true]
    - variable: {name: n, value: 2}
    - loop:
        count: n
        pattern:
          - fire: {bind: 'YES', hide: true, category: agent, pattern: [{vanish: }]}
          - shot_direction: [add, 90]
    - command: go
    - wait: 1
    - if: {command: go, then: [{event: got}], else: [{event: missed}]}
    - parallel: [[{wait: 1}, {event: a}], [{wait: 2}, {event: b}]]
    - vanish:
)"});
  ASSERT_TRUE(patternNamed("main"));
  // Direction 180 at speed 2 gives velocity (0, 2), and adding 90 turns the second agent to (-2,
  // 0). The bare 5 takes no time: wait 2 alone moves the script from frame 1 to 3. The loop runs n
  // = 2 times within frame 3, and the agents' own vanish shows in frame 4. The parallel starts in
  // frame 4 and ends with its longer branch, so the last vanish comes in frame 6.
  EXPECT_EQ(run(patternNamed("main"), 8), (Lines{
                                              "1: fire bullet at (0, 0) velocity (0, 2)",
                                              "3: event boss 1 2.5 true",
                                              "3: fire agent at (0, 0) velocity (0, 2) bound hidden",
                                              "3: fire agent at (0, 0) velocity (-2, 0) bound hidden",
                                              "3: command go",
                                              "4: event got",
                                              "4: #2 vanish",
                                              "4: #3 vanish",
                                              "5: event a",
                                              "6: event b",
                                              "6: vanish",
                                          }));
}

TEST_F(ParserPatterns, EveryUseByNameBuildsItsOwnTree) {
  buildDocuments({R"(
patterns:
  a: [{event: a}, {wait: 1}]
  b: [a, {wait: 1}, a]
  c: b
  later: [not_yet]
  not_yet: [{event: n}]
)"});
  // Building c built b again, and that b built a twice; the dictionary holds
  // the trees built last.
  auto& c = dynamic_cast<NamedPattern&>(*patternNamed("c"));
  // The name "b" now leads to the tree inside c, not to the one built when b itself was read.
  EXPECT_EQ(&c.topElement(), patternNamed("b").get());
  auto& b = dynamic_cast<Sequence&>(patternNamed("b")->topElement());
  ASSERT_EQ(b.elements.size(), 3u);
  EXPECT_EQ(kindOf(*b.elements[0]), "NamedPattern");
  // An element has a single parentElement, so one tree could not sit in two places; each use
  // therefore needs its own copy.
  EXPECT_NE(b.elements[0], b.elements[2]);
  EXPECT_NE(&dynamic_cast<NamedPattern&>(*b.elements[0]).topElement(),
            &dynamic_cast<NamedPattern&>(*b.elements[2]).topElement());
  EXPECT_EQ(b.elements[0]->parentElement, &b);
  // Of the two copies in b the second was built last, so it is the one the dictionary keeps.
  EXPECT_EQ(patternNamed("a"), b.elements[2]);
  // A name used before the pattern that carries it, in the same file, resolves.
  EXPECT_TRUE(patternNamed("later"));
  // The first a logs in frame 1 and waits one frame, b waits another, so the second a logs in
  // frame 3.
  EXPECT_EQ(run(patternNamed("c"), 4), (Lines{"1: event a", "3: event a"}));
}

TEST_F(ParserPatterns, APatternThatFailsIsLeftOutAlone) {
  Drops drops;
  // The unknown name "nope" costs the whole pattern, including its valid event, while the patterns
  // before and after it are still built.
  buildDocuments({R"(
patterns:
  broken: [{event: old}]
)",
                  R"(
patterns:
  first: [{event: x}]
  broken: [{event: y}, nope]
  last: [{event: z}]
  endless_without_time: [{endless: [{fire: }]}]
  endless_with_time: [{endless: [{fire: }, {wait: 1}]}]
)"});
  for (const char* name : {"first", "last", "endless_with_time"}) EXPECT_TRUE(patternNamed(name)) << name;
  // An endless loop whose body takes no frame would never let the frame end, so it is refused at
  // build time; one wait of 1 in the body is enough.
  EXPECT_FALSE(patternNamed("endless_without_time"));
  // The earlier tree of the name stays.
  EXPECT_EQ(run(patternNamed("broken"), 1), Lines{"1: event old"});
  ASSERT_EQ(drops.items.size(), 2u);
  EXPECT_EQ(drops.items[0].kind, DroppedItem::PATTERN);
  EXPECT_EQ(drops.items[0].file, "doc1");
  EXPECT_EQ(drops.items[0].pattern, "broken");
  EXPECT_EQ(drops.items[0].message, "No such pattern name: nope");
  EXPECT_EQ(drops.items[1].pattern, "endless_without_time");
  EXPECT_EQ(drops.items[1].message, "Invalid content. Contains no element which takes one or more frames.");
}

TEST_F(ParserPatterns, ElementDropsNameTheirFileAndPattern) {
  Drops drops;
  // Element names are case sensitive, so "Wait" matches no definition.
  buildDocuments({"patterns:\n  p: [{wait: 1}, {Wait: 1}, {wait: 1}]\n"});
  ASSERT_EQ(drops.items.size(), 1u);
  EXPECT_EQ(drops.items[0].kind, DroppedItem::ELEMENT);
  EXPECT_EQ(drops.items[0].file, "doc0");
  EXPECT_EQ(drops.items[0].pattern, "p");
  EXPECT_EQ(drops.items[0].message, "Element <Wait>: No such pattern definition.");
  // The failed item does nothing; the others run.
  EXPECT_EQ(dynamic_cast<Sequence&>(patternNamed("p")->topElement()).elements.size(), 3u);

  // The stderr report, when the environment asks for it.
  test_support::setEnvironment(Report::ENVIRONMENT_VARIABLE, "1");
  ::testing::internal::CaptureStderr();
  // Here the failed element is the only one, so the pattern goes as well and two lines are
  // reported, the element first.
  buildDocuments({"patterns:\n  p: [{Wait: 1}]\n"});
  std::string report = ::testing::internal::GetCapturedStderr();
  test_support::unsetEnvironment(Report::ENVIRONMENT_VARIABLE);
  EXPECT_EQ(report,
            "[bloc] doc0: p: element dropped: Element <Wait>: No such pattern definition.\n"
            "[bloc] doc0: p: pattern dropped: no element is left\n");
  ::testing::internal::CaptureStderr();
  // The same text builds silently once the variable is unset, so its value is not remembered from
  // the earlier build.
  buildDocuments({"patterns:\n  p: [{Wait: 1}]\n"});
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(ParserPatterns, CyclesByNameAreRefused) {
  Drops drops;
  buildDocuments({R"(
patterns:
  self: self
  ping: [{wait: 1}, pong]
  pong: [{wait: 1}, ping]
  fine: [{event: ok}]
)"});
  // Each pattern is tried in its own turn and the message names the one met again: ping leads to
  // pong and back to ping, then pong leads to ping and back to pong.
  EXPECT_EQ(drops.messages(), (Lines{"Pattern cycle: self", "Pattern cycle: ping", "Pattern cycle: pong"}));
  // Nothing half-built is stored either: the pong tried inside ping leaves no entry.
  EXPECT_EQ(Parser::patternDictionary.size(), 1u);
  EXPECT_TRUE(patternNamed("fine"));
}

TEST_F(ParserPatterns, FilesUseWhatCameBeforeThem) {
  Drops drops;
  buildDocuments({R"(
patterns:
  early: [uses_later_file]
  shared: [{event: one}]
  empty: [{event: was_here}]
)",
                  R"(
patterns:
  uses_later_file: [{event: l}]
  shared: [{event: two}]
  empty:
  uses_empty: [empty, {event: after}]
)"});
  // Names resolve against the same document and those before it, so "early" in doc0 cannot reach a
  // pattern that first appears in doc1.
  EXPECT_FALSE(patternNamed("early"));
  EXPECT_EQ(drops.messages(), Lines{"No such pattern name: uses_later_file"});
  EXPECT_TRUE(patternNamed("uses_later_file"));
  EXPECT_EQ(run(patternNamed("shared"), 1), Lines{"1: event two"});
  // An empty body stores nothing (the earlier tree stays) and stands for the null pattern.
  EXPECT_EQ(run(patternNamed("empty"), 1), Lines{"1: event was_here"});
  auto& usesEmpty = dynamic_cast<Sequence&>(patternNamed("uses_empty")->topElement());
  // The null pattern takes slot 0, so the event that follows stays at index 1.
  EXPECT_EQ(usesEmpty.elements[0], Utility::NULL_PATTERN);
  EXPECT_TRUE(Parser::loadedYamlDataArray.empty());
}

TEST_F(ParserPatterns, TopLevelKeysOtherThanPatternsAndDefinitionsAreIgnored) {
  // Covers a document with neither key and ones where the keys hold a list or plain text instead
  // of a mapping; none of them throws, and all are still consumed.
  buildDocuments({"title: x\n", "patterns: [a, b]\ndefinitions: [c]\n", "patterns: text\nother: {p: [1]}\n"});
  EXPECT_TRUE(Parser::patternDictionary.empty());
  EXPECT_TRUE(Parser::loadedYamlDataArray.empty());
}

TEST_F(ParserPatterns, ErrorsThatEndTheBuild) {
  // A "patterns" entry that is no pattern body.
  Parser::reset();
  // The body is a bare mapping where a list or a name is expected. The document is queued by hand
  // so that the exception comes straight from parseLoadedBloc.
  Parser::loadedYamlDataArray.push_back(LoadedYamlData{"doc0", yaml("patterns:\n  p: {wait: 1}\n")});
  try {
    Parser::parseLoadedBloc();
    ADD_FAILURE() << "built";
  } catch (const value::Thrown& e) {
    EXPECT_EQ(std::string(e.what()), "Invalid pattern:\n{wait => 1}");
  }
  // A build that throws leaves its document in the queue, so the cases below reset before they add
  // their own.
  EXPECT_EQ(Parser::loadedYamlDataArray.size(), 1u);
  // A syntax error in an expression read while the tree is built.
  for (const char* text : {"patterns:\n  p: [{speed: [set, '1 +']}]\n",
                           "patterns:\n  p: [{if: {expression: '1 +', then: [{wait: 1}]}}]\n"}) {
    Parser::reset();
    Parser::loadedYamlDataArray.push_back(LoadedYamlData{"doc0", yaml(text)});
    // Expressions are parsed with the tree, so the error appears without running the pattern, both
    // for an element's value and for an if condition.
    EXPECT_THROW(Parser::parseLoadedBloc(), minscript::Error) << text;
  }
}

TEST_F(ParserPatterns, APatternOutlivesTheTreeThatBuiltIt) {
  // The dictionary's "a" is the copy built inside the first "x"; the second
  // "x" replaces the first, and "a" must still run on its own.
  buildDocuments({R"(
patterns:
  a: [{variable: {name: v, value: 2}}, {wait: v}, {event: done}]
  x: [a, {wait: 1}]
)",
                  "patterns:\n  x: [{wait: 2}]\n"});
  // v is 2 when the wait reads it, so the event moves from frame 1 to frame 3.
  EXPECT_EQ(run(patternNamed("a"), 4), Lines{"3: event done"});
}

}  // namespace
