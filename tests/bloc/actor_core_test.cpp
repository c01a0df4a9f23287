/*
 * Runs each pattern twice, once forcing every actor to walk its tree in every step and once
 * letting frames that only count a wait skip the walk, and demands the same outcome. The helper
 * trace turns a run into text and expectSameBothWays compares the two texts line by line; one test
 * compares only the frames of events. The patterns come from trees built in code, from YAML put
 * together out of samples for each keyword, and from the game's data files. A fixed random
 * sequence, started afresh for each trace, makes the two runs comparable.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>

#include "bloc/ActorCore.h"
#include "bloc/BlocMath.h"
#include "bloc/testing/TestActor.h"
#include "bloc/testing/Trees.h"
#include "parser_support.h"

namespace {

using namespace bloc::testing::trees;
using bloc::ActorCore;
using bloc::BlocMath;
using bloc::testing::TestWorld;
using Op = Operation;
using N = ElementName;

// One line per frame with every actor's exact numbers and counts, then the
// world's log: what a run did, as far as anyone can see.
// With walkEveryStep, every step walks the tree: the reference the frames
// counted without a walk must match.
std::vector<std::string> trace(const PatternPtr& top, bool walkEveryStep, int frames) {
  std::uint32_t seed = 12345;
  // The lambda keeps its own copy of the seed, so each trace draws the same sequence. One draw too
  // many or too few in either run shifts the later numbers and shows up as a difference.
  BlocMath::setRandomSource([seed]() mutable { return seed = seed * 1664525u + 1013904223u; });
  std::vector<std::string> out;
  {
    TestWorld world;
    auto& first = world.spawn();
    // A moving actor lets a wrong speed or direction show in its position too.
    first.velocity.setPolar(1, 0.3);
    first.start(top);
    for (int f = 0; f < frames; ++f) {
      // "go" arrives at frames 3, 10, 17 and so on, "fire" in runs of four frames (0 to 3, 11 to
      // 14), so commands fall at varying points of a wait. Only the first actor gets them.
      if (f % 7 == 3) first.receiveCommand("go");
      if (f % 11 < 4) first.receiveCommand("fire");
      // The request covers one step, so it is repeated before every frame and reaches actors fired
      // in the meantime.
      if (walkEveryStep)
        for (const auto& a : world.actors()) a->walkNextStep();
      world.runFrame();
      std::string line = std::to_string(world.frame);
      for (const auto& a : world.actors()) {
        char numbers[200];
        // %a prints a double exactly, so even a difference in the last bit fails, where a rounded
        // decimal could hide it.
        std::snprintf(numbers, sizeof numbers, " [%a %a %a %a %d %zu %zu %zu]", a->position.get_x(),
                      a->position.get_y(), a->velocity.get_x(), a->velocity.get_y(), int(a->hasCompletedPattern),
                      a->subThreadCount(), a->gunCount(), a->recordCount());
        line += numbers;
      }
      out.push_back(line);
    }
    // The log shows what the numbers cannot: which actor did what, in which frame and in what
    // order.
    for (const auto& entry : world.log)
      out.push_back(std::to_string(entry.frame) + " #" + std::to_string(entry.actor) + " " + entry.text);
  }
  // Drops the seeded source so that its sequence does not run on into later tests. The inner block
  // has already destroyed the world.
  BlocMath::setRandomSource({});
  return out;
}

void expectSameBothWays(const PatternPtr& top, int frames) {
  std::vector<std::string> walked = trace(top, true, frames), skipped = trace(top, false, frames);
  // Equal lengths first, because the loop indexes both lists by one counter. A failed ASSERT
  // leaves only this helper, so the caller goes on to its next pattern.
  ASSERT_EQ(walked.size(), skipped.size());
  for (std::size_t i = 0; i < walked.size(); ++i) ASSERT_EQ(walked[i], skipped[i]) << "line " << i;
}

// Frames that only count a wait may be skipped over; whatever holds a pattern
// up, every actor must end every frame exactly as if the tree had been walked.
TEST(ActorCoreIdleFrames, SameAsWalkingTheTree) {
  bloc::initRuntime();
  // One element placed twice in the same tree further down, so the async thread and the root meet
  // at the same wait.
  E shared = seq({waitFor(5), event("p")});
  struct Case {
    const char* what;
    std::function<E()> tree;
  } cases[] = {
      {"waits in a sequence and an endless loop",
       [] {
         // A long wait first, then short ones without end, so counting has to stop and start again
         // many times.
         return seq({event("a"), waitFor(30), event("b"), endless(seq({waitFor(5), event("c")}))});
       }},
      {"a wait beside a change over frames",
       [] {
         // The speed change needs work in each of its 20 frames, so the wait of 10 beside it must
         // not make the actor idle.
         return seq({par({seq({waitFor(10), event("a")}), length(N::speed_element, Op::set_operation, num(3), 20)}),
                     event("b"), waitFor(9), event("c")});
       }},
      {"a parallel left with one waiting child",
       [] {
         // The event is done at once, which leaves the parallel with a single child to wait for.
         return seq({par({event("a"), seq({waitFor(12), event("b")})}), event("c")});
       }},
      {"two waiting children of a parallel",
       [] {
         // The waits end at different frames: when the 7 is over, 5 frames of the 12 remain and
         // must not be lost.
         return par({seq({waitFor(12), event("a")}), seq({waitFor(7), event("b")})});
       }},
      {"shots and fire in a loop",
       [] {
         // Fired actors carry a wait of their own, so several actors count at the same time, each
         // from its own birth.
         return loop(3, shot(seq({waitFor(4), fire(pattern(seq({waitFor(6), vanish()}))),
                                  angle(N::shot_direction_element, Op::add_operation, num(10))})));
       }},
      {"a branch on a command",
       [] {
         // The command decides between waits of 6 and 2, so testing it one frame early or late
         // changes everything after it.
         return endless(ifCommand("go", seq({event("go"), waitFor(6)}), waitFor(2)));
       }},
      {"an async pattern sharing records with the root",
       [shared] {
         return seq({async(shared), waitFor(3), shared, event("end"), waitFor(20), event("later")});
       }},
      {"a turn rate through a long wait",
       [] {
         // Nothing in the tree happens during the 40 frames, yet the velocity has to keep turning
         // by the rate set before them.
         return seq({waitFor(8), rate(N::direction_angular_velocity_element, Op::set_operation, num(5)), waitFor(40),
                     vanish()});
       }},
      {"random waits",
       [] {
         // Each wait's length is drawn from the seeded source, so an error of one frame carries on
         // into the draws that follow.
         return endless(seq({fire(), waitExpr(expr("math.randomInt(6)")), event("x")}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // 120 frames outlast every wait above, the longest run being 8 + 40.
    expectSameBothWays(pattern(c.tree()), 120);
  }
}

// Frames counted without walking the tree reach the wait's record before
// anything else reads it: a new pattern given without a reset (as an army
// stops every actor's pattern) finds the wait where the walked frames left
// it, and so does a pattern started by an async element.
TEST(ActorCoreIdleFrames, CountedFramesReachTheRecordBeforeItIsReadAgain) {
  bloc::initRuntime();
  PatternPtr waiting = pattern(seq({waitFor(10), event("done")}));
  using Change = std::function<void(bloc::testing::TestActor&)>;
  // The frames of the actor's events.
  auto events = [&](bool walkEveryStep, const Change& atFrame8) {
    std::vector<int> frames;
    {
      TestWorld world;
      auto& actor = world.spawn();
      actor.start(waiting);
      for (int f = 0; f < 24; ++f) {
        // Eight of the ten frames have been counted by now. If that count had not reached the
        // record, the pattern would wait too long and its event would come late.
        if (f == 8) atFrame8(actor);
        if (walkEveryStep) actor.walkNextStep();
        world.runFrame();
      }
      for (const auto& entry : world.log) frames.push_back(entry.frame);
    }
    return frames;
  };
  struct Case {
    const char* what;
    Change atFrame8;
    std::size_t eventCount;
  } cases[] = {
      {"the same pattern again", [&](bloc::testing::TestActor& a) { a.setBlocPattern(waiting); }, 1},
      {"an async pattern sharing the wait", [&](bloc::testing::TestActor& a) { a.addSubThreadPattern(waiting); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int> walked = events(true, c.atFrame8);
    // Matching runs prove little if both are empty, so the number of events is fixed too: one when
    // the root carries on, two when the root and the async thread each reach the event.
    EXPECT_EQ(walked.size(), c.eventCount);
    EXPECT_EQ(events(false, c.atFrame8), walked);
  }
}

// The same for every kind of element the parser builds, each in a few
// surroundings: every keyword (an operand keyword with each operation, at once
// and over frames), a named pattern and a definition's call. A keyword added
// to the language fails here until it has samples.
TEST(ActorCoreIdleFrames, EveryElementKindSameAsWalkingTheTree) {
  bloc::initRuntime();
  using bloc::element::ELEMENT_NAME_COUNT;
  using bloc::element::isOperandName;
  using bloc::element::isVectorOperandName;
  using bloc::element::keywordOf;
  // Keyed by keyword, with several forms where an element can take different paths, such as a
  // fixed, a zero and a random wait. Operand keywords are left out, as their items are generated
  // below.
  const std::map<std::string, std::vector<std::string>> samples = {
      {"fire", {"{fire: {pattern: [{wait: 3}, {event: bullet}, {vanish: }]}}", "{fire: }"}},
      {"wait", {"{wait: 5}", "{wait: 0}", "{wait: '1 + math.randomInt(4)'}"}},
      {"sequence", {"{sequence: [{wait: 2}, {event: s}, {wait: 1}]}"}},
      {"parallel",
       {"{parallel: [{wait: 4}, [{wait: 2}, {event: p}]]}", "{parallel: [{wait: 3}, {speed: [add, 0.5, 5]}]}",
        "{parallel: [{wait: 6}, {event: q}]}",
        "{parallel: [{direction: [add, '5 + math.random() * 10', 6]}, {speed: [set, '1 + math.random()', 6]}]}",
        "{parallel: [{shot_direction: [subtract, 10, 4]}, {direction_angular_velocity: [set, 2, 4]},"
        " {distance: [add, 'this.speed', 4]}]}"}},
      {"async", {"{async: [{wait: 2}, {event: as}, {wait: 9}, {event: as2}]}"}},
      {"endless", {"{endless: [{wait: 2}, {event: en}]}"}},
      {"loop",
       {"{loop: {count: 3, pattern: [{wait: 2}, {event: l}]}}",
        "{loop: {count: 1500, pattern: [{direction: [add, 0.01]}]}}"}},
      {"if",
       {"{if: {command: go, then: [{wait: 3}, {event: yes}], else: [{wait: 5}, {event: no}]}}",
        "{if: {expression: 'math.random() < 0.5', then: [{wait: 2}], else: [{wait: 7}]}}"}},
      {"command", {"{command: go}"}},
      {"vanish", {"[{wait: 20}, {vanish: }]"}},
      {"variable", {"[{variable: [v, set, 3]}, {wait: v}, {variable: [v, add, 2]}, {wait: v}, {event: var}]"}},
      {"shot", {"{shot: [{wait: 2}, {fire: }, {shot_direction: [add, 10]}, {wait: 4}, {fire: }]}"}},
      {"event", {"{event: ev}"}},
      {"", {"~"}},
  };
  // Starts with the two kinds that are not keywords: a pattern referred to by name and a call of a
  // definition. Both are defined at the head of the document below.
  std::vector<std::string> items = {"helper", "{twice: {pattern: [{wait: 1}, {event: t}]}}"};
  for (int n = 0; n < ELEMENT_NAME_COUNT; ++n) {
    const auto name = bloc::element::ElementName(n);
    const std::string keyword(keywordOf(name));
    if (!isOperandName(name)) {
      auto found = samples.find(keyword);
      if (found == samples.end()) {
        // Reports and carries on, so one run names every keyword that lacks samples.
        ADD_FAILURE() << "no samples for the keyword \"" << keyword << "\"";
        continue;
      }
      items.insert(items.end(), found->second.begin(), found->second.end());
      continue;
    }
    // Vector operands take two values and the others one. The random part makes an operand
    // evaluated once too often show as a shifted sequence.
    const std::string value = isVectorOperandName(name) ? "2, 'math.random(90)'" : "'1 + math.random()'";
    // Three operations, each at once and over 6 frames, give six items per operand keyword.
    for (const char* op : {"set", "add", "subtract"})
      for (const char* frames : {"0", "6"})
        items.push_back("{" + keyword + ": [" + op + ", " + value + ", " + frames + "]}");
  }
  // X marks where the item goes: first in a sequence, beside a waiting branch, in an endless loop,
  // and after a wait in a counted loop.
  const char* surroundings[] = {
      "[X, {wait: 4}, {event: a}]",
      "[{parallel: [X, [{wait: 6}, {event: b}]]}, {wait: 2}, {event: c}]",
      "[{endless: [X, {wait: 3}, {event: d}]}]",
      "[{loop: {count: 3, pattern: [{wait: 5}, X, {event: e}]}}]",
  };
  std::string document =
      "definitions: {twice: [$pattern, {wait: 2}, $pattern]}\n"
      "patterns:\n  helper: [{wait: 3}, {event: helper}]\n";
  std::vector<std::string> names;
  for (std::size_t i = 0; i < items.size(); ++i)
    for (std::size_t j = 0; j < std::size(surroundings); ++j) {
      std::string body = surroundings[j];
      // Replaces the first X while the text is still the bare surrounding, so the item's own
      // letters cannot be hit. A new surrounding needs exactly one X.
      body.replace(body.find('X'), 1, items[i]);
      names.push_back("p" + std::to_string(i) + "_" + std::to_string(j));
      document += "  " + names.back() + ": " + body + "\n";
    }
  // Has to exist before the documents are built. A sample the parser dropped would otherwise
  // weaken the comparison without a sign.
  parsertest::Drops drops;
  parsertest::buildDocuments({document});
  EXPECT_TRUE(drops.items.empty()) << ::testing::PrintToString(drops.messages());
  for (std::size_t k = 0; k < names.size(); ++k) {
    // Names were added item by item with the surroundings inside, so division gives the item and
    // the remainder the surrounding: with four surroundings, k = 9 is item 2 in surrounding 1.
    SCOPED_TRACE(items[k / std::size(surroundings)] + " in " + surroundings[k % std::size(surroundings)]);
    auto top = parsertest::patternNamed(names[k]);
    ASSERT_TRUE(top);
    expectSameBothWays(top, 90);
  }
  bloc::parser::Parser::reset();
}

// The same for every pattern of the game's own files.
TEST(ActorCoreIdleFrames, GamePatternsSameAsWalkingTheTree) {
  parsertest::Drops drops;
  std::vector<std::string> texts;
  for (const char* path : {"assets/data/bloc_common.yaml", "assets/data/bloc_title.yaml"}) {
    // The path starts at the source directory, so the test does not depend on where it is run
    // from.
    std::FILE* f = std::fopen((std::string(KESTRUNE_SOURCE_DIR) + "/" + path).c_str(), "rb");
    ASSERT_TRUE(f) << path;
    std::string text;
    char buffer[4096];
    // Appends only the bytes just read, since the last chunk is usually shorter than the buffer; a
    // read of 0 ends the loop.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
    texts.push_back(text);
  }
  parsertest::buildDocuments(texts);
  // With an empty dictionary the loop below would pass without comparing anything.
  ASSERT_FALSE(bloc::parser::Parser::patternDictionary.empty());
  for (const auto& [name, top] : bloc::parser::Parser::patternDictionary) {
    SCOPED_TRACE(name);
    expectSameBothWays(top, 240);
  }
  bloc::parser::Parser::reset();
}

}  // namespace
