#pragma once
// The game layer's class-wide state as the program starts it (embedded assets,
// engine statics, pattern runtime, then the game's own start-up, game::startUp,
// with its settings read from an empty slot in a folder of the test's own), a
// stage, and a game object driven frame by frame with a clock the test sets.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "bloc/Utility.h"
#include "game/GameRecord.h"
#include "game/Settings.h"
#include "game/StartUp.h"
#include "gx/GxG.h"
#include "gx/GxGame.h"
#include "gx/GxState.h"
#include "hostkit/app/MainThread.h"
#include "hostkit/system/BackgroundWorker.h"
#include "hostkit/utils/Assets.h"
#include "save/SharedObject.h"
#include "scene/Lib.h"
#include "scene/display/Stage.h"
#include "scene/ui/KeyTable.h"
#include "support/pump_until.h"

namespace game_test {

// The key codes the display kit reports for a key: letters, space and enter
// carry the character they type.
inline scene::ui::KeyCodes keyCodes(int code, bool alt = false) {
  int charCode = 0;
  if (code >= 65 && code <= 90) charCode = code + 32;
  if (code == 32 || code == 13) charCode = code;
  return scene::ui::KeyCodes{.charCode = charCode, .keyCode = code, .altKey = alt};
}

// Stores the wrapper's record as its stage's best and waits for the outcome:
// written or not (also false when the write's outcome never came).
inline bool storeBestRecord(game::GameRecordWrapper& wrapper) {
  auto outcome = std::make_shared<std::optional<bool>>();
  wrapper.saveBestRecord([outcome](bool written) { *outcome = written; });
  return test_support::pumpUntil([&outcome] { return outcome->has_value(); }) && **outcome;
}

class GameWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    storage = std::filesystem::temp_directory_path() / ("kestrune_game_layer_" + std::to_string(::getpid()));
    std::filesystem::remove_all(storage);
    std::filesystem::create_directories(storage);
    save::SharedObject::reset();
    save::SharedObject::setStorageDirectory(storage.string() + "/");
    if (!hostkit::utils::Assets::getLibrary("default"))
      hostkit::utils::Assets::registerLibrary("default", hostkit::utils::AssetLibrary::fromEmbedded());
    gx::GxG::initStatics();
    bloc::initRuntime();
    stage = makeStage();
    // The language is the one setting that reading an empty slot leaves as it is: it starts as at
    // a program's start, whatever an earlier test of this process chose.
    game::Settings::languageCode = "en";
    game::startUp();
  }

  void TearDown() override {
    if (game) {
      if (game->get_parent() != nullptr) game->get_parent()->removeChild(game.get());
      game.reset();
    }
    game::shutDown();
    gx::GxG::releaseStatics();
    bloc::releaseRuntime();
    scene::Lib::detach();
    stage.reset();
    save::SharedObject::reset();
    std::error_code ignored;
    std::filesystem::remove_all(storage, ignored);
  }

  // A 640 x 480 game at the given draw rate, started on the stage at clock 0.
  void start(gx::GxGame::StateFactory first, int drawRate = 60) {
    game = std::make_shared<gx::GxGame>(640, 480, std::move(first), 1.0, 60, drawRate, true);
    now = 0;
    game->getTimer = [this] { return static_cast<int>(now); };
    scene::Lib::get_current()->addChild(game);
  }

  // One rendered frame `ms` milliseconds after the last one.
  void frame(double ms = 1000.0 / 60) {
    now += ms;
    stage->enterFrame();
  }
  void frames(int count, double ms = 1000.0 / 60) {
    for (int i = 0; i < count; ++i) frame(ms);
  }

  // Frames, each after the worker completions and timers that are due, until
  // done() holds. While work is out on a worker or a timer is set (a load, a
  // screen's delay) the frames go on and count for nothing: such work ends by
  // itself, however long a busy machine takes (test_support::kHung ends a wait
  // on work that hung). Otherwise only frames can bring done() about: false
  // after `frameLimit` of them.
  bool until(const std::function<bool()>& done, int frameLimit = 20000) {
    const auto hung = std::chrono::steady_clock::now() + test_support::kHung;
    for (int counted = 0; !done();) {
      const bool awaiting =
          hostkit::system::BackgroundWorker::active() > 0 || hostkit::app::MainThread::pendingTimers() > 0;
      if (awaiting) {
        if (std::chrono::steady_clock::now() > hung) return false;
        hostkit::app::MainThread::waitAndPump(std::chrono::milliseconds(1));
      } else {
        if (++counted > frameLimit) return false;
        hostkit::app::MainThread::pump();
      }
      frame();
    }
    return true;
  }

  // The stage the game runs on, attached to the display kit: by default one of 640 x 480 that the
  // test steps; a test on the platform's loop gives its window's.
  virtual std::shared_ptr<scene::display::Stage> makeStage() {
    auto made = std::make_shared<scene::display::Stage>(640, 480);
    scene::Lib::attach(made);
    return made;
  }

  template <class T>
  T* current() const {
    return dynamic_cast<T*>(game->_state);
  }

  std::filesystem::path storage;
  std::shared_ptr<scene::display::Stage> stage;
  std::shared_ptr<gx::GxGame> game;
  double now = 0;
};

}  // namespace game_test
