#include "hostkit/app/Application.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "hostkit/app/MainThread.h"
#include "hostkit/app/Platform.h"
#include "hostkit/system/BackgroundWorker.h"
#include "hostkit/system/FatalError.h"
#include "hostkit/system/System.h"

namespace hostkit::app {

namespace {
Application* currentApplication = nullptr;
// Whether the applications hold the OpenGL library loaded (SDL counts its loads).
bool glLibraryHeld = false;

std::vector<std::function<void()>>& platformEndings() {
  static std::vector<std::function<void()>> endings;
  return endings;
}
constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;

}  // namespace

Application::Application() {
  if (currentApplication) throw std::logic_error("An application already exists");
  platform::prepareSdl();
  if (SDL_InitSubSystem(kSubsystems) != 0)
    throw std::runtime_error(std::string("Cannot start the video system: ") + SDL_GetError());
  // Where the display cannot be reached, SDL falls back to a driver that shows nothing; the game
  // would then run on, invisible, for ever. Such a driver serves only where it was asked for.
  const std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if ((driver == "offscreen" || driver == "dummy") &&
      (asked == nullptr || std::string_view(asked).find(driver) == std::string_view::npos)) {
    SDL_QuitSubSystem(kSubsystems);
    throw std::runtime_error("Cannot start the video system: no display can be reached");
  }
  // The OpenGL library stays loaded for the rest of the run, also between windows: drivers
  // unloaded and reloaded at every window are slow, and leak checkers cannot name them.
  if (!glLibraryHeld) glLibraryHeld = SDL_GL_LoadLibrary(nullptr) == 0;
  platform::watchForLostDisplay();
  MainThread::adopt();
  // A box of an error that nothing handled belongs to the window of the application running then.
  system::setErrorBoxOwner([]() -> SDL_Window* {
    return currentApplication && currentApplication->window() ? currentApplication->window()->sdlWindow() : nullptr;
  });
  currentApplication = this;
}

Application::~Application() {
  _window.reset();
  currentApplication = nullptr;
}

Application* Application::current() { return currentApplication; }

void Application::endPlatform() {
  if (currentApplication) return;
  // Workers first: a job may still be decoding with the platform's help. Their completions, left
  // in the main thread's queue, do not run any more.
  system::BackgroundWorker::joinAll();
  std::vector<std::function<void()>> endings;
  endings.swap(platformEndings());
  for (auto ending = endings.rbegin(); ending != endings.rend(); ++ending) (*ending)();
  // Ending the OpenGL library ends the driver's threads, and with them the libraries it loaded;
  // a leak checker at exit could then not name the driver's code. So every library loaded now
  // stays in memory until the process ends.
  platform::keepLoadedLibraries();
  // The applications' own load of the library goes first; SDL_Quit then closes any window still
  // open (a test's own, made without an application), each with its load, and the last of them
  // ends the driver. A context still current would keep the driver and its threads alive.
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_GL_MakeCurrent(nullptr, nullptr);
  if (glLibraryHeld) SDL_GL_UnloadLibrary();
  glLibraryHeld = false;
  SDL_Quit();
}

void Application::atPlatformEnd(std::function<void()> ending) { platformEndings().push_back(std::move(ending)); }

void Application::setMeta(const std::string& key, const std::string& value) {
  auto it = std::find_if(_meta.begin(), _meta.end(), [&](const auto& entry) { return entry.first == key; });
  if (it != _meta.end()) {
    it->second = value;
  } else {
    _meta.emplace_back(key, value);
  }
}

std::string Application::meta(const std::string& key) const {
  for (const auto& [k, v] : _meta)
    if (k == key) return v;
  return {};
}

Window& Application::createWindow(const WindowAttributes& attributes) {
  _window.reset();
  _window = std::make_unique<Window>(attributes);
  _pacer.setFrameRate(attributes.frameRate);
  return *_window;
}

void Application::quit(int exitCode) {
  _exitCode = exitCode;
  _quitRequested = true;
}

int Application::exec() {
  _running = true;
  _quitRequested = false;
  _pacer.reset(system::System::getTimerPrecise());
  _lastUpdate = system::System::getTimer();
  struct Stopped {
    bool& running;
    ~Stopped() { running = false; }
  } stopped{_running};

  while (!_quitRequested) {
    pollEvents();
    if (_quitRequested) break;
    waitForNextFrame();
    if (_quitRequested) break;
    frame();
  }
  _running = false;
  onExit.dispatch(_exitCode);
  _window.reset();
  return _exitCode;
}

void Application::pollEvents() {
  // SDL reads the platform's events once per pass and marks where they end: the loop stops there
  // and leaves what came since for the next pass.
  SDL_Event event;
  bool read = false;
  while (SDL_PollEvent(&event)) {
    handle(event);
    read = true;
  }
  if (read) onEventsRead.dispatch();
}

void Application::handle(const SDL_Event& event) {
  onSdlEvent.dispatch(event);
  if (event.type == SDL_QUIT) {
    quit(0);
    return;
  }
  if (event.type != SDL_WINDOWEVENT || !_window || event.window.windowID != _window->id()) return;
  switch (event.window.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED: onResize.dispatch(_window->width(), _window->height()); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: onFocusLost.dispatch(); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: onFocusGained.dispatch(); break;
    case SDL_WINDOWEVENT_CLOSE: quit(0); break;
    default: break;
  }
}

void Application::waitForNextFrame() {
  for (;;) {
    const double remaining = _pacer.remaining(system::System::getTimerPrecise());
    if (remaining <= 0) break;
    if (remaining > 1.5) {
      // Sleep in short slices so that events keep being read; the last stretch is a yield loop,
      // since sleeps overshoot by up to a millisecond.
      SDL_Delay(static_cast<Uint32>(std::min(remaining - 0.5, 4.0)));
      pollEvents();
      if (_quitRequested) return;
    } else {
      std::this_thread::yield();
    }
  }
  _pacer.frameStarted(system::System::getTimerPrecise());
}

void Application::frame() {
  MainThread::pump();
  const std::int32_t now = system::System::getTimer();
  const int delta = now - _lastUpdate;
  _lastUpdate = now;
  onUpdate.dispatch(delta);
  if (_window) {
    _window->beginFrame();
    onRender.dispatch();
    if (_window) _window->present();
  }
  ++_frames;
}

}  // namespace hostkit::app
