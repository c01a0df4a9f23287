// The screens that choose (a title menu, pause, game over, the overwrite
// question, the settings' rows, the credit pages) on the platform's own loop,
// with SDL's key events pushed between chosen steps: a key held while the
// screen opens reads released after the opening's reset of the inputs, and the
// platform's next auto-repeat presses it anew; whichever update of the screen
// that first auto-repeat comes in, the key chooses, moves and changes nothing
// there until it has gone up, and a fresh press after that does. A gamepad
// button held into a screen (pressed anew by the first read after the reset)
// answers nothing there either.
//
// The same screens, and the results' pass, with a key held through a loss of
// the window's focus: the platform lets the key go as the focus goes, and when
// the focus comes back the key's next key-down (an auto-repeat, or the
// platform's report of a key found down) presses it anew; it chooses, moves and
// changes nothing there until it has gone up, and a fresh press after that does.
// A key let go while the focus was away sends nothing more: its next press,
// once the reach of a held key's auto-repeat after the return has passed, is
// the player's and answers at once.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "game/CreditsSubState.h"
#include "game/Menu.h"
#include "game/PauseSubState.h"
#include "game/ResultDisplayer.h"
#include "game/SettingsSubState.h"
#include "game/TitleState.h"
#include "gx/input/GxGamepadManager.h"
#include "hostkit/system/BackgroundWorker.h"
#include "play_support.h"
#include "settings_screen_support.h"
#include "support/hidden_window.h"
#include "support/virtual_pad.h"

namespace {

using game::Menu;
using game::Settings;
using gx::GxG;

// What is held into the screen: a key, whose auto-repeats the test sends, or a
// gamepad button.
struct Held {
  const char* name;
  SDL_Keycode key = SDLK_UNKNOWN;
  SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
  SDL_GameControllerButton button = SDL_CONTROLLER_BUTTON_INVALID;
};
const Held kDecisionKey{"Z", SDLK_z, SDL_SCANCODE_Z};
const Held kCancelKey{"X", SDLK_x, SDL_SCANCODE_X};
const Held kDownKey{"Down", SDLK_DOWN, SDL_SCANCODE_DOWN};
const Held kRightKey{"Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT};
const Held kFireButton{"the pad's fire button", SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, SDL_CONTROLLER_BUTTON_A};
const Held kPadRight{"the pad's right", SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, SDL_CONTROLLER_BUTTON_DPAD_RIGHT};

void pushKey(SDL_Keycode key, SDL_Scancode scancode, bool down, bool repeat = false) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.repeat = repeat ? 1 : 0;
  event.key.keysym.sym = key;
  event.key.keysym.scancode = scancode;
  SDL_PushEvent(&event);
}

// How the focus goes and comes back in a run, the key held (see play): not at
// all; or the key's next key-down comes as an auto-repeat some updates after
// the return; or it comes with the return, as the platform's report of a key
// found down, its auto-repeats following; or the key is let go while the focus
// is away (no key-up reaches the window then) and sends nothing until it is
// pressed again, a second after the return.
enum class Focus { Kept, BackWithAutoRepeat, BackWithReport, LetGoWhileAway };

struct HeldRun {
  // The screen's update of the key's first auto-repeat.
  int firstRepeat;
  Focus focus = Focus::Kept;
};

// How a screen is reached and watched.
struct Screen {
  const char* name;
  std::vector<Held> held = {};
  // The keys held through a loss of the focus.
  std::vector<Held> heldThroughFocus = {};
  // Starts the game on the way to the screen.
  std::function<void()> start;
  // Asked after every frame until it holds: the screen may be opened now.
  std::function<bool()> ready;
  // Asks for the screen.
  std::function<void()> open;
  // The screen has opened (the inputs were reset in that step).
  std::function<bool()> opened;
  // Asked after every frame once opened until it holds: the screen's choices
  // are watched from now on.
  std::function<bool()> watch = nullptr;
  // What the screen did since it was watched: "" for nothing.
  std::function<std::string()> seen = nullptr;
  // It takes input now.
  std::function<bool()> accepting = nullptr;
  // Closes it, to be opened again.
  std::function<void()> close = nullptr;
};

class HeldIntoAScreen : public play_test::PlayWorld {
 protected:
  void SetUp() override {
    // The hidden window never has the focus; SDL drops controller input of
    // unfocused programs unless told otherwise.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    window = test_support::openHiddenWindow("kestrune_held_keys", 96, 72);
    if (!window.app) GTEST_SKIP() << "no window: " << window.error;
    PlayWorld::SetUp();
    window.app->host().onRender.add([this] {
      now += 1000.0 / 60;
      ++frameNumber;
      if (!afterFrame || !afterFrame()) window.app->quit(0);
    });
  }
  void TearDown() override {
    if (!window.app) return;
    PlayWorld::TearDown();
    window.app.reset();
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(window.storage, ignored);
  }
  std::shared_ptr<scene::display::Stage> makeStage() override { return window.app->stage(); }

  // The platform's loop, one game step a frame, with `script` run after every
  // frame until it returns false.
  void loop(std::function<bool()> script) {
    afterFrame = std::move(script);
    frameNumber = 0;
    // Unpaced: the game asked for its draw rate when it started.
    window.app->stage()->set_frameRate(0);
    EXPECT_EQ(window.app->exec(), 0);
    afterFrame = nullptr;
  }

  void hold(const Held& held, bool down, bool repeat = false) {
    if (held.button == SDL_CONTROLLER_BUTTON_INVALID) {
      pushKey(held.key, held.scancode, down, repeat);
    } else if (!repeat) {
      SDL_Joystick* joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(pad));
      ASSERT_NE(joystick, nullptr) << SDL_GetError();
      SDL_JoystickSetVirtualButton(joystick, held.button, down ? 1 : 0);
    }
  }

  // The focus lost or found, as the platform reports it. The platform lets
  // every key it had down go just before it says the focus went: the key-up
  // comes in the same events.
  void pushFocus(bool gained, const Held& held) {
    if (!gained) pushKey(held.key, held.scancode, false);
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    event.window.windowID = window.app->host().window()->id();
    SDL_PushEvent(&event);
  }

  // For each run: the screen reached with `held` down five steps before it
  // opens; the key's auto-repeats from the screen's update `firstRepeat` on,
  // every other update; once the screen takes input, when the run says so, the
  // focus lost for a few frames and given back, the key's key-downs coming for
  // 60 updates more; the key let go and pressed again; then the screen closed.
  // What went wrong, or "".
  std::string play(const Screen& screen, const Held& held, const std::vector<HeldRun>& runs) {
    enum class Phase { Reaching, Holding, Opening, Held, Away, Back, Fresh, Closing } phase = Phase::Reaching;
    std::string failure;
    size_t run = 0;
    int heldAt = 0, openedAt = 0, freshAt = 0, awayAt = 0, backAt = 0;
    bool watched = false;
    const bool key = held.button == SDL_CONTROLLER_BUTTON_INVALID;
    if (!key) {
      pad = attachVirtualPad("Held Pad");
      if (pad < 0) return std::string("no virtual pad: ") + SDL_GetError();
    }
    screen.start();
    int counted = 0;
    loop([&] {
      // Frames while a load or a timer is out count for nothing: they end by themselves.
      using hostkit::app::MainThread;
      if (hostkit::system::BackgroundWorker::active() == 0 && MainThread::pendingTimers() == 0 && ++counted > 20000) {
        failure = "the screen was never reached or never took input";
        return false;
      }
      const int firstRepeat = runs[run].firstRepeat;
      const Focus focus = runs[run].focus;
      auto fail = [&](const std::string& what) {
        failure = what +
                  (focus == Focus::Kept             ? " (first auto-repeat in update "
                   : focus == Focus::BackWithReport ? " (reported down when the focus came back"
                   : focus == Focus::LetGoWhileAway ? " (let go while the focus was away"
                                                    : " (auto-repeating when the focus came back") +
                  (focus == Focus::Kept ? std::to_string(firstRepeat) : std::string()) + ")";
        return false;
      };
      // The game asks for slow frames while the focus is away and for its own rate when it
      // comes back: the test's frames stay unpaced.
      if (phase == Phase::Away || phase == Phase::Back) window.app->stage()->set_frameRate(0);
      switch (phase) {
        case Phase::Reaching:
          if (!screen.ready() || (!key && GxG::gamepads->lastActive == nullptr)) return true;
          hold(held, true);
          heldAt = frameNumber;
          phase = Phase::Holding;
          return true;
        case Phase::Holding:
          if (frameNumber < heldAt + 5) return true;
          screen.open();
          phase = Phase::Opening;
          return true;
        case Phase::Opening:
          if (!screen.opened()) return true;
          openedAt = frameNumber;
          watched = false;
          phase = Phase::Held;
          [[fallthrough]];
        case Phase::Held: {
          if (!watched) watched = screen.watch();
          if (watched && !screen.seen().empty())
            return fail("held, it " + screen.seen() + " in update " + std::to_string(frameNumber - openedAt));
          // Events pushed now are read before the next update.
          const int next = frameNumber - openedAt + 1;
          if (key && next >= firstRepeat && (next - firstRepeat) % 2 == 0) hold(held, true, true);
          if (watched && next > firstRepeat + 24 && screen.accepting()) {
            if (focus != Focus::Kept) {
              pushFocus(false, held);
              awayAt = frameNumber;
              phase = Phase::Away;
              return true;
            }
            hold(held, false);
            freshAt = frameNumber + 2;
            phase = Phase::Fresh;
          }
          return true;
        }
        case Phase::Away:
          // No step is made while the focus is away.
          if (!screen.seen().empty()) return fail("with the focus away, it " + screen.seen());
          if (frameNumber < awayAt + 3) return true;
          pushFocus(true, held);
          if (focus == Focus::BackWithReport) hold(held, true);
          backAt = frameNumber;
          phase = Phase::Back;
          return true;
        case Phase::Back: {
          if (!screen.seen().empty())
            return fail("held, it " + screen.seen() + " in update " + std::to_string(frameNumber - backAt) +
                        " after the focus came back");
          // The first auto-repeat after the return comes in its 5th update, or after the report.
          const int next = frameNumber - backAt + 1;
          const bool letGo = focus == Focus::LetGoWhileAway;
          if (!letGo && next >= (focus == Focus::BackWithReport ? 2 : 5) && next % 2 == 1) hold(held, true, true);
          if (next <= 60) return true;
          if (!screen.accepting()) return fail("it took no input after the focus came back");
          if (!letGo) hold(held, false);
          freshAt = frameNumber + 2;
          phase = Phase::Fresh;
          return true;
        }
        case Phase::Fresh:
          if (frameNumber == freshAt) hold(held, true);
          if (frameNumber <= freshAt) return true;
          if (screen.seen().empty()) return frameNumber <= freshAt + 10 || fail("a fresh press did nothing");
          hold(held, false);
          screen.close();
          phase = Phase::Closing;
          return true;
        case Phase::Closing:
          if (screen.opened()) return true;
          phase = Phase::Reaching;
          return ++run < runs.size();
      }
      return false;
    });
    if (!key) SDL_JoystickDetachVirtual(pad);
    return failure;
  }

  // A menu whose decisions and resume action only log, and what it did since.
  struct MenuWatch {
    Menu* menu = nullptr;
    int cursor = 0;
    std::vector<std::string> log;
    bool take(Menu* watched) {
      if (watched == nullptr) return false;
      menu = watched;
      log.clear();
      cursor = menu->currentIndex;
      for (size_t i = 0; i < menu->decisionActionArray.size(); ++i)
        menu->decisionActionArray[i] = [this, i] { log.push_back("chose item " + std::to_string(i)); };
      if (menu->allowResume) menu->resumeAction = [this] { log.push_back("resumed"); };
      return true;
    }
    std::string seen() const {
      if (!log.empty()) return log.front();
      return menu != nullptr && menu->currentIndex != cursor ? "moved the cursor" : "";
    }
  };

  game::PlayState* playing() const { return current<game::PlayState>(); }
  // Play under way: loaded with the decision key held, which is then let go.
  bool inPlay() {
    game::PlayState* state = playing();
    if (state == nullptr) return false;
    if (state->subState != nullptr) {
      if (!loadingHeld) pushKey(SDLK_z, SDL_SCANCODE_Z, true);
      loadingHeld = true;
      return false;
    }
    if (loadingHeld) pushKey(SDLK_z, SDL_SCANCODE_Z, false);
    loadingHeld = false;
    return ++playFrames > 10;
  }
  void startPlay() {
    playFrames = 0;
    loadingHeld = false;
    start([] {
      auto state = std::make_unique<game::PlayState>();
      state->setStage("stage_1");
      return state;
    });
  }
  template <class Sub>
  Sub* over() const {
    return playing() != nullptr ? dynamic_cast<Sub*>(playing()->subState) : nullptr;
  }

  game_test::TitleHost* host() const { return current<game_test::TitleHost>(); }
  void startHost() {
    hostFrames = 0;
    start([] { return std::make_unique<game_test::TitleHost>(); });
  }
  bool hostUp() { return host() != nullptr && ++hostFrames > 10; }
  template <class Sub>
  Sub* overHost() const {
    return host() != nullptr ? dynamic_cast<Sub*>(host()->subState) : nullptr;
  }
  // An overlay of the title screen over the stand-in, as the title opens it.
  template <class Sub>
  void openOverHost() {
    auto screen = std::make_unique<Sub>();
    screen->setParentState(host())->setUserInput(host()->userInput);
    host()->openSubState(std::move(screen));
  }
  template <class Sub>
  void closeOverHost() {
    hostFrames = 0;
    overHost<Sub>()->close();
  }

  test_support::HiddenWindow window;
  std::function<bool()> afterFrame;
  int frameNumber = 0;
  int pad = -1;
  int playFrames = 0, hostFrames = 0;
  bool loadingHeld = false;
  MenuWatch menuWatch;
  std::string language;
};

// The screens of the tables, one test each.
enum class Shown { Title, Pause, GameOver, Question, Settings, Credits, Results };

class HeldIntoEachScreen : public HeldIntoAScreen, public testing::WithParamInterface<Shown> {
 protected:
  // The screen of the test.
  Screen screen();
  // Each key of the list held into the screen, in those runs, each key on a fresh game.
  void playEach(const std::vector<Held>& held, const std::vector<HeldRun>& keyRuns,
                const std::vector<HeldRun>& buttonRuns) {
    const Screen shown = screen();
    for (const Held& one : held) {
      // A button has no auto-repeat: it is pressed anew by the first read after the opening.
      const bool key = one.button == SDL_CONTROLLER_BUTTON_INVALID;
      menuWatch = MenuWatch();
      EXPECT_EQ(play(shown, one, key ? keyRuns : buttonRuns), "") << shown.name << ", " << one.name << " held";
      TearDown();
      SetUp();
    }
  }
  game::PlayState* results = nullptr;
};

Screen HeldIntoEachScreen::screen() {
  auto menuScreen = [this](Screen screen, std::function<Menu*()> menu) {
    screen.watch = [this, menu] { return menuWatch.take(menu()); };
    screen.seen = [this] { return menuWatch.seen(); };
    screen.accepting = [this] { return menuWatch.menu->isWaitingInput; };
    return screen;
  };
  std::vector<Screen> screens;
  screens.push_back(menuScreen({.name = "the title's main menu, the title opened from another screen",
                                .held = {kDecisionKey, kDownKey},
                                .heldThroughFocus = {kDecisionKey, kDownKey},
                                .start =
                                    [this] {
                                      bloc::parser::Parser::reset();
                                      startHost();
                                    },
                                .ready = [this] { return hostUp(); },
                                .open =
                                    [this] {
                                      host()->fadeOutDuration = 0.05;
                                      host()->transitionWaitDuration = 0;
                                      GxG::game->switchTo(std::make_unique<game::TitleState>());
                                    },
                                .opened = [this] { return current<game::TitleState>() != nullptr; },
                                .close =
                                    [this] {
                                      auto* title = current<game::TitleState>();
                                      title->fadeOutDuration = 0.05;
                                      title->transitionWaitDuration = 0;
                                      hostFrames = 0;
                                      GxG::game->switchTo(std::make_unique<game_test::TitleHost>());
                                    }},
                               [this]() -> Menu* {
                                 auto* title = current<game::TitleState>();
                                 return title != nullptr ? title->menu : nullptr;
                               }));
  // The pause screen and the game over are one screen over the play.
  auto pauseScreen = [&](const char* name, std::vector<Held> held, std::vector<Held> heldThroughFocus,
                         std::function<void()> open, std::function<void(game::PauseSubState&)> close) {
    return menuScreen({.name = name,
                       .held = std::move(held),
                       .heldThroughFocus = std::move(heldThroughFocus),
                       .start = [this] { startPlay(); },
                       .ready = [this] { return inPlay(); },
                       .open = std::move(open),
                       .opened = [this] { return over<game::PauseSubState>() != nullptr; },
                       .close =
                           [this, close] {
                             playFrames = 0;
                             close(*over<game::PauseSubState>());
                           }},
                      [this] { return over<game::PauseSubState>()->menu; });
  };
  screens.push_back(pauseScreen(
      "pause", {kDecisionKey, kDownKey, kFireButton}, {kDecisionKey, kCancelKey, kDownKey},
      [] {
        pushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, true);
        pushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, false);
      },
      [](game::PauseSubState& pause) { pause.resume(); }));
  screens.push_back(pauseScreen(
      "game over", {kDecisionKey, kDownKey}, {kDecisionKey, kDownKey}, [this] { playing()->gameOver(0.03); },
      [](game::PauseSubState& over) { over.restart(); }));
  screens.push_back(menuScreen({.name = "the overwrite question",
                                .held = {kDecisionKey, kDownKey},
                                .heldThroughFocus = {kDecisionKey, kCancelKey, kDownKey},
                                .start = [this] { startPlay(); },
                                .ready = [this] { return inPlay(); },
                                // As the results open it once their last line is shown.
                                .open =
                                    [this] {
                                      auto question = std::make_unique<game::ResultSaveSubState>();
                                      question->setParentState(playing())->setPositionY(170);
                                      playing()->openSubState(std::move(question));
                                    },
                                .opened = [this] { return over<game::ResultSaveSubState>() != nullptr; },
                                .close =
                                    [this] {
                                      playFrames = 0;
                                      auto* question = over<game::ResultSaveSubState>();
                                      question->closeCallback = nullptr;  // which would leave the stage
                                      question->close();
                                    }},
                               [this]() -> Menu* {
                                 for (gx::GxBasic* member : over<game::ResultSaveSubState>()->members)
                                   if (auto* menu = dynamic_cast<Menu*>(member)) return menu;
                                 return nullptr;
                               }));
  Screen settings = menuScreen({.name = "the settings' rows",
                                .held = {kDecisionKey, kDownKey, kRightKey, kPadRight},
                                .heldThroughFocus = {kDecisionKey, kCancelKey, kDownKey},
                                .start = [this] { startHost(); },
                                .ready = [this] { return hostUp(); },
                                .open = [this] { openOverHost<game::SettingsSubState>(); },
                                .opened = [this] { return overHost<game::SettingsSubState>() != nullptr; },
                                .close = [this] { closeOverHost<game::SettingsSubState>(); }},
                               [this] { return overHost<game::SettingsSubState>()->menu; });
  // Left and right change the highlighted row's value: the language on the first row.
  settings.watch = [this, take = settings.watch] {
    language = Settings::languageCode;
    return take();
  };
  settings.seen = [this] {
    if (Settings::languageCode != language) return std::string("changed the language");
    return menuWatch.seen();
  };
  screens.push_back(settings);
  screens.push_back({.name = "the credit pages",
                     .held = {kDecisionKey, kFireButton},
                     .heldThroughFocus = {kDecisionKey, kCancelKey},
                     .start = [this] { startHost(); },
                     .ready = [this] { return hostUp(); },
                     .open = [this] { openOverHost<game::CreditsSubState>(); },
                     .opened = [this] { return overHost<game::CreditsSubState>() != nullptr; },
                     .watch = [] { return true; },
                     .seen =
                         [this] {
                           auto* pages = overHost<game::CreditsSubState>();
                           return pages == nullptr || pages->currentPageNumber != 1 ? std::string("turned the page")
                                                                                    : std::string();
                         },
                     .accepting = [this] { return overHost<game::CreditsSubState>()->remainingWaitFrameCount == 0; },
                     .close = [this] { closeOverHost<game::CreditsSubState>(); }});
  // The results of a stage, shown to their end: the decision leaves the stage.
  screens.push_back({.name = "the results' pass",
                     .heldThroughFocus = {kDecisionKey},
                     .start = [this] { startPlay(); },
                     .ready = [this] { return inPlay(); },
                     // As the results do once their last line is shown.
                     .open = [this] { playing()->setReadyToEnd(); },
                     .opened = [this] { return playing() != nullptr && playing()->readyToEnd; },
                     .watch =
                         [this] {
                           results = playing();
                           return true;
                         },
                     .seen =
                         [this] {
                           return playing() != results || results->isFadingOut ? std::string("passed the results")
                                                                               : std::string();
                         },
                     .accepting = [] { return true; },
                     // Passed, the next stage comes.
                     .close = [this] { playFrames = 0; }});

  return screens.at(size_t(GetParam()));
}

TEST_P(HeldIntoEachScreen, AKeyHeldWhileItOpensAnswersNothingThereUntilItHasGoneUp) {
  ASSERT_EQ(Settings::fireButtonID, gx::input::GxGamepadLogicalID::A);
  std::vector<HeldRun> keyRuns;
  for (int firstRepeat : {1, 2, 3, 4, 6, 10, 16}) keyRuns.push_back({firstRepeat});
  playEach(screen().held, keyRuns, {{1}});
}

// The key let go by the platform as the focus goes, pressed anew when it comes back.
class HeldThroughAFocusLoss : public HeldIntoEachScreen {};

TEST_P(HeldThroughAFocusLoss, AKeyHeldThroughALossOfTheFocusAnswersNothingWhenItComesBack) {
  const Screen shown = screen();
  ASSERT_FALSE(shown.heldThroughFocus.empty()) << shown.name;
  playEach(shown.heldThroughFocus, {{1, Focus::BackWithAutoRepeat}, {1, Focus::BackWithReport}}, {});
}

// The key held as the focus goes is let go while it is away, where no key-up
// reaches the window, and pressed again a second after the return: that press
// is the player's, and answers at once.
TEST_P(HeldThroughAFocusLoss, AKeyLetGoWhileTheFocusIsAwayAnswersItsNextPress) {
  const Screen shown = screen();
  playEach(shown.heldThroughFocus, {{1, Focus::LetGoWhileAway}}, {});
}

// A pad button pressed in a menu and held through a loss of the focus: the
// platform's reset at the loss and the first read after the return press it
// again, which is the same hold, not a second press.
TEST_F(HeldIntoAScreen, APadButtonHeldThroughALossOfTheFocusAnswersNothingWhenItComesBack) {
  pad = attachVirtualPad("Held Pad");
  ASSERT_GE(pad, 0) << SDL_GetError();
  // The game opens the pad once it is up.
  auto setDown = [&](bool down) {
    SDL_Joystick* joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(pad));
    if (joystick != nullptr) SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_DOWN, down ? 1 : 0);
  };
  auto focus = [&](bool gained) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    event.window.windowID = window.app->host().window()->id();
    SDL_PushEvent(&event);
  };
  enum class Phase { Reaching, Opening, Pressed, Away, Back, Fresh } phase = Phase::Reaching;
  int at = 0;
  std::string failure;
  startHost();
  loop([&] {
    if (frameNumber > 20000) {
      failure = "the menu never took input";
      return false;
    }
    if (phase == Phase::Away || phase == Phase::Back) window.app->stage()->set_frameRate(0);
    auto* title = current<game::TitleState>();
    switch (phase) {
      case Phase::Reaching:
        if (!hostUp() || GxG::gamepads->lastActive == nullptr) return true;
        host()->fadeOutDuration = 0.05;
        host()->transitionWaitDuration = 0;
        GxG::game->switchTo(std::make_unique<game::TitleState>());
        phase = Phase::Opening;
        return true;
      case Phase::Opening:
        if (title == nullptr || title->menu == nullptr || !title->menu->isWaitingInput) return true;
        menuWatch.take(title->menu);
        setDown(true);
        at = frameNumber;
        phase = Phase::Pressed;
        return true;
      case Phase::Pressed:
        // The press made in the menu moves its cursor once.
        if (menuWatch.seen().empty()) {
          if (frameNumber > at + 10) failure = "the press did not move the cursor";
          return failure.empty();
        }
        if (frameNumber < at + 10) return true;
        menuWatch.take(title->menu);
        focus(false);
        at = frameNumber;
        phase = Phase::Away;
        return true;
      case Phase::Away:
        if (frameNumber < at + 3) return true;
        focus(true);
        at = frameNumber;
        phase = Phase::Back;
        return true;
      case Phase::Back:
        if (!menuWatch.seen().empty()) {
          failure = "held, it " + menuWatch.seen() + " in update " + std::to_string(frameNumber - at) +
                    " after the focus came back";
          return false;
        }
        if (frameNumber < at + 60) return true;
        setDown(false);
        at = frameNumber;
        phase = Phase::Fresh;
        return true;
      case Phase::Fresh:
        if (frameNumber == at + 2) setDown(true);
        if (frameNumber <= at + 2) return true;
        if (!menuWatch.seen().empty()) return false;
        if (frameNumber > at + 12) failure = "a fresh press did nothing";
        return failure.empty();
    }
    return false;
  });
  SDL_JoystickDetachVirtual(pad);
  EXPECT_EQ(failure, "");
}

const char* nameOf(Shown shown) {
  const char* names[] = {"Title", "Pause", "GameOver", "Question", "Settings", "Credits", "Results"};
  return names[size_t(shown)];
}
void PrintTo(Shown shown, std::ostream* out) { *out << nameOf(shown); }
std::string screenName(const testing::TestParamInfo<Shown>& info) { return nameOf(info.param); }

INSTANTIATE_TEST_SUITE_P(Screens, HeldIntoEachScreen,
                         testing::Values(Shown::Title, Shown::Pause, Shown::GameOver, Shown::Question, Shown::Settings,
                                         Shown::Credits),
                         screenName);
INSTANTIATE_TEST_SUITE_P(Screens, HeldThroughAFocusLoss,
                         testing::Values(Shown::Title, Shown::Pause, Shown::GameOver, Shown::Question, Shown::Settings,
                                         Shown::Credits, Shown::Results),
                         screenName);

}  // namespace
