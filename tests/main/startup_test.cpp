// The program's one start-up and shut-down, run in this process the way the
// program runs them, and the program binary itself run headless.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>
#include "bloc/Utility.h"
#include "game/Menu.h"
#include "game/Settings.h"
#include "game/SettingsSubState.h"
#include "game/Stages.h"
#include "game/TitleState.h"
#include "game/Utility.h"
#include "gx/GxCamera.h"
#include "gx/GxG.h"
#include "gx/GxGame.h"
#include "gx/GxSprite.h"
#include "gx/GxState.h"
#include "gx/math/GxPoint.h"
#include "gx/system/frontEnds/SignalFrontEnd.h"
#include "hostkit/app/Application.h"
#include "hostkit/app/MainThread.h"
#include "hostkit/system/FatalError.h"
#include "hostkit/utils/Assets.h"
#include "main/ApplicationMain.h"
#include "main/program_run.h"
#include "save/SharedObject.h"
#include "scene/display/Application.h"
#include "scene/display/BitmapData.h"
#include "support/environment.h"
#include "support/error_box.h"
#include "support/pump_until.h"

#if !defined(_WIN32)
extern char** environ;
#endif

namespace {

namespace fs = std::filesystem;
using gx::GxG;

class StartupTest : public program_test::ProgramRun {
 protected:
  StartupTest() : ProgramRun("startup") {}

  // Runs the program's own create() until the title stand-in has drawn a
  // frame (then quits with code 0), or until `maxFrames` frames have passed
  // (program_test::FrameLimit: frames while a load is out do not count).
  // With `settle`, it marks the game area (see markGameArea), runs on until
  // the title has started and its fade in has ended, and keeps that frame's
  // pixels in `titlePixels`.
  int runToTitle(std::vector<std::string> args, int maxFrames = 600, bool settle = false) {
    args.push_back("--window-hidden=true");
    ApplicationMain::onStep = [&, maxFrames, settle](std::string_view name) {
      steps.emplace_back(name);
      if (name != "game") return;
      scene::display::Application* app = ApplicationMain::application();
      app->stage()->set_frameRate(1000);  // no pacing in the test
      const int frameLimit = settle ? maxFrames * 10 : maxFrames;
      app->host().onRender.add([this, app, limit = program_test::FrameLimit(frameLimit), settle]() mutable {
        ++frames;
        if (limit.reached()) app->quit(1);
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
          if (settle) markGameArea(*title);
        }
        if (titleFrames < 2) return;
        if (settle && (title->logo == nullptr || !GxG::camera->_fxFadeCompleted || GxG::camera->_fxFadeAlpha > 0))
          return;
        if (settle)
          titlePixels =
              app->renderer().readPixels(0, 0, app->stage()->get_stageWidth(), app->stage()->get_stageHeight());
        app->quit(0);
      });
    };
    return ApplicationMain::create(args);
  }

  // Covers the whole game area with one colour and puts a marker of another
  // colour in its centre, above everything the title draws.
  static void markGameArea(gx::GxState& state) {
    auto area = std::make_unique<gx::GxSprite>();
    area->makeGraphic(1920, 1080, kAreaColor);
    area->scrollFactor->set(0, 0);
    state.add(std::move(area));
    auto marker = std::make_unique<gx::GxSprite>(840, 480);
    marker->makeGraphic(240, 120, kMarkerColor);
    marker->scrollFactor->set(0, 0);
    state.add(std::move(marker));
  }
  static constexpr uint32_t kAreaColor = 0xFF2050A0, kMarkerColor = 0xFFE03010;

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
  std::shared_ptr<scene::display::BitmapData> titlePixels;
};

// What a frame shows at a pixel: the window's own background around the game,
// the colour of the game area, the marker in its centre, or something else.
enum class Seen { Bar, Area, Marker, Other };
Seen seenAt(const scene::display::BitmapData& pixels, int x, int y) {
  const uint8_t* p = &pixels.pixels()[(size_t(y) * pixels.get_width() + x) * 4];
  auto is = [p](uint32_t rgb) {
    return std::abs(p[0] - int((rgb >> 16) & 0xFF)) <= 2 && std::abs(p[1] - int((rgb >> 8) & 0xFF)) <= 2 &&
           std::abs(p[2] - int(rgb & 0xFF)) <= 2;
  };
  if (is(0xEEEEF0)) return Seen::Bar;
  if (is(0x2050A0)) return Seen::Area;
  if (is(0xE03010)) return Seen::Marker;
  return Seen::Other;
}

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

// The full-screen option is on exactly when its value is "true": any other value switches full
// screen off over the saved setting of on.
TEST_F(StartupTest, TheFullScreenOptionIsOnExactlyWhenItIsTrue) {
  const std::pair<std::string, bool> cases[] = {
      {"true", true}, {"false", false}, {"1", false}, {"TRUE", false}, {"yes", false}, {"", false},
  };
  for (const auto& [value, on] : cases) {
    SCOPED_TRACE("--window-fullscreen=" + value);
    writeSlot("settings", "oy10:screenSizey7:720x960y10:fullscreentg");
    titleFrames = 0;
    fullscreen = !on;
    ASSERT_EQ(runToTitle({"--window-fullscreen=" + value}), 0);
    EXPECT_EQ(fullscreen, on);
  }
}

// The full-screen mode in force, whether the command line or the saved setting gave it, is the one
// the settings screen shows and the one the hot key switches from: its first press always changes
// the mode. A mode the command line gave is not saved unless the player chooses one: a save of the
// settings keeps the saved mode.
TEST_F(StartupTest, TheHotKeyAndTheSettingsScreenStartFromTheModeInForce) {
  struct Case {
    const char* option;  // the value of --window-fullscreen, or none
    bool saved;
    bool inForce;
  };
  const Case cases[] = {
      {nullptr, true, true},  {nullptr, false, false}, {"true", true, true}, {"true", false, true},
      {"false", true, false}, {"false", false, false}, {"yes", true, false}, {"yes", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.option != nullptr ? c.option : "no option") + ", saved " + (c.saved ? "on" : "off"));
    writeSlot("settings", c.saved ? "oy10:fullscreentg" : "oy10:fullscreenfg");
    std::vector<std::string> args{"--window-hidden=true"};
    if (c.option != nullptr) args.push_back(std::string("--window-fullscreen=") + c.option);
    enum class Step { Open, Look, HotKey, Switched } next = Step::Open;
    std::optional<bool> atStart, afterHotKey, savedAfterASave;
    std::string row;
    int steps = 0, stepsAtPress = 0;  // the game's steps
    const auto inForce = [] {
      return ApplicationMain::application()->stage()->get_displayState() != scene::display::StageDisplayState::NORMAL;
    };
    ApplicationMain::onStep = [&](std::string_view name) {
      if (name != "game") return;
      scene::display::Application* app = ApplicationMain::application();
      app->stage()->set_frameRate(1000);  // no pacing in the test
      GxG::signals->postUpdate.add([&steps] { ++steps; });
      app->host().onRender.add([&, app, limit = program_test::FrameLimit(600)]() mutable {
        if (limit.reached()) app->quit(1);
        auto* title = GxG::game ? dynamic_cast<game::TitleState*>(GxG::game->_state) : nullptr;
        if (title == nullptr || title->menu == nullptr || !title->menu->isWaitingInput) return;
        switch (next) {
          case Step::Open: {
            atStart = inForce();
            // A save of the settings, as the settings screen's or the frame-rate watchdog's.
            ASSERT_TRUE(game::Settings::flush());
            savedAfterASave = save::SharedObject::getLocal("settings")->data.asObject().get("fullscreen").asBool();
            auto settings = std::make_unique<game::SettingsSubState>();
            settings->setParentState(title)->setUserInput(title->userInput);
            title->openSubState(std::move(settings));
            next = Step::Look;
            break;
          }
          case Step::Look: {
            auto* settings = dynamic_cast<game::SettingsSubState*>(title->subState);
            if (settings == nullptr) return;
            const auto* graphic = settings->row(game::SettingsItem::Fullscreen).text->get_graphic();
            row = graphic != nullptr && graphic->key ? *graphic->key : "";
            title->closeSubState();
            next = Step::HotKey;
            break;
          }
          case Step::HotKey:
            if (title->subState != nullptr) return;
            program_test::pushKey(SDLK_LALT, SDL_SCANCODE_LALT, true);
            program_test::pushKey(SDLK_F11, SDL_SCANCODE_F11, true);
            stepsAtPress = steps;
            next = Step::Switched;
            break;
          case Step::Switched:
            // The keys were read before the next step, which ran the hot key.
            if (steps < stepsAtPress + 2) return;
            afterHotKey = inForce();
            program_test::pushKey(SDLK_F11, SDL_SCANCODE_F11, false);
            program_test::pushKey(SDLK_LALT, SDL_SCANCODE_LALT, false);
            app->quit(0);
            break;
        }
      });
    };
    ASSERT_EQ(ApplicationMain::create(args), 0);
    EXPECT_EQ(atStart, c.inForce);
    EXPECT_EQ(row, c.inForce ? "assets/images/texts/yes.png" : "assets/images/texts/no.png");
    EXPECT_EQ(afterHotKey, !c.inForce) << "the first Alt+F11";
    EXPECT_EQ(savedAfterASave, c.saved);
    ApplicationMain::shutDown();
    save::SharedObject::reset();
  }
}

// The default game area (1920 x 1080) in windows of other shapes: the whole
// area is scaled into the window keeping its ratio, centred, with the
// window's background in the bars; what lies in the game's centre lies in the
// window's centre, at the same scale.
TEST_F(StartupTest, TheGameAreaIsFittedIntoWindowsOfOtherShapes) {
  struct Case {
    int width, height;
    int left, top, right, bottom;  // the game area in the window, end exclusive
  };
  for (const Case& c : {Case{720, 960, 0, 278, 720, 683}, Case{1000, 400, 145, 0, 856, 400}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    ApplicationMain::shutDown();
    frames = titleFrames = 0;
    titlePixels.reset();
    ASSERT_EQ(runToTitle({"--window-fullscreen=false", "--window-width=" + std::to_string(c.width),
                          "--window-height=" + std::to_string(c.height)},
                         600, true),
              0);
    ASSERT_EQ(gameWidth, 1920);
    ASSERT_NE(titlePixels, nullptr);
    ASSERT_EQ(titlePixels->get_width(), c.width);
    const scene::display::BitmapData& px = *titlePixels;
    const double scale = double(c.right - c.left) / 1920;
    // The edges of the area, from inside and outside.
    const int midX = (c.left + c.right) / 2, midY = (c.top + c.bottom) / 2;
    EXPECT_EQ(seenAt(px, c.left, c.top + 1), Seen::Area);
    EXPECT_EQ(seenAt(px, c.right - 1, c.bottom - 2), Seen::Area);
    EXPECT_EQ(seenAt(px, c.left, c.bottom - 2), Seen::Area);
    EXPECT_EQ(seenAt(px, c.right - 1, c.top + 1), Seen::Area);
    if (c.top > 0) {
      EXPECT_EQ(seenAt(px, midX, c.top - 1), Seen::Bar);
      EXPECT_EQ(seenAt(px, midX, c.bottom), Seen::Bar);
    }
    if (c.left > 0) {
      EXPECT_EQ(seenAt(px, c.left - 1, midY), Seen::Bar);
      EXPECT_EQ(seenAt(px, c.right, midY), Seen::Bar);
    }
    // The marker's extent.
    int minX = c.width, maxX = -1, minY = c.height, maxY = -1;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        if (seenAt(px, x, y) == Seen::Marker) {
          minX = std::min(minX, x);
          maxX = std::max(maxX, x);
          minY = std::min(minY, y);
          maxY = std::max(maxY, y);
        }
    ASSERT_GE(maxX, 0) << "no marker drawn";
    EXPECT_NEAR((minX + maxX + 1) / 2.0, midX, 2);
    EXPECT_NEAR((minY + maxY + 1) / 2.0, midY, 2);
    EXPECT_NEAR(maxX + 1 - minX, 240 * scale, 2);
    EXPECT_NEAR(maxY + 1 - minY, 120 * scale, 2);
  }
}

// A windowed start asks for a window of the game's size; one larger than the
// display is scaled down to fit it, keeping the ratio, and kept on it.
TEST_F(StartupTest, AWindowLargerThanTheDisplayIsFittedOntoIt) {
  SDL_InitSubSystem(SDL_INIT_VIDEO);
  SDL_Rect area{};
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &area), 0) << SDL_GetError();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (area.w >= 1920 && area.h >= 1080) GTEST_SKIP() << "the display holds the whole game size";
  ASSERT_EQ(runToTitle({"--window-fullscreen=false"}), 0);
  const double fit = std::min(double(area.w) / 1920, double(area.h) / 1080);
  EXPECT_EQ(window, std::make_pair(int(1920 * fit), int(1080 * fit)));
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
  test_support::BoxCloser closer;  // where a box shows (under Wine), it is closed
  testing::internal::CaptureStderr();
  int code = hostkit::system::runGuarded([&] { return ApplicationMain::main(args); });
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, hostkit::system::kFatalExitCode);
  EXPECT_NE(err.find("Pattern file assets/data/x.yaml failed"), std::string::npos);
  EXPECT_EQ(GxG::signals, nullptr);  // the shut-down ran on the way out
}

// A library that ends the process from inside the event loop (Xlib does so when the display
// goes away and nobody took its place) skips the shut-down: the static objects' destructors then
// run while the game still stands, and must neither reach into it nor into what went before it.
// The child runs without the leak check at its exit: the GL driver's threads are still running
// then, and the leak checker's tracer, which stops every thread, does not reliably survive one
// that is ending; the game still standing would not be a leak either.
TEST_F(StartupTest, AnExitFromInsideTheEventLoopEndsCleanly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* options = std::getenv("LSAN_OPTIONS");
  const std::string before = options != nullptr ? options : "";
  test_support::setEnvironment("LSAN_OPTIONS", (before + (before.empty() ? "" : ":") + "detect_leaks=0").c_str());
  struct PutBack {
    const std::string& before;
    ~PutBack() { test_support::setEnvironment("LSAN_OPTIONS", before.c_str()); }
  } putBack{before};
  EXPECT_EXIT(
      {
        ApplicationMain::onStep = [](std::string_view name) {
          if (name == "game") hostkit::app::MainThread::post([] { std::exit(7); });
        };
        ApplicationMain::main({"--window-hidden=true"});
      },
      testing::ExitedWithCode(7), "");
}

// The names of this process's threads, the main thread's first.
// Threads are counted through Linux's /proc, and the program binary is run and stopped with
// POSIX calls; on Windows scripts/wine-play runs the program.
#if defined(_WIN32)
TEST_F(StartupTest, TheEndingLeavesOnlyTheMainThread) { GTEST_SKIP() << "counts threads through Linux's /proc"; }

TEST_F(StartupTest, ProgramReachesTheTitleHeadlessAndQuitsWithZero) {
  GTEST_SKIP() << "starts and stops the program with POSIX calls";
}

TEST_F(StartupTest, ABrokenOrClosedStandardErrorCostsOnlyTheLines) {
  GTEST_SKIP() << "hands the program a broken pipe with POSIX calls";
}
#else
std::vector<std::string> threadNames() {
  std::vector<std::string> names;
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    names.push_back(task.path().filename() == std::to_string(::getpid()) ? "main" : name);
  }
  std::stable_partition(names.begin(), names.end(), [](const std::string& n) { return n == "main"; });
  return names;
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += (text.empty() ? "" : " ") + n;
  return text;
}

// The program's ending leaves only the main thread: at the title the sound mixer's thread and
// the OpenGL rasteriser's run (and a load's worker has come and gone); after the shut-down and
// Application::endPlatform, as main() ends, none of them is left, so nothing runs beside the
// exit handlers (a leak checker's tracer, which stops every thread, may crash on one that is
// ending). Runs in a child process of its own, which starts with the main thread alone.
TEST_F(StartupTest, TheEndingLeavesOnlyTheMainThread) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::vector<std::string> atTitle;
        ApplicationMain::onStep = [&](std::string_view name) {
          if (name != "game") return;
          scene::display::Application* app = ApplicationMain::application();
          app->host().onRender.add([app, &atTitle] {
            auto* title = GxG::game ? dynamic_cast<game::TitleState*>(GxG::game->_state) : nullptr;
            if (title == nullptr || title->menu == nullptr || !title->menu->isWaitingInput || !atTitle.empty()) return;
            atTitle = threadNames();
            app->quit(0);
          });
        };
        const int code = ApplicationMain::main({"--window-hidden=true"});
        hostkit::app::Application::endPlatform();
        const std::vector<std::string> left = threadNames();
        std::fprintf(stderr, "at the title: %zu threads: %s\nafter the ending: %zu: %s\n", atTitle.size(),
                     joined(atTitle).c_str(), left.size(), joined(left).c_str());
        std::_Exit(code == 0 && atTitle.size() > 1 && left.size() == 1 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "after the ending: 1: main\n");
}

// The loudest 16-bit sample of a wave file written by OpenAL's wave backend
// (its header is skipped generously; a file too short gives 0).
int loudestSample(const fs::path& wave) {
  std::ifstream in(wave, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int loudest = 0;
  for (size_t i = 128; i + 1 < bytes.size(); i += 2) {
    const int16_t sample = int16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8));
    loudest = std::max(loudest, std::abs(int(sample)));
  }
  return loudest;
}

// The program binary, started headless with `storage` as its data folder and OpenAL's wave
// backend writing into storage/out.wav; `streams` arranges its standard streams.
class ProgramProcess {
 public:
  ProgramProcess(const fs::path& storage, std::vector<std::string> args,
                 const std::function<void(posix_spawn_file_actions_t&)>& streams)
      : _wave(storage / "out.wav") {
    fs::remove(_wave);
    const fs::path config = storage / "alsoft.conf";
    std::ofstream(config) << "[general]\nchannels = stereo\nsample-type = int16\nfrequency = 44100\n"
                          << "[wave]\nfile = " << _wave.string() << "\n";
    std::vector<std::string> env{"SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=wave", "ALSOFT_CONF=" + config.string(),
                                 "XDG_DATA_HOME=" + storage.string(), "HOME=" + storage.string()};
    for (char** e = environ; *e != nullptr; ++e) {
      std::string entry = *e;
      if (entry.rfind("ASAN_", 0) == 0 || entry.rfind("LSAN_", 0) == 0 || entry.rfind("UBSAN_", 0) == 0 ||
          entry.rfind("PATH=", 0) == 0)
        env.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = KESTRUNE_PROGRAM;
    args.insert(args.begin(), program);
    args.push_back("--window-hidden=true");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    streams(actions);
    if (posix_spawn(&_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) _pid = 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~ProgramProcess() {
    if (_pid > 0 && !_ended) {
      ::kill(_pid, SIGKILL);
      ::waitpid(_pid, nullptr, 0);
    }
  }

  pid_t pid() const { return _pid; }

  // Waits for the title's music (the first sound the program plays) to reach the output, however
  // long a busy machine takes to start the sanitized program; only a program that hung meets
  // test_support::kHung. False when the program ended first or no music came.
  bool reachesTheTitle() {
    int loudest = 0;
    const auto hung = std::chrono::steady_clock::now() + test_support::kHung;
    while (loudest < 1000 && std::chrono::steady_clock::now() < hung) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      if (::waitpid(_pid, &_status, WNOHANG) != 0) {
        _ended = true;
        return false;
      }
      loudest = loudestSample(_wave);
    }
    return loudest >= 1000;
  }

  // Asks the program to end as closing its window does (the platform turns SIGTERM into a quit
  // request) and waits for it: its wait status.
  int end() {
    if (!_ended) {
      ::kill(_pid, SIGTERM);
      ::waitpid(_pid, &_status, 0);
      _ended = true;
    }
    return _status;
  }

 private:
  fs::path _wave;
  pid_t _pid = 0;
  int _status = 0;
  bool _ended = false;
};

// The program binary, headless: it starts, reaches the title (whose music is
// the first sound the program plays: it reaches OpenAL's wave-file output),
// runs until asked to quit and ends with exit code 0, writing nothing to
// stderr.
TEST_F(StartupTest, ProgramReachesTheTitleHeadlessAndQuitsWithZero) {
  const fs::path err = storage / "stderr.txt";
  ProgramProcess program(storage, {}, [&](posix_spawn_file_actions_t& actions) {
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  });
  ASSERT_GT(program.pid(), 0);
  EXPECT_TRUE(program.reachesTheTitle()) << "no title music reached the output";
  const int status = program.end();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream errors(err);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(errors), {}), "");
}

// Standard error that nobody reads any more (a launcher's pipe whose reader went away, as in
// `kestrune 2>&1 | true`) or that is closed costs only the lines written there: the program's
// first line (at start, for an option it ignores) does not end it; it reaches the title and ends
// with 0 when asked. A closed stream is the null device, so no file the program opens takes its
// number.
TEST_F(StartupTest, ABrokenOrClosedStandardErrorCostsOnlyTheLines) {
  for (const bool closed : {false, true}) {
    SCOPED_TRACE(closed ? "closed" : "a pipe nobody reads");
    int pipe[2] = {-1, -1};
    ASSERT_EQ(::pipe(pipe), 0);
    ::close(pipe[0]);
    ProgramProcess program(storage, {"--window-fullscreen=maybe"}, [&](posix_spawn_file_actions_t& actions) {
      if (closed) {
        posix_spawn_file_actions_addclose(&actions, 2);
      } else {
        posix_spawn_file_actions_adddup2(&actions, pipe[1], 2);
      }
      posix_spawn_file_actions_addclose(&actions, pipe[1]);
    });
    ::close(pipe[1]);
    ASSERT_GT(program.pid(), 0);
    EXPECT_TRUE(program.reachesTheTitle()) << "the program ended or hung";
    if (closed) {
      std::error_code error;
      EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(program.pid()) + "/fd/2", error), "/dev/null");
    }
    const int status = program.end();
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}
#endif

}  // namespace
