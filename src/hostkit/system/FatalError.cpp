/*
 * Sends an error first to stderr and then, where a display is usable, to the platform's message
 * box. runGuarded turns an escaped exception into that report and an exit code. Two atomics, the
 * lost-display flag and the window callback, are shared by whichever threads report.
 */
#include "hostkit/system/FatalError.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "hostkit/system/ErrorBox.h"

namespace hostkit::system {

namespace {

std::atomic<bool> displayLost{false};
std::atomic<ErrorBoxOwner> errorBoxOwner{nullptr};

}  // namespace

bool hasDisplay() {
  if (displayLost.load()) return false;
  // SDL names a driver only once video is initialised; until then the environment variable stands
  // in for it.
  const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
  if (!driver) driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) return false;
  return errorbox::displayConfigured();
}

void reportFatalError(const std::string& message) {
  std::fprintf(stderr, "Error: %s\n", message.c_str());
  std::fflush(stderr);
  if (!hasDisplay()) return;
  const ErrorBoxOwner owner = errorBoxOwner.load();
  errorbox::show(message, owner ? owner() : nullptr);
}

void setErrorBoxOwner(ErrorBoxOwner owner) { errorBoxOwner.store(owner); }

int runGuarded(const std::function<int()>& body) {
  try {
    return body();
  } catch (const std::exception& e) {
    reportFatalError(e.what());
  } catch (...) {
    reportFatalError("Unknown error");
  }
  return kFatalExitCode;
}

void endForLostDisplay(const std::string& message) {
  // Set before the report, so that hasDisplay answers false and no box is tried.
  displayLost.store(true);
  reportFatalError(message);
  std::_Exit(255);
}

}  // namespace hostkit::system
