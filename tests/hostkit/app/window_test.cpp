// The window's full-screen round trip: it takes the display's size and gets its own size back,
// and a size asked for while it is full screen is the one it gets back, on the display.
#include "hostkit/app/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <utility>

#include "hostkit/app/Application.h"

using hostkit::app::Application;
using hostkit::app::Window;
using hostkit::app::WindowAttributes;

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
