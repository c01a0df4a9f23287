#include "hostkit/system/FatalError.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "hostkit/app/Application.h"

namespace hostkit::system {

bool hasDisplay() {
  const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
  if (!driver) driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) return false;
#if defined(__linux__) || defined(__FreeBSD__)
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!x11 || !*x11) && (!wayland || !*wayland)) return false;
#endif
  return true;
}

void reportFatalError(const std::string& message) {
  std::fprintf(stderr, "Error: %s\n", message.c_str());
  std::fflush(stderr);
  if (!hasDisplay()) return;
  SDL_Window* parent = nullptr;
  if (auto* application = app::Application::current(); application && application->window())
    parent = application->window()->sdlWindow();
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", message.c_str(), parent);
}

int runGuarded(const std::function<int()>& body) {
  try {
    return body();
  } catch (const std::exception& e) {
    reportFatalError(e.what());
  } catch (...) {
    reportFatalError("Unknown error");
  }
  return -1;
}

}  // namespace hostkit::system
