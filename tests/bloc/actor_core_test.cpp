#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "Trees.h"
#include "bloc/ActorCore.h"
#include "bloc/BlocMath.h"
#include "bloc/testing/TestActor.h"
#include "parser_support.h"

namespace {

using namespace trees;
using bloc::ActorCore;
using bloc::BlocMath;
using bloc::testing::TestWorld;
using Op = Operation;
using N = ElementName;

// One line per frame with every actor's exact numbers and counts, then the
// world's log: what a run did, as far as anyone can see.
std::vector<std::string> trace(const PatternPtr& top, bool skipIdleFrames, int frames) {
  ActorCore::skipIdleFrames = skipIdleFrames;
  std::uint32_t seed = 12345;
  BlocMath::setRandomSource([seed]() mutable { return seed = seed * 1664525u + 1013904223u; });
  std::vector<std::string> out;
  {
    TestWorld world;
    auto& first = world.spawn();
    first.velocity.setPolar(1, 0.3);
    first.start(top);
    for (int f = 0; f < frames; ++f) {
      if (f % 7 == 3) first.receiveCommand("go");
      if (f % 11 < 4) first.receiveCommand("fire");
      world.runFrame();
      std::string line = std::to_string(world.frame);
      for (const auto& a : world.actors()) {
        char numbers[200];
        std::snprintf(numbers, sizeof numbers, " [%a %a %a %a %d %zu %zu %zu]", a->position.get_x(),
                      a->position.get_y(), a->velocity.get_x(), a->velocity.get_y(), int(a->hasCompletedPattern),
                      a->subThreadCount(), a->gunCount(), a->getStateManager().recordCount());
        line += numbers;
      }
      out.push_back(line);
    }
    for (const auto& entry : world.log)
      out.push_back(std::to_string(entry.frame) + " #" + std::to_string(entry.actor) + " " + entry.text);
  }
  ActorCore::skipIdleFrames = true;
  BlocMath::setRandomSource({});
  return out;
}

void expectSameBothWays(const PatternPtr& top, int frames) {
  std::vector<std::string> walked = trace(top, false, frames), skipped = trace(top, true, frames);
  ASSERT_EQ(walked.size(), skipped.size());
  for (std::size_t i = 0; i < walked.size(); ++i) ASSERT_EQ(walked[i], skipped[i]) << "line " << i;
}

// Frames that only count a wait may be skipped over; whatever holds a pattern
// up, every actor must end every frame exactly as if the tree had been walked.
TEST(ActorCoreIdleFrames, SameAsWalkingTheTree) {
  bloc::initRuntime();
  E shared = seq({waitFor(5), event("p")});
  struct Case {
    const char* what;
    std::function<E()> tree;
  } cases[] = {
      {"waits in a sequence and an endless loop",
       [] {
         return seq({event("a"), waitFor(30), event("b"), endless(seq({waitFor(5), event("c")}))});
       }},
      {"a wait beside a change over frames",
       [] {
         return seq({par({seq({waitFor(10), event("a")}), length(N::speed_element, Op::set_operation, num(3), 20)}),
                     event("b"), waitFor(9), event("c")});
       }},
      {"a parallel left with one waiting child",
       [] {
         return seq({par({event("a"), seq({waitFor(12), event("b")})}), event("c")});
       }},
      {"two waiting children of a parallel",
       [] {
         return par({seq({waitFor(12), event("a")}), seq({waitFor(7), event("b")})});
       }},
      {"shots and fire in a loop",
       [] {
         return loop(3, shot(seq({waitFor(4), fire(pattern(seq({waitFor(6), vanish()}))),
                                  angle(N::shot_direction_element, Op::add_operation, num(10))})));
       }},
      {"a branch on a command",
       [] {
         return endless(ifCommand("go", seq({event("go"), waitFor(6)}), waitFor(2)));
       }},
      {"an async pattern sharing records with the root",
       [shared] {
         return seq({async(shared), waitFor(3), shared, event("end"), waitFor(20), event("later")});
       }},
      {"a turn rate through a long wait",
       [] {
         return seq({waitFor(8), rate(N::direction_angular_velocity_element, Op::set_operation, num(5)), waitFor(40),
                     vanish()});
       }},
      {"random waits",
       [] {
         return endless(seq({fire(), waitExpr(expr("math.randomInt(6)")), event("x")}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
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
  auto events = [&](bool skipIdleFrames, const Change& atFrame8) {
    ActorCore::skipIdleFrames = skipIdleFrames;
    std::vector<int> frames;
    {
      TestWorld world;
      auto& actor = world.spawn();
      actor.start(waiting);
      for (int f = 0; f < 24; ++f) {
        if (f == 8) atFrame8(actor);
        world.runFrame();
      }
      for (const auto& entry : world.log) frames.push_back(entry.frame);
    }
    ActorCore::skipIdleFrames = true;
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
    std::vector<int> walked = events(false, c.atFrame8);
    EXPECT_EQ(walked.size(), c.eventCount);
    EXPECT_EQ(events(true, c.atFrame8), walked);
  }
}

// The same for every pattern of the game's own files.
TEST(ActorCoreIdleFrames, GamePatternsSameAsWalkingTheTree) {
  parsertest::Drops drops;
  std::vector<std::string> texts;
  for (const char* path : {"assets/data/bloc_common.yaml", "assets/data/bloc_title.yaml"}) {
    std::FILE* f = std::fopen((std::string(KESTRUNE_SOURCE_DIR) + "/" + path).c_str(), "rb");
    ASSERT_TRUE(f) << path;
    std::string text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
    texts.push_back(text);
  }
  parsertest::buildDocuments(texts);
  ASSERT_FALSE(bloc::parser::Parser::patternDictionary.empty());
  for (const auto& [name, top] : bloc::parser::Parser::patternDictionary) {
    SCOPED_TRACE(name);
    expectSameBothWays(top, 240);
  }
  bloc::parser::Parser::reset();
}

}  // namespace
