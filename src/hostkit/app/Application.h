#pragma once
// The application: meta values, the window and the event loop.
//
// One application exists at a time (`current()`). Creating it starts SDL's video and event
// subsystems (they stay up for the rest of the run, so a later application starts quickly) and
// makes the calling thread the main thread. `exec()` runs the event loop until
// `quit` is called or the window is closed, and returns the exit code.
//
// Each frame of the loop, at the window's frame rate:
//   1. pending SDL events are read: every one goes to `onSdlEvent`; window events also become
//      `onResize`, `onFocusLost`, `onFocusGained`, and a close request ends the loop; once the
//      events read together (one pass over the queue: what the platform reported at once) have
//      all been handled, `onEventsRead`;
//   2. worker completions and due timers run (MainThread::pump);
//   3. `onUpdate(deltaMs)`, with the milliseconds since the previous update;
//   4. the window is cleared with its background colour, `onRender()`, the frame is presented.
// Frames are paced by the clock (the frame rate is kept also when vsync would allow more), and
// a frame that comes too late is not made up for. The loop keeps reading events while it waits.
// When the loop ends, `onExit(code)` is dispatched, then the window is closed.
//
// Exceptions thrown by listeners leave `exec` (the program's top-level handler reports them).
#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "hostkit/app/Event.h"
#include "hostkit/app/FramePacer.h"
#include "hostkit/app/Window.h"
#include "hostkit/app/WindowAttributes.h"

namespace hostkit::app {

class Application {
 public:
  Application();
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  static Application* current();

  // Ends what the platform keeps running between applications (the workers' threads, what was
  // added with atPlatformEnd, SDL with its controller support, the OpenGL library and the driver's
  // threads), once the last
  // application is gone: a program calls it before it ends, so that only the main thread is alive
  // when the process exits (a leak checker's tracer, which stops every thread at exit, may crash
  // on one that is ending). The program's main and every test program that may start the
  // platform call it. No application may be made after it.
  static void endPlatform();
  // Adds what endPlatform ends before SDL: a library started beside the platform whose threads
  // outlive the application that used it (the sound output of a test that made no application).
  // The latest added runs first.
  static void atPlatformEnd(std::function<void()> ending);

  // Meta values ("company", "file", "name", "version", ...) in the order they were first set.
  void setMeta(const std::string& key, const std::string& value);
  std::string meta(const std::string& key) const;  // "" when absent
  const std::vector<std::pair<std::string, std::string>>& metaValues() const { return _meta; }

  // Opens the window; the loop's frame rate becomes the attributes' frame rate.
  Window& createWindow(const WindowAttributes& attributes);
  Window* window() const { return _window.get(); }

  // Frames per second of the event loop; 0 or less means no pacing (vsync alone, if on).
  double frameRate() const { return _pacer.frameRate(); }
  void setFrameRate(double framesPerSecond) { _pacer.setFrameRate(framesPerSecond); }

  int exec();
  // Ends the loop after the current frame; `exec` returns `exitCode`.
  void quit(int exitCode = 0);
  bool running() const { return _running; }
  // Frames run by `exec` so far.
  long frameCount() const { return _frames; }

  Event<const SDL_Event&> onSdlEvent;
  Event<int> onUpdate;  // milliseconds since the previous update
  Event<> onRender;
  Event<int, int> onResize;  // new client size in pixels
  Event<> onFocusLost;
  Event<> onFocusGained;
  // After each pass over the queue that read events, every one of them handled: the events
  // before it came together (the keys that the platform found down with the focus's return come
  // in the same pass as the return), those after it came later.
  Event<> onEventsRead;
  Event<int> onExit;  // the exit code

 private:
  void pollEvents();
  void handle(const SDL_Event& event);
  void frame();
  void waitForNextFrame();

  std::vector<std::pair<std::string, std::string>> _meta;
  std::unique_ptr<Window> _window;
  FramePacer _pacer;
  bool _running = false;
  bool _quitRequested = false;
  int _exitCode = 0;
  long _frames = 0;
  std::int32_t _lastUpdate = 0;
};

}  // namespace hostkit::app
