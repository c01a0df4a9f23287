// The keyboard: key names, the native key-code corrections, the key lists and
// the manager duties, fed by the stage's key events.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "gx/input/GxKeyboard.h"
#include "scene/Lib.h"
#include "scene/display/Stage.h"
#include "scene/events/KeyboardEvent.h"
#include "scene/ui/KeyTable.h"
#include "support/allocation_count.h"

namespace {

using gx::input::GxBaseKeyList;
using gx::input::GxInputStatus;
using gx::input::GxKey;
using gx::input::GxKeyboard;
using gx::input::GxKeyManager;

class KeyboardTest : public testing::Test {
 protected:
  void SetUp() override {
    stage = std::make_shared<scene::display::Stage>(100, 100);
    scene::Lib::attach(stage);
    keys = std::make_unique<GxKeyboard>();
  }
  void TearDown() override {
    keys.reset();
    scene::Lib::detach();
  }
  void down(int charCode, int keyCode) { stage->dispatchKey(true, {.charCode = charCode, .keyCode = keyCode}); }
  void up(int charCode, int keyCode) { stage->dispatchKey(false, {.charCode = charCode, .keyCode = keyCode}); }

  std::shared_ptr<scene::display::Stage> stage;
  std::unique_ptr<GxKeyboard> keys;
};

TEST(KeyNames, EveryNameHasItsCode) {
  const auto& map = GxKey::fromStringMap();
  EXPECT_EQ(map.size(), 94u);
  std::set<std::string_view> names;
  for (const auto& [name, code] : map) names.insert(name);
  EXPECT_EQ(names.size(), 94u);
  struct Case {
    const char* name;
    int code;
  };
  const Case cases[] = {{"ANY", -2},
                        {"A", 65},
                        {"Z", 90},
                        {"ZERO", 48},
                        {"NINE", 57},
                        {"F1", 112},
                        {"F12", 123},
                        {"NUMPADZERO", 96},
                        {"NUMPADNINE", 105},
                        {"PRINTSCREEN", 301},
                        {"GRAVEACCENT", 192},
                        {"NUMPADMULTIPLY", 106},
                        {"X", 88},
                        {"CONTROL", 17},
                        {"TAB", 9}};
  for (const Case& c : cases) {
    int code = 0;
    ASSERT_TRUE(GxKey::fromString(c.name, code)) << c.name;
    EXPECT_EQ(code, c.code) << c.name;
  }
  int code = 0;
  EXPECT_FALSE(GxKey::fromString("a", code));
}

TEST_F(KeyboardTest, NativeCodesAreCorrected) {
  struct Case {
    int charCode, keyCode;
    int pressed;  // the key that reads pressed, or 0 for none
  };
  const Case cases[] = {
      {0, 64, GxKey::INSERT},
      {64, 50, GxKey::TWO},
      {49, 38, GxKey::ONE},
      {0, 90, GxKey::F11},
      {0, 123, GxKey::F12},
      {47, 79, GxKey::SLASH},
      {48, 64, GxKey::NUMPADZERO},
      {126, 233, GxKey::GRAVEACCENT},
      {0, 266, GxKey::DELETE},
      {42, 74, GxKey::NUMPADMULTIPLY},
      {97, 65, GxKey::A},
      {0, 69, 0},
      {0, 999, 0},
  };
  for (const Case& c : cases) {
    keys->reset();
    keys->update();
    keys->update();
    down(c.charCode, c.keyCode);
    keys->update();
    std::string label = std::to_string(c.charCode) + "_" + std::to_string(c.keyCode);
    if (c.pressed != 0) {
      EXPECT_TRUE(keys->justPressed.check(c.pressed)) << label;
      // Only that key.
      if (c.pressed != c.keyCode) {
        EXPECT_FALSE(keys->pressed.check(c.keyCode)) << label;
      }
    } else {
      EXPECT_FALSE(keys->justPressed.get_ANY()) << label;
    }
  }
}

TEST_F(KeyboardTest, KeyListsAnswerByNameAndByCode) {
  down('a', GxKey::A);
  down(0, GxKey::F12);
  keys->update();
  EXPECT_TRUE(keys->justPressed.F12());
  EXPECT_TRUE(keys->justPressed.A());
  EXPECT_TRUE(keys->pressed.A());
  EXPECT_FALSE(keys->pressed.B());
  EXPECT_TRUE(keys->pressed.byName("F12"));
  EXPECT_FALSE(keys->pressed.byName("ANY"));
  EXPECT_FALSE(keys->pressed.byName("NOSUCHKEY"));
  EXPECT_TRUE(keys->pressed.get_ANY());
  EXPECT_FALSE(keys->checkStatus(GxKey::ANY, GxInputStatus::PRESSED));
  EXPECT_TRUE(keys->pressed.any({-1, 9999, GxKey::A}));
  EXPECT_FALSE(keys->checkKeyArrayState(nullptr, GxInputStatus::PRESSED));
  keys->update();
  EXPECT_FALSE(keys->justPressed.A());
  up('a', GxKey::A);
  keys->update();
  EXPECT_TRUE(keys->justReleased.A());
  EXPECT_FALSE(keys->pressed.A());
}

TEST_F(KeyboardTest, ResetAndFocusLossReleaseHeldKeys) {
  down('a', GxKey::A);
  keys->update();
  keys->update();
  keys->reset();
  keys->update();
  EXPECT_TRUE(keys->justReleased.A());
  EXPECT_FALSE(keys->pressed.A());
  keys->update();
  EXPECT_TRUE(keys->checkStatus(GxKey::A, GxInputStatus::RELEASED));
  // The platform's auto-repeats of the key still held: the first is a new
  // press, the next ones hold it.
  down('a', GxKey::A);
  keys->update();
  EXPECT_TRUE(keys->justPressed.A());
  down('a', GxKey::A);
  keys->update();
  EXPECT_TRUE(keys->pressed.A());
  EXPECT_FALSE(keys->justPressed.A());
  up('a', GxKey::A);
  keys->update();
  EXPECT_TRUE(keys->justReleased.A());
  down('a', GxKey::A);
  keys->update();
  EXPECT_TRUE(keys->justPressed.A());

  keys->onFocusLost();
  keys->update();
  EXPECT_TRUE(keys->justReleased.A());
}

TEST_F(KeyboardTest, DisabledKeysStillStopTheirEvents) {
  keys->enabled = false;
  keys->preventDefaultKeys = {GxKey::SPACE};
  bool seen = false;
  stage->addEventListener(scene::events::KeyboardEvent::KEY_DOWN, [&](scene::events::Event&) { seen = true; });
  down(' ', GxKey::SPACE);
  keys->update();
  EXPECT_FALSE(seen);
  EXPECT_FALSE(keys->pressed.SPACE());
  keys->enabled = true;
  down('a', GxKey::A);
  EXPECT_TRUE(seen);
  // SPACE went down while disabled: its auto-repeat is its press.
  down(' ', GxKey::SPACE);
  keys->update();
  EXPECT_TRUE(keys->justPressed.SPACE());
}

// A key held while its state was released (by a reset) or while the manager
// was disabled: the next key-down, an auto-repeat, makes it just pressed.
TEST_F(KeyboardTest, AnAutoRepeatOfAKeyReadAsUpIsANewPress) {
  for (const bool throughAReset : {true, false}) {
    const char* name = throughAReset ? "held through a reset" : "gone down while disabled";
    keys = std::make_unique<GxKeyboard>();
    if (throughAReset) {
      down('a', GxKey::A);
      keys->update();
      keys->reset();
      keys->update();
    } else {
      keys->enabled = false;
      down('a', GxKey::A);
      keys->enabled = true;
    }
    EXPECT_FALSE(keys->pressed.A()) << name;
    down('a', GxKey::A);  // the auto-repeat
    keys->update();
    EXPECT_TRUE(keys->justPressed.A()) << name;
  }
}

TEST_F(KeyboardTest, AKeyDownAndItsAutoRepeatBeforeAStepAreOnePress) {
  down('a', GxKey::A);
  down('a', GxKey::A);
  keys->update();
  EXPECT_TRUE(keys->justPressed.A());
  down('a', GxKey::A);
  keys->update();
  EXPECT_TRUE(keys->pressed.A());
  EXPECT_FALSE(keys->justPressed.A());
}

// A key's hold as the platform reports it: a key-down that finds the key up
// starts one with a new number, its auto-repeats go on with it whatever resets
// and disabling came between, its key-up ends it; losing the focus ends every
// hold.
TEST_F(KeyboardTest, AHoldLastsFromAKeyDownToItsKeyUpWhateverResetsCameBetween) {
  EXPECT_EQ(keys->holdOf(GxKey::A), 0u);
  down('a', GxKey::A);
  const std::uint64_t first = keys->holdOf(GxKey::A);
  EXPECT_NE(first, 0u);
  keys->update();
  keys->reset();
  keys->update();
  EXPECT_FALSE(keys->pressed.A());
  EXPECT_EQ(keys->holdOf(GxKey::A), first);  // released by the reset, still held
  keys->enabled = false;
  down('a', GxKey::A);  // an auto-repeat
  keys->enabled = true;
  EXPECT_EQ(keys->holdOf(GxKey::A), first);
  down('z', GxKey::Z);
  EXPECT_NE(keys->holdOf(GxKey::Z), 0u);
  EXPECT_NE(keys->holdOf(GxKey::Z), first);
  up('a', GxKey::A);
  EXPECT_EQ(keys->holdOf(GxKey::A), 0u);
  down('a', GxKey::A);
  EXPECT_NE(keys->holdOf(GxKey::A), 0u);
  EXPECT_NE(keys->holdOf(GxKey::A), first);
  EXPECT_NE(keys->holdOf(GxKey::A), keys->holdOf(GxKey::Z));
  keys->onFocusLost();
  EXPECT_EQ(keys->holdOf(GxKey::A), 0u);
  EXPECT_EQ(keys->holdOf(GxKey::Z), 0u);
  EXPECT_EQ(keys->holdOf(12345), 0u);  // no such key
}

// A key found down when the focus comes back is one held from before: its
// key-down is the platform's report of it, read with the focus's return; or it
// was down as the focus went (the platform's own key-up for it comes with the
// loss) and its next key-down, an auto-repeat, comes within half a second (30
// steps) of the return. A key down at the loss that sends nothing in that
// reach was let go while the focus was away: its next key-down is a fresh
// press, as is every other key-down. Its next key-down presses it as every
// key-down does; the hold is marked until the key's key-up. Steps: d key-down,
// u key-up, s step, L focus lost, F focus back, b the end of the events the
// platform read together (the events after it came later).
TEST_F(KeyboardTest, AKeyFoundDownWhenTheFocusComesBackIsHeldFromBefore) {
  struct Case {
    std::string events;
    bool fromBefore;
  };
  const auto steps = [](int count) { return std::string(size_t(count), 's'); };
  std::string repeating = "dsuLFb";  // held through the loss, auto-repeating every other step after the return
  for (int i = 0; i < 300; ++i) repeating += "ssd";
  const Case cases[] = {
      {"dsLFsd", true},      // held through the loss: its auto-repeat after the return
      {"dsuLFsd", true},     // the platform's key-up with the loss
      {"dsuLFsssd", true},   // an auto-repeat that comes late
      {"LFd", true},         // the report of a key found down at the return
      {"dsLFd", true},       // held through the loss and reported
      {"dsusLFsd", false},   // let go a step before the loss
      {"LFsd", false},       // pressed a step after the return
      {"dsLFsdusd", false},  // let go after the return and pressed again
      {"dsd", false},        // no focus lost
      {"LFdb", true},        // reported with the return, the events read with it ended
      {"LFbd", false},       // pressed after the return's events, before the next step
      {"dsuLFbd", true},     // held through the loss: its auto-repeat before the next step
      // Let go while the focus was away (no key-up reaches the window) and pressed again: within
      // the reach that cannot be told from the auto-repeat of a key still held; after it, a fresh press.
      {"dsuLFb" + steps(1) + "d", true},
      {"dsuLFb" + steps(30) + "d", true},
      {"dsuLFb" + steps(31) + "d", false},
      {"dsuLFb" + steps(600) + "d", false},
      {repeating, true},  // held on for 600 steps after the return
      // Let go while away; lost and back again much later: not down at the second loss.
      {"dsuLFb" + steps(600) + "LFbsd", false},
  };
  for (const Case& c : cases) {
    // The events with each long run of steps shown by its count.
    std::string shown;
    for (size_t at = 0; at < c.events.size();) {
      const size_t run = c.events[at] == 's' ? std::min(c.events.find_first_not_of('s', at), c.events.size()) - at : 1;
      shown += run > 3 ? "(" + std::to_string(run) + "s)" : c.events.substr(at, run);
      at += run;
    }
    SCOPED_TRACE(shown);
    keys = std::make_unique<GxKeyboard>();
    for (const char e : c.events) {
      switch (e) {
        case 'd': down('a', GxKey::A); break;
        case 'u': up('a', GxKey::A); break;
        case 's': keys->update(); break;
        case 'L': keys->onFocusLost(); break;
        case 'F': keys->onFocus(); break;
        case 'b': stage->eventsRead(); break;
      }
    }
    EXPECT_EQ(keys->heldFromBeforeFocus(GxKey::A), c.fromBefore);
    EXPECT_FALSE(keys->heldFromBeforeFocus(GxKey::Z));
    keys->update();
    EXPECT_TRUE(keys->pressed.A());
    up('a', GxKey::A);
    keys->update();
    down('a', GxKey::A);
    EXPECT_FALSE(keys->heldFromBeforeFocus(GxKey::A)) << "a fresh press";
  }
  EXPECT_FALSE(keys->heldFromBeforeFocus(12345));  // no such key
}

// Keys going down and up in play, with auto-repeats and a lost focus between, take no memory:
// every key's hold has its place from the start.
TEST_F(KeyboardTest, KeysGoingDownAndUpAllocateNothing) {
  using scene::events::KeyboardEvent;
  KeyboardEvent downA(KeyboardEvent::KEY_DOWN, true, true, 'a', GxKey::A);
  KeyboardEvent upA(KeyboardEvent::KEY_UP, true, true, 'a', GxKey::A);
  KeyboardEvent downZ(KeyboardEvent::KEY_DOWN, true, true, 'z', GxKey::Z);
  const long made = counting_new::allocationsDuring([&] {
    for (int i = 0; i < 3; ++i) {
      keys->onKeyDown(downA);
      keys->onKeyDown(downA);  // an auto-repeat
      keys->update();
      keys->onKeyUp(upA);
      keys->update();
    }
    keys->onKeyDown(downA);
    keys->onKeyDown(downZ);
    keys->onFocusLost();
  });
  EXPECT_EQ(made, 0);
  EXPECT_EQ(keys->holdOf(GxKey::A), 0u);
  EXPECT_EQ(keys->holdOf(GxKey::Z), 0u);
}

TEST_F(KeyboardTest, DestroyStopsListening) {
  keys->destroy();
  EXPECT_FALSE(stage->hasEventListener(scene::events::KeyboardEvent::KEY_DOWN));
  EXPECT_FALSE(stage->hasEventListener(scene::events::KeyboardEvent::KEY_UP));
  down('a', GxKey::A);
  keys->update();
  EXPECT_FALSE(keys->pressed.A());
}

// A key manager of another key-list type: its three lists are of that type,
// bound to their statuses and to the manager.
class ArrowList : public GxBaseKeyList {
 public:
  using GxBaseKeyList::GxBaseKeyList;
  bool UP() const { return check(GxKey::UP); }
};

class ArrowKeys : public GxKeyManager<ArrowList> {
 public:
  ArrowKeys() { addKey(GxKey::UP); }
};

TEST_F(KeyboardTest, AKeyManagerTakesItsListType) {
  ArrowKeys arrows;
  EXPECT_EQ(arrows.pressed.status, GxInputStatus::PRESSED);
  EXPECT_EQ(arrows.justPressed.status, GxInputStatus::JUST_PRESSED);
  EXPECT_EQ(arrows.justReleased.status, GxInputStatus::JUST_RELEASED);
  EXPECT_EQ(&arrows.pressed.keyManager, &arrows);
  down(0, GxKey::UP);
  arrows.update();
  EXPECT_TRUE(arrows.justPressed.UP());
  EXPECT_TRUE(arrows.pressed.UP());
  EXPECT_FALSE(arrows.pressed.check(GxKey::A)) << "a key it does not have";
  arrows.reset();
  arrows.update();
  EXPECT_TRUE(arrows.justReleased.UP());
}

}  // namespace
