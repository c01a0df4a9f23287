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
