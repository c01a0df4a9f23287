#pragma once
// What the tests that run the whole program share: a fresh slot folder for each
// test, the program shut down after it, and keys pushed into the platform's
// event queue the way a keyboard's come.

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "hostkit/app/MainThread.h"
#include "hostkit/system/BackgroundWorker.h"
#include "main/ApplicationMain.h"
#include "save/SharedObject.h"
#include "support/pump_until.h"

namespace program_test {

inline void pushKey(SDL_Keycode key, SDL_Scancode scancode, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.sym = key;
  event.key.keysym.scancode = scancode;
  SDL_PushEvent(&event);
}

// A run's limit in frames that holds however busy the machine is. A frame counts only while
// nothing is out on a worker and no platform timer is set: a load or a screen's delay ends by
// itself, however long a busy machine takes, and the frames drawn meanwhile say nothing. Only
// work that hung meets test_support::kHung.
class FrameLimit {
 public:
  explicit FrameLimit(int frames) : _frames(frames) {}

  // Called once a frame: true once the limit is reached.
  bool reached() {
    if (hostkit::system::BackgroundWorker::active() > 0 || hostkit::app::MainThread::pendingTimers() > 0)
      return std::chrono::steady_clock::now() > _hung;
    return ++_counted >= _frames;
  }
  // The frames counted so far.
  int counted() const { return _counted; }

 private:
  int _frames;
  int _counted = 0;
  std::chrono::steady_clock::time_point _hung = std::chrono::steady_clock::now() + test_support::kHung;
};

class ProgramRun : public ::testing::Test {
 protected:
  // name: part of the slot folder's name, one per test file.
  explicit ProgramRun(std::string name) : _name(std::move(name)) {}

  void SetUp() override {
    storage = std::filesystem::temp_directory_path() / ("kestrune_" + _name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(storage);
    std::filesystem::create_directories(storage);
    save::SharedObject::reset();
    save::SharedObject::setStorageDirectory(storage.string() + "/");
  }

  void TearDown() override {
    ApplicationMain::onStep = nullptr;
    ApplicationMain::shutDown();
    save::SharedObject::reset();
    std::error_code ignored;
    std::filesystem::remove_all(storage, ignored);
  }

  std::filesystem::path storage;

 private:
  std::string _name;
};

}  // namespace program_test
