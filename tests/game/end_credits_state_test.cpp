// The end credits over the live demonstration, run frame by frame: the
// schedule without input and with the decision input held, the pattern
// rotation, and leaving only on a fresh press once the message has appeared.
#include "game/EndCreditsState.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bloc/parser/Parser.h"
#include "game/SoundOrganizer.h"
#include "game/TextSprite.h"
#include "game/TitleState.h"
#include "game/Utility.h"
#include "game_world.h"
#include "gx/input/GxKey.h"
#include "hostkit/app/MainThread.h"
#include "hostkit/system/BackgroundWorker.h"
#include "settings_screen_support.h"
#include "support/pump_until.h"

namespace {

using bloc::parser::Parser;
using game::EndCreditsState;
using game::Utility;
using gx::input::GxKey;
using hostkit::app::MainThread;

constexpr double kStep = 1.0 / 60;

class EndCreditsTest : public game_test::GameWorld {
 protected:
  void SetUp() override {
    GameWorld::SetUp();
    Parser::reset();
    start([] { return std::make_unique<EndCreditsState>(); });
  }
  void TearDown() override {
    // No load of this test may complete in the next one.
    test_support::pumpUntil([] { return hostkit::system::BackgroundWorker::active() == 0; });
    MainThread::pump();
    Parser::reset();
    GameWorld::TearDown();
  }

  EndCreditsState* credits() const { return current<EndCreditsState>(); }

  // The credits started (with the sounds logged); then steps until the message
  // has appeared, noting every change of the demonstration pattern. The steps taken.
  int runToCompletion(bool holdDecision = false) {
    EXPECT_TRUE(until([this] { return credits() != nullptr && !credits()->waiting; }));
    credits()->soundOrganizer->soundMap["decision_sound"] = &decision;
    if (holdDecision) key(GxKey::Z, true);  // held from before the start
    EXPECT_TRUE(until([this] { return credits()->started; }));
    int steps = 0;
    while (!credits()->completed && steps < 60 * 60) {
      const int before = credits()->blocIndex;
      frame();
      ++steps;
      if (credits()->blocIndex != before) rotations.push_back({Utility::frameCount, credits()->blocIndex});
    }
    return steps;
  }
  void key(int code, bool down) { stage->dispatchKey(down, game_test::keyCodes(code)); }

  std::vector<std::string> sounds;
  game_test::LoggedSound decision{"decision_sound", &sounds};
  std::vector<std::pair<int, int>> rotations;
};

TEST_F(EndCreditsTest, ThreeCreditsThenTheMessageInAboutFortyFiveAndAHalfSeconds) {
  const int steps = runToCompletion();
  EXPECT_NEAR(steps * kStep, 45.5, 0.2);
  // The three credits, each heading and content gone again, then the message.
  std::vector<std::string> headings;
  int gone = 0;
  game::TextSprite* message = nullptr;
  for (gx::GxBasic* member : credits()->members) {
    if (auto* text = dynamic_cast<game::TextSprite*>(member)) {
      if (text->name.rfind("end_credits_", 0) == 0) {
        headings.push_back(text->name);
        gone += text->get_exists() ? 0 : 1;
      }
      if (text->name == "thank_you") message = text;
    }
  }
  EXPECT_EQ(headings, (std::vector<std::string>{"end_credits_music", "end_credits_sounds", "end_credits_game_design"}));
  EXPECT_EQ(gone, 3);
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->get_alpha(), 1);
  EXPECT_EQ(message->get_y(), 220);
  // The demonstration changes on the frame clock, wrapping to the first pattern.
  ASSERT_GE(rotations.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(rotations[i].first, 480 * int(i + 1));
    EXPECT_EQ(rotations[i].second, int(i + 1) % 5);
  }
  EXPECT_EQ(credits()->musicName, "end_credits_bgm");
}

TEST_F(EndCreditsTest, HoldingDecisionTakesAboutFifteenSecondsAndLeavingNeedsAFreshPress) {
  const int steps = runToCompletion(true);
  EXPECT_NEAR(steps * kStep, 15, 0.2);  // each tween started by another starts a step later
  frames(10);
  EXPECT_FALSE(credits()->isFadingOut);  // a key held since before does not leave
  EXPECT_TRUE(sounds.empty());

  key(GxKey::Z, false);
  frame();
  key(GxKey::Z, true);
  frame();
  key(GxKey::Z, false);
  EXPECT_EQ(sounds, std::vector<std::string>{"decision_sound"});
  EXPECT_TRUE(credits()->isFadingOut);
  EXPECT_EQ(credits()->fadeOutDuration, 2);
  EXPECT_EQ(credits()->transitionWaitDuration, 1);
  // Further presses during the fade change nothing.
  key(GxKey::Z, true);
  frame();
  key(GxKey::Z, false);
  EXPECT_EQ(sounds.size(), 1u);
  EXPECT_TRUE(until([this] { return current<game::TitleState>() != nullptr; }));
}

}  // namespace
