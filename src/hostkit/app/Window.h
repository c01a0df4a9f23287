#pragma once
// The application's window with its OpenGL context.
//
// The context is OpenGL 2.1 (compatibility) where the driver offers it, else OpenGL ES 2.0;
// `isGLES()` tells which. It is current on the main thread from creation on. The display layer
// draws with it in the application's render event; the application clears the window with the
// background colour before that event and presents the frame after it.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hostkit/app/WindowAttributes.h"

struct SDL_Window;

namespace hostkit::app {

// The error of a window that could not be made: each request's reason as the platform gave it,
// once, where it says something (an empty reason, or a system error that is the system's text
// for no error, such as "Success", is left out). When it is the OpenGL library or driver that
// refused (`contextRefused`), it first says that the game needs OpenGL 2.1 (or OpenGL ES 2.0)
// or newer.
std::string windowError(const std::vector<std::string>& reasons, bool contextRefused);

class Window {
 public:
  explicit Window(const WindowAttributes& attributes);  // throws std::runtime_error on failure
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  SDL_Window* sdlWindow() const { return _window; }
  void* glContext() const { return _context; }  // an SDL_GLContext
  bool isGLES() const { return _gles; }
  const WindowAttributes& attributes() const { return _attributes; }
  std::uint32_t id() const;

  // Size of the window's client area in pixels, as drawn into.
  int width() const;
  int height() const;
  void resize(int width, int height);
  // Place and size of the usable area (without task bars) of the display the window is on;
  // empty when the platform does not tell.
  struct Area {
    int x = 0, y = 0, width = 0, height = 0;
  };
  std::optional<Area> usableDisplayArea() const;
  int x() const;
  int y() const;
  void move(int x, int y);

  bool fullscreen() const;
  // Full screen at the desktop's resolution, or back to the windowed size and place.
  void setFullscreen(bool fullscreen);
  void setTitle(const std::string& title);

  std::optional<int> background() const { return _attributes.context.background; }
  void setBackground(std::optional<int> rgb) { _attributes.context.background = rgb; }

  // Makes the context current and, when there is a background colour, clears the whole window
  // with it (colour, depth and stencil; the scissor test is switched off). Called by the loop.
  void beginFrame();
  // Presents the frame. Called by the event loop.
  void present();

 private:
  WindowAttributes _attributes;
  SDL_Window* _window = nullptr;
  void* _context = nullptr;
  bool _gles = false;
  // Size and place of the window before it went full screen, given back when it leaves.
  std::optional<std::pair<int, int>> _windowedSize, _windowedPosition;
  using GlClearColor = void (*)(float, float, float, float);
  using GlClear = void (*)(unsigned);
  using GlDisable = void (*)(unsigned);
  GlClearColor _glClearColor = nullptr;
  GlClear _glClear = nullptr;
  GlDisable _glDisable = nullptr;
};

}  // namespace hostkit::app
