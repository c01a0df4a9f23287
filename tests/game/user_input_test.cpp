// The input mapping: movement angle, brake and shoot from keys held on the
// stage, one engine step at a time.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "game/UserInput.h"
#include "game_world.h"
#include "gx/input/GxKey.h"

namespace {

using game::UserInput;
using gx::input::GxKey;

class InputState : public gx::GxState {
 public:
  void create() override { input = add(std::make_unique<UserInput>()); }
  UserInput* input = nullptr;
};

class UserInputTest : public game_test::GameWorld {
 protected:
  void SetUp() override {
    GameWorld::SetUp();
    start([] { return std::make_unique<InputState>(); });
    frame();
    input = current<InputState>()->input;
    ASSERT_NE(input, nullptr);
  }

  // Holds exactly these keys from the next step on.
  void hold(const std::vector<int>& keys) {
    for (int key : held)
      if (!std::count(keys.begin(), keys.end(), key)) stage->dispatchKey(false, game_test::keyCodes(key));
    for (int key : keys)
      if (!held.count(key)) stage->dispatchKey(true, game_test::keyCodes(key));
    held = std::set<int>(keys.begin(), keys.end());
    frame();
  }

  UserInput* input = nullptr;
  std::set<int> held;
};

TEST_F(UserInputTest, DirectionsGiveTheEightScreenAngles) {
  struct Case {
    std::vector<int> keys;
    bool moving;
    double angle;
  } cases[] = {
      {{GxKey::UP}, true, -90},
      {{GxKey::UP, GxKey::LEFT}, true, -135},
      {{GxKey::W, GxKey::D}, true, -45},
      {{GxKey::DOWN}, true, 90},
      {{GxKey::S, GxKey::A}, true, 135},
      {{GxKey::NUMPADTWO, GxKey::NUMPADSIX}, true, 45},
      {{GxKey::LEFT}, true, 180},
      {{GxKey::RIGHT}, true, 0},
      {{GxKey::UP, GxKey::DOWN, GxKey::RIGHT}, true, 0},  // opposites cancel
      {{GxKey::LEFT, GxKey::RIGHT, GxKey::NUMPADEIGHT}, true, -90},
  };
  for (const Case& c : cases) {
    hold({});
    hold(c.keys);
    EXPECT_EQ(input->isMoving, c.moving);
    EXPECT_EQ(input->movingAngle, c.angle) << "keys starting " << c.keys.front();
  }
}

TEST_F(UserInputTest, NoDirectionKeepsTheLastAngle) {
  hold({GxKey::LEFT, GxKey::DOWN});
  ASSERT_EQ(input->movingAngle, 135);
  hold({GxKey::UP, GxKey::DOWN});
  EXPECT_FALSE(input->isMoving);
  EXPECT_EQ(input->movingAngle, 135);
  hold({});
  EXPECT_FALSE(input->isMoving);
  EXPECT_EQ(input->movingAngle, 135);
}

TEST_F(UserInputTest, BrakeAndShootKeys) {
  struct Case {
    std::vector<int> keys;
    bool braking, shooting;
  } cases[] = {
      {{GxKey::SHIFT}, true, false},      {{GxKey::K}, true, false},
      {{GxKey::NUMPADZERO}, true, false}, {{GxKey::Z}, false, true},
      {{GxKey::SPACE}, false, true},      {{GxKey::ENTER, GxKey::SHIFT}, true, true},
      {{GxKey::X}, false, false},         {{}, false, false},
  };
  for (const Case& c : cases) {
    hold(c.keys);
    EXPECT_EQ(input->isBraking, c.braking);
    EXPECT_EQ(input->isShooting, c.shooting);
  }
}

TEST_F(UserInputTest, EachMappingHasItsOwnKeyLists) {
  UserInput other;
  other.decideKeys.push_back(GxKey::X);
  EXPECT_EQ(input->decideKeys, (std::vector<int>{GxKey::Z, GxKey::J, GxKey::SPACE, GxKey::ENTER}));
  EXPECT_EQ(input->pauseKeys, (std::vector<int>{GxKey::ESCAPE, GxKey::I, GxKey::NUMPADSEVEN}));
  EXPECT_EQ(input->cancelKeys, (std::vector<int>{GxKey::X, GxKey::L, GxKey::NUMPADFIVE}));
}

TEST_F(UserInputTest, BindableGamepadButtons) {
  std::vector<int> bindable;
  for (const auto& [id, mapped] : UserInput::gamepadButtonMap()) {
    EXPECT_EQ(id, mapped);
    bindable.push_back(id);
  }
  EXPECT_EQ(bindable, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 10, 15, 16, 17, 18, 26, 27, 28, 29, 30, 31, 32, 33}));
  // Before any gamepad has been used nothing was just pressed.
  EXPECT_EQ(UserInput::gamepadJustPressedIntID(), -1);
}

}  // namespace
