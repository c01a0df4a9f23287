// The menu: its activation delay, which input wins in one step, the wrapping
// cursor, highlighting with connected objects, and the menus that must not fail
// (no items, no cursor callback).

#include "game/Menu.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "game/UserInput.h"
#include "game/game_test_support.h"
#include "gx/GxG.h"
#include "gx/input/GxKeyboard.h"
#include "scene/Lib.h"
#include "scene/display/Stage.h"
#include "scene/ui/KeyTable.h"

using game::Menu;
using game::TextSprite;
using game::Togglable;
using game::UserInput;
using gx::GxG;

namespace {

// A connected object that logs its switches.
struct Probe : Togglable {
  // Points at the fixture's log and is not owned. Probes and menu actions that write to the same
  // list can be checked for order as well as content.
  std::vector<std::string>* log;
  std::string name;
  Probe(std::vector<std::string>* log, std::string name) : log(log), name(std::move(name)) {}
  Togglable* activate() override {
    log->push_back(name + "+");
    return this;
  }
  Togglable* deactivate() override {
    log->push_back(name + "-");
    return this;
  }
};

// Names for use in step(), not key codes. The table there turns them into the codes set in SetUp,
// so a changed key has to be changed in both places.
constexpr int UP = 1000, DOWN = 1001, DECIDE = 1002, CANCEL = 1003, PAUSE = 1004;

class MenuTest : public game_test::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    stage = std::make_shared<scene::display::Stage>(100, 100);
    scene::Lib::attach(stage);
    keyboard = std::make_unique<gx::input::GxKeyboard>();
    // Kept so that TearDown can put the global back. The fixture owns its own keyboard, and
    // GxG::keys would dangle once that is destroyed.
    previousKeys = GxG::keys;
    GxG::keys = keyboard.get();
    input.upKeys = {38};
    input.downKeys = {40};
    input.decideKeys = {90};
    input.cancelKeys = {88};
    input.pauseKeys = {27};
  }
  void TearDown() override {
    // The global is restored before the keyboard is freed, so it never points at a destroyed
    // object.
    GxG::keys = previousKeys;
    keyboard.reset();
    scene::Lib::detach();
    GameTest::TearDown();
  }

  // One step with these keys just pressed (and released before the next step).
  void step(Menu& menu, std::vector<int> pressed = {}) {
    // Name, character and key code of each key (a letter carries its character).
    const std::vector<std::array<int, 3>> codes = {
        {UP, 0, 38}, {DOWN, 0, 40}, {DECIDE, 'z', 90}, {CANCEL, 'x', 88}, {PAUSE, 27, 27}};
    std::vector<scene::ui::KeyCodes> keys;
    for (int p : pressed)
      for (const auto& [name, charCode, keyCode] : codes)
        if (name == p) keys.push_back({.charCode = charCode, .keyCode = keyCode});
    // All presses go out before the single keyboard update, so several keys count as pressed in
    // the same step and compete with each other.
    for (const auto& key : keys) stage->dispatchKey(true, key);
    keyboard->update();
    menu.update(1.0 / 60);
    // Released only after the menu has updated. The second keyboard update takes in the release,
    // so the same key in the next step is a new press.
    for (const auto& key : keys) stage->dispatchKey(false, key);
    keyboard->update();
  }

  // A menu of three items logging every action; its countdown already run.
  std::unique_ptr<Menu> threeItems() {
    auto menu = std::make_unique<Menu>(&input, 100, 50, [this] { log.push_back("moved"); });
    for (std::string name : {"start", "settings", "quit"}) {
      // The name is captured by value because the loop variable is gone by the time the actions
      // run.
      menu->addOption(
          name, 60, [this, name] { log.push_back("decide " + name); },
          [this, name] { log.push_back("select " + name); });
    }
    // Three steps without keys use up the default countdown, so the caller's next step is the
    // first one whose input counts.
    for (int i = 0; i < 3; ++i) step(*menu);
    return menu;
  }

  // Frame 1 is the highlighted look of an item and frame 0 the normal one.
  static int frame(const TextSprite* sprite) { return sprite->animation->get_frameIndex(); }

  std::shared_ptr<scene::display::Stage> stage;
  std::unique_ptr<gx::input::GxKeyboard> keyboard;
  gx::input::GxKeyboard* previousKeys = nullptr;
  UserInput input;
  std::vector<std::string> log;
};

TEST_F(MenuTest, ReadsInputFromTheFourthUpdateAfterActivation) {
  Menu menu(&input, 0, 0, nullptr);
  menu.addOption("start", 60, [this] { log.push_back("decide"); });
  for (int i = 0; i < 3; ++i) {
    // Checked before each step: the flag turns true during the third update, too late for the key
    // pressed in that same step.
    EXPECT_FALSE(menu.isWaitingInput);
    step(menu, {DECIDE});
  }
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(menu.isWaitingInput);
  step(menu, {DECIDE});
  EXPECT_EQ(log, std::vector<std::string>{"decide"});
  EXPECT_FALSE(menu.isWaitingInput);  // idle after a decision
  step(menu, {DECIDE});
  EXPECT_EQ(log.size(), 1u);

  menu.activate(2);
  step(menu);
  step(menu, {DECIDE});  // the count ends in this update, after input was looked at
  EXPECT_EQ(log.size(), 1u);
  step(menu, {DECIDE});
  EXPECT_EQ(log.size(), 2u);

  menu.activate();
  menu.deactivate();
  // Five steps are more than the default countdown of three, so a countdown that was still running
  // would end here and log a decision.
  for (int i = 0; i < 5; ++i) step(menu, {DECIDE});
  EXPECT_EQ(log.size(), 2u);

  // activate(0) during a countdown stops it and leaves the menu idle.
  menu.activate();
  // Takes the countdown one step down, so that activate(0) meets one that is under way.
  step(menu);
  menu.activate(0);
  for (int i = 0; i < 5; ++i) step(menu, {DECIDE});
  EXPECT_FALSE(menu.isWaitingInput);
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(MenuTest, OneInputWinsPerStep) {
  struct Case {
    std::vector<int> pressed;
    bool resume, byPause;
    std::vector<std::string> expected;
  };
  // Cancel beats decide, decide beats up, and up beats down. In the third row up wraps from item 0
  // to item 2, hence "select quit"; down would have given "select settings". The select action
  // runs before the move callback.
  const std::vector<Case> cases = {
      {{CANCEL, DECIDE}, true, false, {"resume"}},
      {{CANCEL, DECIDE}, false, false, {"decide start"}},  // cancel falls through without a resume action
      {{UP, DOWN}, false, false, {"select quit", "moved"}},
      {{PAUSE}, true, false, {}},
      {{PAUSE}, true, true, {"resume"}},
      {{DECIDE, UP}, false, false, {"decide start"}},
  };
  for (const Case& c : cases) {
    // Each case needs a new menu, since a decision leaves the menu idle and a resume action would
    // carry over into the next case.
    auto menu = threeItems();
    if (c.resume) menu->addResumeAction([this] { log.push_back("resume"); }, c.byPause);
    // Drops whatever building the menu logged, so only the tested step is compared.
    log.clear();
    step(*menu, c.pressed);
    EXPECT_EQ(log, c.expected) << c.pressed.size() << " " << c.resume << c.byPause;
  }
}

TEST_F(MenuTest, TheCursorWrapsAtBothEnds) {
  auto menu = threeItems();
  EXPECT_EQ(frame(menu->spriteArray[0]), 1);
  step(*menu, {UP});
  EXPECT_EQ(menu->currentIndex, 2);
  EXPECT_EQ(frame(menu->spriteArray[0]), 0);
  EXPECT_EQ(frame(menu->spriteArray[2]), 1);
  step(*menu, {DOWN});
  EXPECT_EQ(menu->currentIndex, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"select quit", "moved", "select start", "moved"}));

  Menu single(&input, 0, 0, [this] { log.push_back("moved"); });
  single.addOption("start", 0, nullptr, [this] { log.push_back("select"); });
  for (int i = 0; i < 3; ++i) step(single);
  log.clear();
  // With one item the cursor wraps from 0 back to 0. This still counts as a move: both callbacks
  // run and the item stays highlighted.
  step(single, {DOWN});
  EXPECT_EQ(log, (std::vector<std::string>{"select", "moved"}));
  EXPECT_EQ(frame(single.spriteArray[0]), 1);
}

TEST_F(MenuTest, ItemsFollowOneAnotherByTheSpacing) {
  Menu vertical(&input, 100, 50, nullptr, true);
  vertical.addOption("start", 60);
  vertical.addOption("quit", 60);
  // The fourth argument centres an item on the given x, so its left edge lies half its width
  // before 100. The second item's y is 50 + 60 = 110.
  EXPECT_EQ(vertical.spriteArray[0]->get_x(), 100 - vertical.spriteArray[0]->get_width() / 2);
  EXPECT_EQ(vertical.spriteArray[1]->get_y(), 110);

  // With the fifth argument set, the spacing runs along x: 10 + 200 = 210, while y stays at 50.
  Menu horizontal(&input, 10, 50, nullptr, false, true);
  horizontal.addOption("yes", 200);
  horizontal.addOption("no", 200);
  EXPECT_EQ(horizontal.spriteArray[1]->get_x(), 210);
  EXPECT_EQ(horizontal.spriteArray[1]->get_y(), 50);
  EXPECT_EQ(horizontal.length, 2);
}

TEST_F(MenuTest, SetIndexOutsideTheItemsShowsEveryItemNormal) {
  // Declared before the menu, which is given raw pointers to them, so they outlive it.
  Probe a(&log, "a"), b(&log, "b");
  Menu menu(&input, 0, 0, nullptr);
  menu.addOption("start", 60, nullptr, nullptr, std::vector<Togglable*>{&a});
  menu.addOption("quit", 60, nullptr, nullptr, std::vector<Togglable*>{&b});
  menu.setIndex(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a-", "b+"}));
  log.clear();
  // No item matches -1, so both are switched off, yet currentIndex keeps its last valid value of
  // 1.
  menu.setIndex(-1);
  EXPECT_EQ(log, (std::vector<std::string>{"a-", "b-"}));
  EXPECT_EQ(menu.currentIndex, 1);
  EXPECT_EQ(frame(menu.spriteArray[0]), 0);
  EXPECT_EQ(frame(menu.spriteArray[1]), 0);

  // The current index again: its objects are switched off, then on.
  log.clear();
  // Only b is logged: choosing the current index again does not touch the other item's objects.
  menu.setIndex(1);
  EXPECT_EQ(log, (std::vector<std::string>{"b-", "b+"}));
  EXPECT_EQ(frame(menu.spriteArray[1]), 1);
}

TEST_F(MenuTest, AMenuWithoutItemsOrCallbackIgnoresWhatItCannotDo) {
  Menu empty(&input, 0, 0, nullptr);
  empty.addResumeAction(nullptr);
  for (int i = 0; i < 3; ++i) step(empty);
  // One key per step, so that no key is hidden by another that wins over it.
  for (int key : {UP, DOWN, DECIDE, CANCEL}) step(empty, {key});
  empty.setIndex(0);
  empty.setCursor(2);
  empty.moveCursor(1);
  EXPECT_EQ(empty.currentIndex, 0);

  Menu noCallback(&input, 0, 0, Menu::Action());
  noCallback.addOption("start", 0);
  noCallback.addOption("quit", 0);
  for (int i = 0; i < 3; ++i) step(noCallback);
  step(noCallback, {DOWN});
  EXPECT_EQ(noCallback.currentIndex, 1);
}

}  // namespace
