#include "hostkit/app/Application.h"

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "hostkit/app/MainThread.h"
#include "hostkit/system/System.h"

namespace hostkit::app {

namespace {
Application* currentApplication = nullptr;
constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
}  // namespace

Application::Application() {
  if (currentApplication) throw std::logic_error("An application already exists");
  if (SDL_InitSubSystem(kSubsystems) != 0)
    throw std::runtime_error(std::string("Cannot start the video system: ") + SDL_GetError());
  // The OpenGL library stays loaded for the rest of the run, also between windows: drivers
  // unloaded and reloaded at every window are slow, and leak checkers cannot name them.
  static const bool glLoaded = SDL_GL_LoadLibrary(nullptr) == 0;
  (void)glLoaded;
  MainThread::adopt();
  currentApplication = this;
}

Application::~Application() {
  window_.reset();
  currentApplication = nullptr;
}

Application* Application::current() { return currentApplication; }

void Application::setMeta(const std::string& key, const std::string& value) {
  auto it = std::find_if(meta_.begin(), meta_.end(), [&](const auto& entry) { return entry.first == key; });
  if (it != meta_.end()) {
    it->second = value;
  } else {
    meta_.emplace_back(key, value);
  }
}

std::string Application::meta(const std::string& key) const {
  for (const auto& [k, v] : meta_)
    if (k == key) return v;
  return {};
}

Window& Application::createWindow(const WindowAttributes& attributes) {
  window_.reset();
  window_ = std::make_unique<Window>(attributes);
  pacer_.setFrameRate(attributes.frameRate);
  return *window_;
}

void Application::quit(int exitCode) {
  exitCode_ = exitCode;
  quitRequested_ = true;
}

int Application::exec() {
  running_ = true;
  quitRequested_ = false;
  pacer_.reset(system::System::getTimerPrecise());
  lastUpdate_ = system::System::getTimer();
  struct Stopped {
    bool& running;
    ~Stopped() { running = false; }
  } stopped{running_};

  while (!quitRequested_) {
    pollEvents();
    if (quitRequested_) break;
    waitForNextFrame();
    if (quitRequested_) break;
    frame();
  }
  running_ = false;
  onExit.dispatch(exitCode_);
  window_.reset();
  return exitCode_;
}

void Application::pollEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) handle(event);
}

void Application::handle(const SDL_Event& event) {
  onSdlEvent.dispatch(event);
  if (event.type == SDL_QUIT) {
    quit(0);
    return;
  }
  if (event.type != SDL_WINDOWEVENT || !window_ || event.window.windowID != window_->id()) return;
  switch (event.window.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED: onResize.dispatch(window_->width(), window_->height()); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: onFocusLost.dispatch(); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: onFocusGained.dispatch(); break;
    case SDL_WINDOWEVENT_CLOSE: quit(0); break;
    default: break;
  }
}

void Application::waitForNextFrame() {
  for (;;) {
    const double remaining = pacer_.remaining(system::System::getTimerPrecise());
    if (remaining <= 0) break;
    if (remaining > 1.5) {
      // Sleep in short slices so that events keep being read; the last stretch is a yield loop,
      // since sleeps overshoot by up to a millisecond.
      SDL_Delay(static_cast<Uint32>(std::min(remaining - 0.5, 4.0)));
      pollEvents();
      if (quitRequested_) return;
    } else {
      std::this_thread::yield();
    }
  }
  pacer_.frameStarted(system::System::getTimerPrecise());
}

void Application::frame() {
  MainThread::pump();
  const std::int32_t now = system::System::getTimer();
  const int delta = now - lastUpdate_;
  lastUpdate_ = now;
  onUpdate.dispatch(delta);
  if (window_) {
    window_->beginFrame();
    onRender.dispatch();
    if (window_) window_->present();
  }
  ++frames_;
}

}  // namespace hostkit::app
