#include "hostkit/app/Application.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <any>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "hostkit/app/MainThread.h"
#include "hostkit/system/BackgroundWorker.h"
#include "support/virtual_pad.h"

using hostkit::app::Application;
using hostkit::app::WindowAttributes;

namespace {

WindowAttributes gameWindow() {
  WindowAttributes a;
  a.title = "Kestrune";
  a.width = 720;
  a.height = 960;
  a.frameRate = 60;
  a.resizable = true;
  a.context.background = 0xEEEEF0;
  a.context.vsync = true;
  a.context.depth = true;
  a.context.stencil = true;
  return a;
}

using GlReadPixels = void (*)(int, int, int, int, unsigned, unsigned, void*);

}  // namespace

TEST(Application, OpensItsWindowRunsTenFramesAndExitsWithZero) {
  Application app;
  auto& window = app.createWindow(gameWindow());
  ASSERT_NE(window.sdlWindow(), nullptr);
  ASSERT_NE(window.glContext(), nullptr);
  EXPECT_EQ(window.width(), 720);
  EXPECT_EQ(window.height(), 960);
  EXPECT_TRUE(SDL_GetWindowFlags(window.sdlWindow()) & SDL_WINDOW_RESIZABLE);
  int depth = 0, stencil = 0;
  SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
  SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencil);
  EXPECT_GT(depth, 0);
  EXPECT_GT(stencil, 0);

  int updates = 0, renders = 0, exitCode = -100;
  unsigned char pixel[4] = {};
  app.onUpdate.add([&](int deltaMs) {
    EXPECT_GE(deltaMs, 0);
    ++updates;
  });
  app.onRender.add([&] {
    EXPECT_EQ(renders, updates - 1) << "each frame updates, then renders";
    if (++renders == 10) {
      auto readPixels = reinterpret_cast<GlReadPixels>(SDL_GL_GetProcAddress("glReadPixels"));
      ASSERT_NE(readPixels, nullptr);
      readPixels(5, 5, 1, 1, 0x1908 /* RGBA */, 0x1401 /* UNSIGNED_BYTE */, pixel);
      app.quit(0);
    }
  });
  app.onExit.add([&](int code) { exitCode = code; });

  EXPECT_EQ(app.exec(), 0);
  EXPECT_EQ(renders, 10);
  EXPECT_EQ(app.frameCount(), 10);
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(app.window(), nullptr) << "the window closes when the loop ends";
  EXPECT_EQ(pixel[0], 0xEE);
  EXPECT_EQ(pixel[1], 0xEE);
  EXPECT_EQ(pixel[2], 0xF0);
}

TEST(Application, WindowEventsReachTheirListenersAndCloseEndsTheLoop) {
  Application app;
  auto& window = app.createWindow(gameWindow());
  std::vector<std::string> seen;
  int rawEvents = 0;
  app.onSdlEvent.add([&](const SDL_Event&) { ++rawEvents; });
  app.onFocusLost.add([&] { seen.push_back("lost"); });
  app.onFocusGained.add([&] { seen.push_back("gained"); });
  app.onResize.add([&](int w, int h) { seen.push_back("resize " + std::to_string(w) + "x" + std::to_string(h)); });

  auto push = [&](Uint8 kind) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window.id();
    e.window.event = kind;
    SDL_PushEvent(&e);
  };
  int frames = 0;
  // A window system may tell of the new window's focus before the pushed events come.
  std::size_t pushedAt = 0;
  app.onUpdate.add([&](int) {
    if (++frames == 1) {
      pushedAt = seen.size();
      push(SDL_WINDOWEVENT_FOCUS_LOST);
      push(SDL_WINDOWEVENT_FOCUS_GAINED);
      window.resize(640, 930);
      push(SDL_WINDOWEVENT_SIZE_CHANGED);
    } else if (frames == 3) {
      push(SDL_WINDOWEVENT_CLOSE);
    }
  });
  int exitCode = -100;
  app.onExit.add([&](int code) { exitCode = code; });

  EXPECT_EQ(app.exec(), 0);
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(frames, 3) << "no frame runs after the close request";
  ASSERT_GE(seen.size(), pushedAt + 3);
  EXPECT_EQ(seen[pushedAt], "lost");
  EXPECT_EQ(seen[pushedAt + 1], "gained");
  EXPECT_EQ(seen.back(), "resize 640x930");
  EXPECT_GE(rawEvents, 4);
}

// Each pass over the queue ends with onEventsRead, once its events are all handled: the events
// that came together (a focus's return and the keys reported with it) are told apart from those
// that came after.
TEST(Application, TheEventsReadTogetherEndWithOnEventsRead) {
  Application app;
  auto& window = app.createWindow(gameWindow());
  std::vector<std::string> seen;
  app.onSdlEvent.add([&](const SDL_Event& e) {
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) seen.push_back("gained");
    if (e.type == SDL_KEYDOWN) seen.push_back(SDL_GetScancodeName(e.key.keysym.scancode));
  });
  app.onEventsRead.add([&] { seen.push_back("read"); });
  auto pushKey = [](SDL_Scancode scancode) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = scancode;
    SDL_PushEvent(&e);
  };
  int frames = 0;
  std::size_t pushedAt = 0;
  app.onUpdate.add([&](int) {
    ++frames;
    if (frames == 1) {
      pushedAt = seen.size();
      SDL_Event e{};
      e.type = SDL_WINDOWEVENT;
      e.window.windowID = window.id();
      e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
      SDL_PushEvent(&e);
      pushKey(SDL_SCANCODE_Z);
    } else if (frames == 2) {
      pushKey(SDL_SCANCODE_DOWN);
    } else if (frames == 3) {
      app.quit(0);
    }
  });
  EXPECT_EQ(app.exec(), 0);
  // A window system may tell of the new window's focus, or its keys, before the pushed events come.
  std::vector<std::string> pushed;
  for (std::size_t i = pushedAt; i < seen.size(); ++i)
    if (seen[i] == "gained" || seen[i] == "Z" || seen[i] == "Down" ||
        (seen[i] == "read" && !pushed.empty() && pushed.back() != "read"))
      pushed.push_back(seen[i]);
  EXPECT_EQ(pushed, (std::vector<std::string>{"gained", "Z", "read", "Down", "read"}));
}

TEST(Application, RunsWorkerCompletionsOnTheMainThreadBeforeTheUpdate) {
  Application app;
  app.createWindow(gameWindow());
  const auto mainThread = std::this_thread::get_id();
  std::thread::id jobThread, completionThread;
  int completedInFrame = -1, frame = 0;
  hostkit::system::BackgroundWorker::run(
      [&] {
        jobThread = std::this_thread::get_id();
        return std::any(42);
      },
      [&](hostkit::system::WorkerResult result) {
        completionThread = std::this_thread::get_id();
        EXPECT_EQ(std::any_cast<int>(result.value), 42);
        completedInFrame = frame;
      });
  app.onUpdate.add([&](int) {
    ++frame;
    if (completedInFrame >= 0 || frame > 600) app.quit(completedInFrame >= 0 ? 0 : 1);
  });
  EXPECT_EQ(app.exec(), 0) << "the completion never came";
  EXPECT_NE(jobThread, mainThread);
  EXPECT_EQ(completionThread, mainThread);
  EXPECT_EQ(completedInFrame, frame - 1) << "the completion runs before that frame's update";
}

TEST(Application, ErrorsInListenersLeaveTheLoopAndTheQuitCodeIsTheResult) {
  {
    Application app;
    app.createWindow(gameWindow());
    app.onUpdate.add([](int) { throw std::runtime_error("broken frame"); });
    EXPECT_THROW(app.exec(), std::runtime_error);
  }
  Application again;  // the failed one is gone, a new one can start
  again.createWindow(gameWindow());
  again.onUpdate.add([&](int) { again.quit(7); });
  EXPECT_EQ(again.exec(), 7);
  EXPECT_EQ(Application::current(), &again);
}

namespace {

// The number of this process's threads.
int threadCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

}  // namespace

// What the platform keeps running beside the main thread ends with Application::endPlatform,
// which the program's main and every test program that starts the platform run last: the GL
// driver's threads of a window's context, the controller support with a pad plugged in, a worker
// still out, a library's thread that it was told to end. Only the main thread is then left for the leak check at exit,
// whose tracer may crash on a thread that is ending. Runs in a child process of its own, which starts with the main
// thread alone.
TEST(Application, TheEndOfThePlatformLeavesOnlyTheMainThread) {
#if defined(_WIN32)
  GTEST_SKIP() << "counts threads through Linux's /proc; no leak checker runs at a Windows program's exit";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        int running = 0;
        {
          Application app;
          WindowAttributes attributes = gameWindow();
          attributes.hidden = true;
          app.createWindow(attributes);
          SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
          const int pad = attachVirtualPad("Virtual test pad");
          if (pad >= 0) SDL_GameControllerOpen(pad);
          hostkit::system::BackgroundWorker::run(
              [] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                return std::any();
              },
              nullptr);
          // A library's own thread, which the library ends when told.
          auto library =
              std::make_shared<std::thread>([] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); });
          Application::atPlatformEnd([library] { library->join(); });
          running = threadCount();
        }
        Application::endPlatform();
        const int left = threadCount();
        std::fprintf(stderr, "running: %d, left: %d\n", running, left);
        std::_Exit(running > 1 && left == 1 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "left: 1\n");
}
