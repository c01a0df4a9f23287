// The window's full-screen round trip: it takes the display's size and gets its own size back,
// and a size asked for while it is full screen is the one it gets back, on the display.
#include "hostkit/app/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "hostkit/app/Application.h"

using hostkit::app::Application;
using hostkit::app::Window;
using hostkit::app::WindowAttributes;
using hostkit::app::windowError;

namespace {

std::pair<int, int> positionOf(const Window& window) {
  int x = 0, y = 0;
  SDL_GetWindowPosition(window.sdlWindow(), &x, &y);
  return {x, y};
}

std::pair<int, int> sizeOf(const Window& window) {
  int w = 0, h = 0;
  SDL_GetWindowSize(window.sdlWindow(), &w, &h);
  return {w, h};
}

Window& openWindow(Application& app) {
  WindowAttributes a;
  a.width = 400;
  a.height = 300;
  a.hidden = false;
  return app.createWindow(a);
}

}  // namespace

TEST(Window, FullScreenTakesTheDisplaySizeAndGivesTheWindowedSizeBack) {
  Application app;
  Window& window = openWindow(app);
  SDL_Rect display{};
  ASSERT_EQ(SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window.sdlWindow()), &display), 0) << SDL_GetError();

  window.setFullscreen(true);
  SDL_PumpEvents();
  EXPECT_TRUE(window.fullscreen());
  EXPECT_EQ(sizeOf(window), std::make_pair(display.w, display.h));
  window.setFullscreen(true);  // again: nothing changes
  EXPECT_TRUE(window.fullscreen());

  window.setFullscreen(false);
  SDL_PumpEvents();
  EXPECT_FALSE(window.fullscreen());
  EXPECT_EQ(sizeOf(window), std::make_pair(400, 300));

  window.setFullscreen(true);
  window.resize(320, 200);
  EXPECT_EQ(sizeOf(window), std::make_pair(display.w, display.h)) << "full screen keeps the display's size";
  window.setFullscreen(false);
  SDL_PumpEvents();
  EXPECT_EQ(sizeOf(window), std::make_pair(320, 200));
}

TEST(Window, OpenedFullScreenIsTheWindowThatWentFullScreen) {
  Application app;
  WindowAttributes a;
  a.width = 400;
  a.height = 300;
  a.hidden = false;
  a.fullscreen = true;
  Window& window = app.createWindow(a);
  SDL_PumpEvents();
  SDL_Rect display{};
  ASSERT_EQ(SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window.sdlWindow()), &display), 0) << SDL_GetError();
  EXPECT_TRUE(window.fullscreen());
  EXPECT_TRUE(SDL_GetWindowFlags(window.sdlWindow()) & SDL_WINDOW_SHOWN);
  EXPECT_EQ(sizeOf(window), std::make_pair(display.w, display.h));
  EXPECT_EQ(std::make_pair(window.width(), window.height()), std::make_pair(display.w, display.h));

  window.setFullscreen(false);
  SDL_PumpEvents();
  EXPECT_FALSE(window.fullscreen());
  EXPECT_EQ(sizeOf(window), std::make_pair(400, 300)) << "the size asked for at its opening";
}

TEST(Window, LeavingFullScreenPutsAWindowThatGrewBackOnTheDisplay) {
  Application app;
  Window& window = openWindow(app);
  const auto area = window.usableDisplayArea();
  ASSERT_TRUE(area);
  const int right = area->x + area->width, bottom = area->y + area->height;
  window.move(right - 400, bottom - 300);  // in the bottom right corner

  window.setFullscreen(true);
  const int w = area->width * 3 / 4, h = area->height * 3 / 4;
  window.resize(w, h);
  window.setFullscreen(false);
  SDL_PumpEvents();
  EXPECT_EQ(sizeOf(window), std::make_pair(w, h));
  EXPECT_EQ(positionOf(window), std::make_pair(right - w, bottom - h)) << "moved back just enough";

  window.setFullscreen(true);
  window.resize(200, 100);
  window.setFullscreen(false);
  SDL_PumpEvents();
  EXPECT_EQ(positionOf(window), std::make_pair(right - w, bottom - h)) << "a window that fits keeps its place";
}

// A frame starts on the background colour; the depth and stencil buffers keep what they
// held (those who use them clear them), so the frame does not pay for writing them.
TEST(Window, AFrameStartsOnTheBackgroundAndLeavesTheStencilAlone) {
  Application app;
  WindowAttributes a;
  a.width = 64;
  a.height = 48;
  a.context.background = 0x336699;
  Window& window = app.createWindow(a);
  ASSERT_NE(window.glContext(), nullptr);
  using Clear = void (*)(unsigned);
  using ClearStencil = void (*)(int);
  using GetIntegerv = void (*)(unsigned, int*);
  using ReadPixels = void (*)(int, int, int, int, unsigned, unsigned, void*);
  auto clear = reinterpret_cast<Clear>(SDL_GL_GetProcAddress("glClear"));
  auto clearStencil = reinterpret_cast<ClearStencil>(SDL_GL_GetProcAddress("glClearStencil"));
  auto getIntegerv = reinterpret_cast<GetIntegerv>(SDL_GL_GetProcAddress("glGetIntegerv"));
  auto readPixels = reinterpret_cast<ReadPixels>(SDL_GL_GetProcAddress("glReadPixels"));
  ASSERT_TRUE(clear && clearStencil && getIntegerv && readPixels);
  constexpr unsigned kStencilBits = 0x0D57, kStencilBufferBit = 0x0400, kStencilIndex = 0x1901, kRgba = 0x1908,
                     kUnsignedByte = 0x1401;
  SDL_GL_MakeCurrent(window.sdlWindow(), window.glContext());
  int stencilBits = 0;
  getIntegerv(kStencilBits, &stencilBits);
  if (stencilBits <= 0) GTEST_SKIP() << "the driver gave no stencil buffer";
  clearStencil(7);
  clear(kStencilBufferBit);
  clearStencil(0);  // what a clear of the stencil would now write

  window.beginFrame();
  unsigned char rgba[4] = {}, stencil = 0;
  readPixels(10, 10, 1, 1, kRgba, kUnsignedByte, rgba);
  readPixels(10, 10, 1, 1, kStencilIndex, kUnsignedByte, &stencil);
  EXPECT_EQ(rgba[0], 0x33);
  EXPECT_EQ(rgba[1], 0x66);
  EXPECT_EQ(rgba[2], 0x99);
  EXPECT_EQ(stencil, 7);
}

// The error of a window not made says what the platform said, each reason once and only where it
// says something; where the OpenGL library or driver refused, it first says what the game needs.
TEST(Window, AWindowNotMadeSaysWhatTheGameNeedsAndOnlyReasonsThatSaySomething) {
  const std::string needs = "Cannot create the window: the game needs OpenGL 2.1 (or OpenGL ES 2.0) or newer";
  struct Case {
    std::vector<std::string> reasons;
    bool contextRefused;
    std::string error;
  };
  const Case cases[] = {
      // Wine with OpenGL limited to 1.4: the system set no error.
      {{"Could not create GL context: Success.", "Could not initialize OpenGL / GLES library",
        "Could not create GL context: Success.", "Could not initialize OpenGL / GLES library"},
       true,
       needs + " (Could not create GL context; Could not initialize OpenGL / GLES library)"},
      {{"Could not create GL context: The operation completed successfully.\r\n"},
       true,
       needs + " (Could not create GL context)"},
      {{"", "Success", "Success."}, true, needs},
      {{"OpenGL 1.1 is too old", "Could not create GL context: GLXBadFBConfig", "OpenGL 1.1 is too old"},
       true,
       needs + " (OpenGL 1.1 is too old; Could not create GL context: GLXBadFBConfig)"},
      {{"Could not load EGL library", "Could not load EGL library"}, true, needs + " (Could not load EGL library)"},
      {{"No such file: Successor.dll"}, true, needs + " (No such file: Successor.dll)"},
      // A window no display takes: nothing of OpenGL.
      {{"Window is too large.", "Window is too large."}, false, "Cannot create the window: Window is too large."},
  };
  for (const Case& c : cases) EXPECT_EQ(windowError(c.reasons, c.contextRefused), c.error);
}

namespace {

void setVariable(const char* name, const char* value) {
#if defined(_WIN32)
  _putenv_s(name, value ? value : "");
#else
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
#endif
}

}  // namespace

// An OpenGL library that cannot be loaded, and a driver that refuses OpenGL 2.1 and OpenGL ES 2.0
// (Mesa told to offer OpenGL 1.4 and OpenGL ES 1.1): the window is not made, and its error says
// what the game needs and nothing of a "Success". Each in a child process of its own, whose
// driver reads its variables when it starts.
TEST(WindowDeathTest, AWindowWhoseOpenGLIsRefusedSaysWhatTheGameNeeds) {
  const std::vector<std::pair<const char*, const char*>> refusals[] = {
    {{"SDL_OPENGL_LIBRARY", "no-such-opengl-library"}, {"SDL_VIDEO_EGL_DRIVER", "no-such-egl-library"}},
#if !defined(_WIN32)
    // Under Wine, Mesa reads the Unix environment, which a Windows program does not set: the
    // game played under Wine meets this driver (tests/wine/old_opengl.play).
    {{"MESA_GL_VERSION_OVERRIDE", "1.4"}, {"MESA_GLES_VERSION_OVERRIDE", "1.1"}},
#endif
  };
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const auto& variables : refusals) {
    for (const auto& [name, value] : variables) setVariable(name, value);
    EXPECT_EXIT(
        {
          std::string error = "no error";
          try {
            Application app;
            WindowAttributes a;
            a.width = 64;
            a.height = 48;
            app.createWindow(a);
          } catch (const std::runtime_error& e) {
            error = e.what();
          }
          std::fprintf(stderr, "%s\n", error.c_str());
          const bool told =
              error.starts_with("Cannot create the window: the game needs OpenGL 2.1 (or OpenGL ES 2.0) or newer") &&
              error.find("Success") == std::string::npos;
          std::_Exit(told ? 0 : 1);
        },
        testing::ExitedWithCode(0), "the game needs OpenGL 2.1")
        << variables.front().first;
    for (const auto& [name, value] : variables) setVariable(name, nullptr);
  }
}
