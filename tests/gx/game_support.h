/*
 * Drives a game frame by frame and records, in one shared log, what states, inputs, sound and
 * signals are told, so a test can compare the exact order of calls across them. SetUp prepares the
 * class-wide parts and a stage. start() builds the game, swaps in the test clock and the logging
 * parts, and then adds the game to the stage, which starts it. Each frameAt() sets the clock
 * before the stage dispatches the frame. TearDown undoes this in turn: listeners and game go while
 * the class-wide parts they use still exist.
 */
#pragma once
// A game object on a stage of its own, driven frame by frame with a clock the
// test sets, and engine parts that write what is called on them into one log.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gx/GxG.h"
#include "gx/GxGame.h"
#include "gx/GxState.h"
#include "gx/GxSubState.h"
#include "gx/input/IGxInputManager.h"
#include "gx/system/frontEnds/InputFrontEnd.h"
#include "gx/system/frontEnds/SignalFrontEnd.h"
#include "gx/system/frontEnds/SoundFrontEnd.h"
#include "save/SharedObject.h"
#include "scene/Lib.h"
#include "scene/display/Stage.h"

namespace game_test {

using Log = std::vector<std::string>;

// A state that logs its life under a name.
class LoggingState : public gx::GxSubState {
 public:
  LoggingState(Log& log, std::string name) : log(log), name(std::move(name)) {}
  void create() override { log.push_back(name + ".create"); }
  void update(double elapsed) override {
    log.push_back(name + ".update");
    // Runs between the log entry and the base update, so whatever the hook logs follows the
    // state's own ".update" entry. An empty hook is skipped.
    if (onUpdate) onUpdate();
    gx::GxSubState::update(elapsed);
  }
  void draw() override {
    log.push_back(name + ".draw");
    // Names GxState, not the direct base, so a draw that GxSubState might add is passed over.
    gx::GxState::draw();
  }
  void destroy() override {
    log.push_back(name + ".destroy");
    gx::GxSubState::destroy();
  }
  void onResize(int width, int height) override {
    log.push_back(name + ".resize " + std::to_string(width) + "x" + std::to_string(height));
  }
  // A reference, so the log must outlive the state. The fixture drops the game in TearDown, while
  // its log member still exists.
  Log& log;
  std::string name;
  std::function<void()> onUpdate;
};

class LoggingInput : public gx::input::IGxInputManager {
 public:
  explicit LoggingInput(Log& log) : log(log) {}
  void destroy() override { log.push_back("input.destroy"); }
  void reset() override { log.push_back("input.reset"); }
  void update() override { log.push_back("input.update"); }
  void onFocus() override { log.push_back("input.onFocus"); }
  void onFocusLost() override { log.push_back("input.onFocusLost"); }
  Log& log;
};

class LoggingSound : public gx::system::frontEnds::SoundFrontEnd {
 public:
  explicit LoggingSound(Log& log) : log(log) {}
  void update(double) override { log.push_back("sound.update"); }
  // The flag shows in the entry: true gives "sound.destroy all", false gives "sound.destroy".
  void destroy(bool force) override { log.push_back(force ? "sound.destroy all" : "sound.destroy"); }
  void onFocusLost() override { log.push_back("sound.onFocusLost"); }
  void onFocus() override { log.push_back("sound.onFocus"); }
  Log& log;
};

// Sets up the engine's class-wide parts and a stage; start() puts a game on it.
class GameFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's directory.
    storage = std::filesystem::temp_directory_path() / ("kestrune_game_" + std::to_string(::getpid()));
    std::filesystem::create_directories(storage);
    save::SharedObject::setStorageDirectory(storage.string() + "/");
    gx::GxG::initStatics();
    stage = std::make_shared<scene::display::Stage>(stageWidth, stageHeight);
    scene::Lib::attach(stage);
  }

  void TearDown() override {
    // Must come before releaseStatics, since it reaches the signals through GxG. It also works
    // when logSignals was not called: the listener list is then empty.
    unlogSignals();
    if (game) {
      // A test that builds the game itself may not have put it on the stage, hence the check for a
      // parent.
      if (game->get_parent() != nullptr) game->get_parent()->removeChild(game.get());
      game.reset();
    }
    // The part belongs to the fixture, so the global pointer is cleared before the release can
    // meet it.
    gx::GxG::sound = nullptr;
    gx::GxG::releaseStatics();
    scene::Lib::detach();
    stage.reset();
    // The overload taking an error code does not throw, so a failed cleanup cannot fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(storage, ignored);
  }

  // Makes the game with a logging first state "A" and starts it on the stage
  // at clock 0. Logging input and sound parts are put in place before the start.
  void start(int drawRate = 60, gx::GxGame::StateFactory first = nullptr) {
    if (!first) first = [this] { return std::make_unique<LoggingState>(log, "A"); };
    game = std::make_shared<gx::GxGame>(320, 240, first, 1.0, 60, drawRate, true);
    now = 0;
    // Reads the field at each call, so frameAt has just to change now.
    game->getTimer = [this] { return now; };
    // The constructor has listed the real input parts, so the list can be emptied no earlier than
    // this.
    gx::GxG::inputs->list.clear();
    input = std::make_unique<LoggingInput>(log);
    gx::GxG::inputs->list.push_back(input.get());
    sound = std::make_unique<LoggingSound>(log);
    gx::GxG::sound = sound.get();
    scene::Lib::get_current()->addChild(game);
  }

  // One rendered frame at the given clock reading.
  void frameAt(int ms) {
    now = ms;
    stage->enterFrame();
  }

  // An unchecked cast: valid while the running state derives from LoggingState.
  LoggingState* state() const { return static_cast<LoggingState*>(game->_state); }

  // Log entries from index `from` that start with one of the prefixes.
  Log entries(const std::vector<std::string>& prefixes, size_t from = 0) const {
    Log out;
    for (size_t i = from; i < log.size(); ++i)
      for (const std::string& p : prefixes)
        if (log[i].rfind(p, 0) == 0) {
          out.push_back(log[i]);
          // An entry that matches two prefixes is still added once.
          break;
        }
    return out;
  }

  int count(const std::string& entry, size_t from = 0) const {
    int n = 0;
    for (size_t i = from; i < log.size(); ++i) n += log[i] == entry;
    return n;
  }

  // Logs each engine signal under its name.
  void logSignals() {
    auto& s = *gx::GxG::signals;
    auto add = [this](gx::util::GxSignal0& signal, std::string name) {
      // Kept because unlogSignals has to hand the same listener to remove. The name is captured by
      // copy, as the parameter ends with this call.
      listeners.push_back([this, name] { log.push_back(name); });
      signal.add(listeners.back());
    };
    add(s.preUpdate, "preUpdate");
    add(s.postUpdate, "postUpdate");
    add(s.preDraw, "preDraw");
    add(s.postDraw, "postDraw");
    add(s.stateSwitched, "stateSwitched");
    add(s.gameStarted, "gameStarted");
    add(s.focusLost, "focusLost");
    add(s.focusGained, "focusGained");
    preCreate = [this](gx::GxState* st) { log.push_back("preStateCreate " + static_cast<LoggingState*>(st)->name); };
    s.preStateCreate.add(preCreate);
    resized = [this](int w, int h) { log.push_back("gameResized " + std::to_string(w) + "x" + std::to_string(h)); };
    s.gameResized.add(resized);
  }

  void unlogSignals() {
    auto& s = *gx::GxG::signals;
    // The list does not record which signal a listener belongs to, so each one is offered to all
    // eight signals.
    for (auto* signal : {&s.preUpdate, &s.postUpdate, &s.preDraw, &s.postDraw, &s.stateSwitched, &s.gameStarted,
                         &s.focusLost, &s.focusGained})
      for (auto& l : listeners) signal->remove(l);
    s.preStateCreate.remove(preCreate);
    s.gameResized.remove(resized);
    listeners.clear();
  }

  // Differs from the game's 320 x 240, so a logged size tells which of the two was passed on.
  int stageWidth = 640;
  int stageHeight = 480;
  std::filesystem::path storage;
  std::shared_ptr<scene::display::Stage> stage;
  std::shared_ptr<gx::GxGame> game;
  std::unique_ptr<LoggingInput> input;
  std::unique_ptr<LoggingSound> sound;
  int now = 0;
  Log log;
  std::vector<gx::util::GxListener<>> listeners;
  gx::util::GxListener<gx::GxState*> preCreate;
  gx::util::GxListener<int, int> resized;
};

}  // namespace game_test
