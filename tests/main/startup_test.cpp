// The program's one start-up and shut-down, run in this process the way the
// program runs them, and the program binary itself run headless.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bloc/Utility.h"
#include "game/Settings.h"
#include "game/Stages.h"
#include "game/TitleState.h"
#include "game/Utility.h"
#include "gx/GxG.h"
#include "gx/GxGame.h"
#include "hostkit/app/MainThread.h"
#include "hostkit/system/FatalError.h"
#include "hostkit/utils/Assets.h"
#include "main/ApplicationMain.h"
#include "main/program_run.h"
#include "save/SharedObject.h"
#include "scene/display/Application.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using gx::GxG;

class StartupTest : public program_test::ProgramRun {
 protected:
  StartupTest() : ProgramRun("startup") {}

  // Runs the program's own create() until the title stand-in has drawn a
  // frame (then quits with code 0), or until `maxFrames` frames have passed.
  int runToTitle(std::vector<std::string> args, int maxFrames = 600) {
    args.push_back("--window-hidden=true");
    ApplicationMain::onStep = [&](std::string_view name) {
      steps.emplace_back(name);
      if (name != "game") return;
      scene::display::Application* app = ApplicationMain::application();
      app->stage()->set_frameRate(1000);  // no pacing in the test
      app->host().onRender.add([this, app, maxFrames] {
        if (++frames >= maxFrames) app->quit(1);
        auto* title = GxG::game ? dynamic_cast<game::TitleState*>(GxG::game->_state) : nullptr;
        if (title == nullptr) return;
        ++titleFrames;
        if (titleFrames == 1) {
          gameWidth = GxG::width;
          gameHeight = GxG::height;
          worldDivisions = GxG::worldDivisions;
          drawFramerate = GxG::drawFramerate;
          titleFadeIn = title->fadeInColor;
          window = {app->host().window()->width(), app->host().window()->height()};
          fullscreen = app->stage()->get_displayState() != scene::display::StageDisplayState::NORMAL;
        }
        if (titleFrames == 2) app->quit(0);
      });
    };
    return ApplicationMain::create(args);
  }

  void writeSlot(const std::string& name, const std::string& text) {
    std::ofstream(storage / (name + ".sol"), std::ios::binary) << text;
  }

  std::vector<std::string> steps;
  int frames = 0;
  int titleFrames = 0;
  int gameWidth = 0, gameHeight = 0, worldDivisions = 0, drawFramerate = 0;
  uint32_t titleFadeIn = 0;
  std::pair<int, int> window;
  bool fullscreen = false;
};

TEST_F(StartupTest, StartsUpAndShutsDownInOneOrder) {
  EXPECT_EQ(runToTitle({}), 0);
  EXPECT_EQ(steps, (std::vector<std::string>{"assets", "application", "statics", "runtime", "game", "-game", "-runtime",
                                             "-statics", "-application", "-assets"}));
  // The shut-down left nothing class-wide behind.
  EXPECT_EQ(GxG::signals, nullptr);
  EXPECT_EQ(GxG::game, nullptr);
  EXPECT_EQ(bloc::Utility::NULL_ELEMENT, nullptr);
  EXPECT_EQ(game::Utility::framerateCounter, nullptr);
  EXPECT_TRUE(game::Stages::stageMap.empty());
  EXPECT_EQ(hostkit::utils::Assets::getLibrary("default"), nullptr);
  EXPECT_EQ(ApplicationMain::application(), nullptr);
}

TEST_F(StartupTest, StartsAgainAfterShutDown) {
  EXPECT_EQ(runToTitle({}), 0);
  titleFrames = 0;
  steps.clear();
  EXPECT_EQ(runToTitle({}), 0);
  EXPECT_EQ(titleFrames, 2);
}

TEST_F(StartupTest, FirstStartReachesTheTitleWithTheDefaults) {
  ASSERT_EQ(runToTitle({}), 0);
  EXPECT_EQ(titleFrames, 2);
  EXPECT_EQ(gameWidth, 1920);
  EXPECT_EQ(gameHeight, 1080);
  EXPECT_EQ(worldDivisions, 4);
  EXPECT_EQ(drawFramerate, 60);
  EXPECT_EQ(titleFadeIn, 0xFFFFFFFFu);  // a landscape size fades in from white
  EXPECT_TRUE(fullscreen);
}

TEST_F(StartupTest, SavedSettingsChooseSizeRateAndFade) {
  writeSlot("settings", "oy10:screenSizey7:720x960y9:frameratei30g");
  ASSERT_EQ(runToTitle({}), 0);
  EXPECT_EQ(gameWidth, 720);
  EXPECT_EQ(gameHeight, 960);
  EXPECT_EQ(drawFramerate, 30);
  EXPECT_EQ(titleFadeIn, 0xFF000000u);  // a portrait size fades in from black
}

TEST_F(StartupTest, WindowOptionsOnTheCommandLineWinOverTheSettings) {
  writeSlot("settings", "oy10:screenSizey7:720x960y10:fullscreentg");
  ASSERT_EQ(runToTitle({"--window-width=400", "--window-height=300", "--window-fullscreen=false"}), 0);
  EXPECT_EQ(gameWidth, 720);  // the game keeps the chosen size and scales into the window
  EXPECT_EQ(window, std::make_pair(400, 300));
  EXPECT_FALSE(fullscreen);
}

TEST_F(StartupTest, CorruptSettingsSlotStartsWithDefaultsAndIsKeptAside) {
  writeSlot("settings", "this is no slot");
  ASSERT_EQ(runToTitle({}), 0);
  EXPECT_EQ(gameWidth, 1920);
  EXPECT_EQ(drawFramerate, 60);
  EXPECT_TRUE(fs::exists(storage / "settings.sol.bad"));
  std::ifstream kept(storage / "settings.sol.bad");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "this is no slot");
}

TEST_F(StartupTest, ErrorInTheEventLoopEndsTheProgramWithMinusOne) {
  // As a failed pattern load reaches the program: thrown from a completion
  // that the event loop's pump runs.
  ApplicationMain::onStep = [](std::string_view name) {
    if (name == "game")
      hostkit::app::MainThread::post([] { throw std::runtime_error("Pattern file assets/data/x.yaml failed"); });
  };
  std::vector<std::string> args{"--window-hidden=true"};
  testing::internal::CaptureStderr();
  int code = hostkit::system::runGuarded([&] { return ApplicationMain::main(args); });
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, -1);
  EXPECT_NE(err.find("Pattern file assets/data/x.yaml failed"), std::string::npos);
  EXPECT_EQ(GxG::signals, nullptr);  // the shut-down ran on the way out
}

// The program binary, headless: it starts, runs until asked to quit and ends
// with exit code 0, writing nothing to stderr.
TEST_F(StartupTest, ProgramRunsHeadlessAndQuitsWithZero) {
  fs::path err = storage / "stderr.txt";
  std::vector<std::string> env{"SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null", "XDG_DATA_HOME=" + storage.string(),
                               "HOME=" + storage.string()};
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    if (entry.rfind("ASAN_", 0) == 0 || entry.rfind("LSAN_", 0) == 0 || entry.rfind("UBSAN_", 0) == 0 ||
        entry.rfind("PATH=", 0) == 0)
      env.push_back(entry);
  }
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = KESTRUNE_PROGRAM, hidden = "--window-hidden=true";
  std::vector<char*> argv{program.data(), hidden.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  std::this_thread::sleep_for(std::chrono::seconds(3));
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the program ended by itself";
  ::kill(pid, SIGTERM);  // the platform turns it into a quit request
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream errors(err);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(errors), {}), "");
}

}  // namespace
