// The state of one key or button from step to step.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gx/input/GxInput.h"

namespace {

using gx::input::GxInput;
using gx::input::GxInputStatus;

constexpr GxInputStatus JR = GxInputStatus::JUST_RELEASED;
constexpr GxInputStatus R = GxInputStatus::RELEASED;
constexpr GxInputStatus P = GxInputStatus::PRESSED;
constexpr GxInputStatus JP = GxInputStatus::JUST_PRESSED;

// Runs a sequence of "press", "release", "update", "reset" on a fresh input and
// returns its current state after each update (the state a step reports).
std::vector<GxInputStatus> reported(const std::vector<std::string>& calls) {
  GxInput input(65);
  std::vector<GxInputStatus> states;
  for (const std::string& call : calls) {
    if (call == "press") input.press();
    if (call == "release") input.release();
    if (call == "reset") input.reset();
    if (call == "update") {
      input.update();
      states.push_back(input.current);
    }
  }
  return states;
}

TEST(InputState, StepsReportEventsInOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> calls;
    std::vector<GxInputStatus> expected;
  };
  const Case cases[] = {
      {"down", {"press", "update", "update"}, {JP, P}},
      // A tap shorter than a step is still seen: pressed in one step, released in the next.
      {"tap between steps", {"press", "release", "update", "update", "update"}, {JP, JR, R}},
      {"tap, then down again before the step", {"press", "release", "press", "update", "update"}, {JP, P}},
      {"tap, then reset", {"press", "release", "reset", "update"}, {R}},
      {"tap after a reported press",
       {"press", "update", "update", "release", "press", "release", "update", "update"},
       {JP, P, JP, JR}},
      {"down, up, down", {"press", "release", "press", "update", "update"}, {JP, P}},
      {"auto-repeat of a held key", {"press", "update", "update", "press", "press", "update"}, {JP, P, P}},
      {"release of a key that is up", {"release", "update"}, {R}},
      {"held, then up", {"press", "update", "update", "release", "update", "update"}, {JP, P, JR, R}},
      {"up and down again between steps", {"press", "update", "update", "release", "press", "update"}, {JP, P, JP}},
      {"reset of a just pressed key", {"press", "update", "reset", "update"}, {JP, R}},
      // A key-down and its first auto-repeat before the next step: the press is
      // still reported as just pressed, then held.
      {"two presses between steps", {"press", "press", "update", "update"}, {JP, P}},
      {"two presses after a reported press", {"press", "update", "press", "update"}, {JP, P}},
      // An auto-repeat of a key a reset released while held is a new press.
      {"press after a reset", {"press", "update", "reset", "update", "press", "update", "update"}, {JP, R, JP, P}},
  };
  for (const Case& c : cases) EXPECT_EQ(reported(c.calls), c.expected) << c.name;
}

TEST(InputState, QueriesFoldTheJustStatesIntoTheLastingOnes) {
  struct Case {
    GxInputStatus current;
    bool justReleased, released, pressed, justPressed;
  };
  const Case cases[] = {
      {JR, true, true, false, false},
      {R, false, true, false, false},
      {P, false, false, true, false},
      {JP, false, false, true, true},
  };
  for (const Case& c : cases) {
    GxInput input(1);
    input.current = c.current;
    EXPECT_EQ(input.get_justReleased(), c.justReleased);
    EXPECT_EQ(input.get_released(), c.released);
    EXPECT_EQ(input.get_pressed(), c.pressed);
    EXPECT_EQ(input.get_justPressed(), c.justPressed);
    EXPECT_FALSE(input.hasState(static_cast<GxInputStatus>(5)));
    EXPECT_FALSE(input.hasState(static_cast<GxInputStatus>(-2)));
  }
  GxInput fresh(2);
  EXPECT_TRUE(fresh.get_released());
  EXPECT_FALSE(fresh.get_justReleased());
}

}  // namespace
