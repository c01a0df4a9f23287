// State switches, game start, focus loss and gain, resizing, and the global
// access point's setup around the game object.

#include "gx/game_support.h"
#include "gx/graphics/BitmapFrontEnd.h"
#include "gx/input/GxGamepadManager.h"
#include "gx/input/GxKeyboard.h"
#include "gx/input/GxMouse.h"
#include "gx/system/frontEnds/PluginFrontEnd.h"
#include "gx/tweens/GxTween.h"
#include "gx/util/GxSave.h"
#include "gx/util/GxTimer.h"
#include "gx/util/GxTimerManager.h"
#include "scene/events/Event.h"
#include "scene/ui/KeyTable.h"

using namespace game_test;
using gx::GxG;

namespace {

class GameSwitch : public GameFixture {};

// The whole log is compared, so an additional call or a changed order fails as well as a lacking
// one.
TEST_F(GameSwitch, SwitchTearsDownTheOldStateBeforeCreatingTheNewOne) {
  start();
  logSignals();
  frameAt(0);
  gx::util::GxTimer timer;
  // Gives the global manager something to drop: the switch has to empty it, as checked at the end.
  timer.start(10, nullptr);
  ASSERT_FALSE(gx::util::GxTimer::globalManager->timers().empty());
  EXPECT_TRUE(game->switchTo(std::make_unique<LoggingState>(log, "B")));
  EXPECT_EQ(state()->name, "A");  // carried out at the next step
  log.clear();
  // One step at 60 per second is about 16.67 ms, so 17 ms has room for a single step. The switch
  // and the new state's first update and draw fall into that same frame.
  frameAt(17);
  // Inputs and sound are cleared first, then the signal goes out while A still exists. A is
  // destroyed before preStateCreate announces B, and A gets no further update.
  EXPECT_EQ(log, (Log{"input.reset", "sound.destroy", "stateSwitched", "A.destroy", "preStateCreate B", "B.create",
                      "preUpdate", "input.update", "sound.update", "B.update", "postUpdate", "preDraw", "B.draw",
                      "postDraw"}));
  EXPECT_TRUE(gx::util::GxTimer::globalManager->timers().empty());
  EXPECT_EQ(state()->name, "B");
}

TEST_F(GameSwitch, TheCacheDropsUnusedGraphicsOnlyAfterTheOldStateIsDestroyed) {
  struct Checking : LoggingState {
    using LoggingState::LoggingState;
    void destroy() override {
      // Asks the cache from inside destroy, the moment at which the old state may still need its
      // graphics. The result goes into the log because the state itself is gone once the frame
      // ends.
      log.push_back(GxG::bitmap->checkCache("unused") ? "destroy: cached" : "destroy: gone");
      LoggingState::destroy();
    }
  };
  start(60, [this] { return std::make_unique<Checking>(log, "A"); });
  using gx::graphics::GxKey;
  // Three graphics, one for each outcome: this one has neither a use nor the persist mark and is
  // dropped, the second survives by persist, the third by its use count of 1.
  GxG::bitmap->create(2, 2, 0xFFFFFFFF, false, GxKey("unused"));
  GxG::bitmap->create(2, 2, 0xFFFFFFFF, false, GxKey("kept"))->persist = true;
  GxG::bitmap->create(2, 2, 0xFFFFFFFF, false, GxKey("used"))->set_useCount(1);
  game->switchTo(std::make_unique<LoggingState>(log, "B"));
  // The clock has not moved since start(), yet the first frame takes a step, and the pending
  // switch is carried out in it.
  frameAt(0);
  EXPECT_EQ(count("destroy: cached"), 1);
  EXPECT_FALSE(GxG::bitmap->checkCache("unused"));
  EXPECT_TRUE(GxG::bitmap->checkCache("kept"));
  EXPECT_TRUE(GxG::bitmap->checkCache("used"));
  EXPECT_EQ(&gx::graphics::BitmapFrontEnd::current(), GxG::bitmap);
}

TEST_F(GameSwitch, GameStartedIsDispatchedOnceAfterTheFirstCreate) {
  // Has to precede start(): the game starts while it is being added to the stage, and a listener
  // added later would miss gameStarted.
  logSignals();
  start();
  // The first resize follows the signal and carries the stage's size, not the game's 320 x 240.
  EXPECT_EQ(entries({"A.", "gameStarted"}), (Log{"A.create", "gameStarted", "A.resize 640x480"}));
  EXPECT_FALSE(game->_gameJustStarted);
  game->switchTo(std::make_unique<LoggingState>(log, "B"));
  frameAt(0);
  EXPECT_EQ(count("gameStarted"), 1);
}

TEST_F(GameSwitch, ASupersededRequestIsDestroyedAndNeverCreated) {
  start();
  frameAt(0);
  game->switchTo(std::make_unique<LoggingState>(log, "B"));
  game->switchTo(std::make_unique<LoggingState>(log, "C"));
  // No frame has run between the two requests, so B is destroyed inside the second switchTo call
  // itself. The filter would show a "B.create" too, and there is none.
  EXPECT_EQ(entries({"B.", "C."}), (Log{"B.destroy"}));
  frameAt(17);
  // The filter reads the log from its beginning, so the earlier "B.destroy" shows up again ahead
  // of C's entries.
  EXPECT_EQ(entries({"B.", "C."}), (Log{"B.destroy", "C.create", "C.update", "C.draw"}));
}

TEST_F(GameSwitch, AStateThatRefusesTheSwitchKeepsRunning) {
  struct Refusing : LoggingState {
    using LoggingState::LoggingState;
    // The running state is asked for its consent, and false makes the game's own switchTo return
    // false.
    bool switchTo(gx::GxState*) override { return false; }
  };
  start(60, [this] { return std::make_unique<Refusing>(log, "A"); });
  EXPECT_FALSE(game->switchTo(std::make_unique<LoggingState>(log, "B")));
  // Nothing stays pending, so the next frame has no switch to carry out.
  EXPECT_EQ(game->_requestedState, nullptr);
  frameAt(0);
  EXPECT_EQ(state()->name, "A");
  EXPECT_EQ(count("B.create"), 0);
}

TEST_F(GameSwitch, FocusLossPausesTheLoopOnceAndGainResumesIt) {
  start();
  logSignals();
  frameAt(0);
  log.clear();
  stage->setActive(false);
  stage->setActive(false);  // a second loss in a row changes nothing
  // The signal comes first, then sound, then input. Gaining focus keeps the same order.
  EXPECT_EQ(log, (Log{"focusLost", "sound.onFocusLost", "input.onFocusLost"}));
  EXPECT_TRUE(game->_focusLostScreen->get_visible());
  // The stage is slowed to 10 frames per second while unfocused and returns to the game's draw
  // rate of 60 on gain.
  EXPECT_DOUBLE_EQ(stage->get_frameRate(), 10);

  log.clear();
  frameAt(1000);
  frameAt(2000);
  EXPECT_TRUE(log.empty());
  // Frames without focus still move ticks forward. Without that, the first frame after the gain
  // would see 2010 ms pass instead of 10 and would try to catch up.
  EXPECT_EQ(game->ticks, 2000);

  stage->setActive(true);
  stage->setActive(true);
  EXPECT_EQ(log, (Log{"focusGained", "sound.onFocus", "input.onFocus"}));
  EXPECT_FALSE(game->_focusLostScreen->get_visible());
  EXPECT_DOUBLE_EQ(stage->get_frameRate(), 60);
  // Only the time since the previous frame counts: 10 ms, no step.
  log.clear();
  frameAt(2010);
  // 10 ms is short of a 16.67 ms step, so nothing updates, but the frame is drawn all the same.
  EXPECT_EQ(count("A.update"), 0);
  EXPECT_EQ(count("A.draw"), 1);
}

TEST_F(GameSwitch, FocusLossAimedAtAnotherObjectIsIgnored) {
  start();
  auto other = std::make_shared<scene::display::Sprite>();
  // Passes the event on to the game's handler with the sprite as its target, which is what the
  // handler has to tell apart from a loss aimed at the stage.
  other->addEventListener(scene::events::Event::DEACTIVATE, [this](scene::events::Event& e) { game->onFocusLost(&e); });
  scene::events::Event e(scene::events::Event::DEACTIVATE);
  other->dispatchEvent(e);
  EXPECT_FALSE(game->_lostFocus);
  game->onFocusLost(nullptr);  // no event at all counts as the stage's
  EXPECT_TRUE(game->_lostFocus);
}

TEST_F(GameSwitch, ResizeReachesTheStateThenTheListenersAndZeroSizesAreIgnored) {
  start();
  logSignals();
  log.clear();
  stage->resize(800, 600);
  EXPECT_EQ(log, (Log{"A.resize 800x600", "gameResized 800x600"}));
  log.clear();
  // Zero width, zero height and both at once: one zero side is enough for a size to be ignored.
  for (auto [w, h] : std::vector<std::pair<int, int>>{{0, 600}, {800, 0}, {0, 0}}) {
    stage->resize(w, h);
    // Called on the game directly as well, so its own check is tested whether or not the stage
    // passes such a size on.
    game->resizeGame(w, h);
  }
  EXPECT_TRUE(log.empty());
}

TEST_F(GameSwitch, InitSetsUpInputsInOrderAndResetRestoresTheDefaults) {
  // Built without start(), so the real input parts stay listed. The negative width is stored as
  // 640. The game is not put on the stage, so the null state factory is not needed.
  game = std::make_shared<gx::GxGame>(-640, 930, nullptr, 1.0, 60, 60, true);
  EXPECT_EQ(GxG::width, 640);
  EXPECT_EQ(GxG::initialWidth, 640);
  ASSERT_EQ(GxG::inputs->list.size(), 3u);
  EXPECT_EQ(GxG::inputs->list[0], GxG::keys);
  EXPECT_EQ(GxG::inputs->list[1], GxG::mouse);
  EXPECT_EQ(GxG::inputs->list[2], GxG::gamepads);
  EXPECT_EQ(GxG::mouse->cursorContainer, game->_inputContainer.get());
  EXPECT_TRUE(GxG::save->checkBinding());
  EXPECT_EQ(GxG::VERSION.toString(), "Gx 4.5.1");
  ASSERT_NE(GxG::plugins, nullptr);
  EXPECT_EQ(GxG::plugins->list.size(), 2u);

  // A second keyboard is handed back but not listed.
  gx::input::GxKeyboard second;
  EXPECT_EQ(GxG::inputs->add(&second), &second);
  EXPECT_EQ(GxG::inputs->list[0], GxG::keys);

  // A new mouse takes the old one's place; one that is not listed changes nothing.
  gx::input::GxMouse replacement;
  gx::input::GxMouse* old = GxG::mouse;
  // The new mouse takes slot 1 of the list, so the order of updates stays keyboard, mouse,
  // gamepads.
  EXPECT_EQ(GxG::set_mouse(&replacement), &replacement);
  EXPECT_EQ(GxG::inputs->list[1], &replacement);
  EXPECT_EQ(old->cursorContainer, nullptr);  // destroyed
  // Takes the current mouse off the list, so the next set_mouse finds no slot to replace and
  // returns the mouse that stays in place.
  GxG::inputs->list.erase(GxG::inputs->list.begin() + 1);
  gx::input::GxMouse another;
  EXPECT_EQ(GxG::set_mouse(&another), &replacement);
  EXPECT_EQ(GxG::mouse, &replacement);

  GxG::worldDivisions = 4;
  GxG::timeScale = 2;
  GxG::autoPause = false;
  GxG::reset();
  EXPECT_EQ(GxG::worldDivisions, 6);
  EXPECT_EQ(GxG::timeScale, 1);
  EXPECT_TRUE(GxG::autoPause);
  // The bounds reach 10 beyond the game on each side: 640 + 2 * 10 = 660, and 930 + 2 * 10 = 950.
  EXPECT_EQ(GxG::worldBounds->width, 660);
  EXPECT_EQ(GxG::worldBounds->height, 950);
  // The global pointer refers to a local mouse that ends with this function, while TearDown runs
  // later.
  GxG::mouse = nullptr;
}

TEST_F(GameSwitch, KeyboardTurnsStageKeyEventsIntoStepStates) {
  using gx::input::GxInputStatus;
  gx::input::GxKeyboard keys;
  struct Row {
    const char* event;  // "down", "up" or "step"
    GxInputStatus expected;
  };
  // The rows build on each other, each starting from the status the one before left. A press stays
  // JUST_PRESSED through the first step, so that step's code can see it, and turns PRESSED at the
  // second. A release moves the same way from JUST_RELEASED to RELEASED. A "down" for a key
  // already held leaves it PRESSED, while one after RELEASED counts as a new press.
  const std::vector<Row> rows = {
      {"down", GxInputStatus::JUST_PRESSED}, {"step", GxInputStatus::JUST_PRESSED},
      {"step", GxInputStatus::PRESSED},      {"down", GxInputStatus::PRESSED},  // auto-repeat
      {"up", GxInputStatus::JUST_RELEASED},  {"step", GxInputStatus::JUST_RELEASED},
      {"step", GxInputStatus::RELEASED},     {"down", GxInputStatus::JUST_PRESSED},
  };
  for (const Row& r : rows) {
    std::string what = r.event;
    if (what == "step")
      keys.update();
    else
      stage->dispatchKey(what == "down", {.charCode = 13, .keyCode = 13});
    EXPECT_TRUE(keys.checkStatus(13, r.expected)) << what;
  }
  EXPECT_TRUE(keys.pressed.check(gx::input::GxKey::ENTER));  // held or just pressed
  keys.reset();                                              // held keys become just released
  EXPECT_TRUE(keys.justReleased.check(gx::input::GxKey::ENTER));
  // A null key list gives false even for RELEASED, the status of a key nobody touches.
  EXPECT_FALSE(keys.checkKeyArrayState(nullptr, GxInputStatus::RELEASED));
  EXPECT_FALSE(keys.checkStatus(9999, GxInputStatus::PRESSED));
}

}  // namespace
