#include "hostkit/app/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace hostkit::app {

namespace {

constexpr unsigned kColorBufferBit = 0x4000;
constexpr unsigned kScissorTest = 0x0C11;

constexpr unsigned kVersion = 0x1F02;

// The version of the current context's OpenGL as major * 10 + minor, read from its version text
// ("4.5 (Compatibility Profile) Mesa 22.3.6", "OpenGL ES 3.2 Mesa 22.3.6", "1.1.0"); 0 when
// there is none to read.
int contextVersion() {
  using GlGetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GlGetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* text = getString ? getString(kVersion) : nullptr;
  if (text == nullptr) return 0;
  std::string_view version(reinterpret_cast<const char*>(text));
  if (auto es = version.find("OpenGL ES "); es != std::string_view::npos) version.remove_prefix(es + 10);
  int major = 0, minor = 0;
  if (std::sscanf(std::string(version).c_str(), "%d.%d", &major, &minor) != 2) return 0;
  return major * 10 + std::min(minor, 9);
}

// Why the current context cannot draw the game (its shaders need OpenGL 2.1 or OpenGL ES 2.0:
// Windows' own OpenGL, without a driver, is 1.1); empty when it can.
std::string tooOld(bool gles) {
  const int version = contextVersion();
  const int needed = gles ? 20 : 21;
  if (version == 0 || version >= needed) return {};
  return (gles ? "OpenGL ES " : "OpenGL ") + std::to_string(version / 10) + "." + std::to_string(version % 10) +
         " is too old";
}

// A request's failure as the platform tells it, without a cause that says nothing: SDL adds the
// system's last error to its own text, and where the system set none that is its text for no
// error ("Could not create GL context: Success.", Windows' "The operation completed
// successfully."). Empty when nothing is left.
std::string platformReason(std::string_view text) {
  constexpr std::string_view kNoError[] = {"Success", "The operation completed successfully"};
  std::string_view said = text;
  while (!said.empty() && std::string_view(" .\r\n").find(said.back()) != std::string_view::npos) said.remove_suffix(1);
  for (std::string_view none : kNoError) {
    if (said == none) return {};
    if (said.ends_with(none) && said.substr(0, said.size() - none.size()).ends_with(": "))
      return std::string(said.substr(0, said.size() - none.size() - 2));
  }
  return std::string(said.empty() ? said : text);
}

struct ContextRequest {
  bool gles;
  bool full;  // false: without multisampling and alpha, for drivers that refuse them
};

void setAttributes(const RenderContextAttributes& context, ContextRequest request) {
  SDL_GL_ResetAttributes();
  if (request.gles) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  } else {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  }
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  if (context.colorDepth == 16) {
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 6);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 5);
  } else {
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    if (request.full && context.colorDepth >= 32) SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  }
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, context.depth ? 24 : 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, context.stencil ? 8 : 0);
  if (request.full && context.antialiasing > 0) {
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, context.antialiasing);
  }
}

// On X11 a window goes full screen through setFullscreen, which fits it to the display itself;
// it opens hidden, so that it shows full screen at once.
bool fullScreenAfterCreation() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::string_view(driver) == "x11";
}

Uint32 windowFlags(const WindowAttributes& a) {
  Uint32 flags = SDL_WINDOW_OPENGL;
  if (a.allowHighDPI) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
  if (a.alwaysOnTop) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  if (a.borderless) flags |= SDL_WINDOW_BORDERLESS;
  if (a.fullscreen && fullScreenAfterCreation())
    flags |= SDL_WINDOW_HIDDEN;
  else if (a.fullscreen)
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (a.hidden) flags |= SDL_WINDOW_HIDDEN;
  if (a.maximized) flags |= SDL_WINDOW_MAXIMIZED;
  if (a.minimized) flags |= SDL_WINDOW_MINIMIZED;
  if (a.resizable) flags |= SDL_WINDOW_RESIZABLE;
  return flags;
}

}  // namespace

std::string windowError(const std::vector<std::string>& reasons, bool contextRefused) {
  std::string told;
  std::vector<std::string> seen;
  for (const std::string& text : reasons) {
    std::string reason = platformReason(text);
    // The requests often fail for one reason: each reason is told once.
    if (reason.empty() || std::find(seen.begin(), seen.end(), reason) != seen.end()) continue;
    told += (told.empty() ? "" : "; ") + reason;
    seen.push_back(std::move(reason));
  }
  if (!contextRefused) return "Cannot create the window: " + told;
  return "Cannot create the window: the game needs OpenGL 2.1 (or OpenGL ES 2.0) or newer" +
         (told.empty() ? std::string() : " (" + told + ")");
}

Window::Window(const WindowAttributes& attributes) : _attributes(attributes) {
  const auto& a = _attributes;
  const int width = a.width > 0 ? a.width : 800;
  const int height = a.height > 0 ? a.height : 600;
  const int x = a.x ? *a.x : SDL_WINDOWPOS_UNDEFINED;
  const int y = a.y ? *a.y : SDL_WINDOWPOS_UNDEFINED;
  const bool preferGles = a.context.type && a.context.type->starts_with("opengles");

  std::vector<ContextRequest> requests = {
      {preferGles, true}, {!preferGles, true}, {preferGles, false}, {!preferGles, false}};
  std::vector<std::string> reasons;
  bool contextRefused = false;
  for (ContextRequest request : requests) {
    setAttributes(a.context, request);
    _window = SDL_CreateWindow(a.title.c_str(), x, y, width, height, windowFlags(a));
    if (!_window) {
      reasons.emplace_back(SDL_GetError());
      continue;
    }
    _context = SDL_GL_CreateContext(_window);
    std::string error = _context ? tooOld(request.gles) : std::string(SDL_GetError());
    if (error.empty()) {
      _gles = request.gles;
      break;
    }
    reasons.push_back(std::move(error));
    contextRefused = true;
    if (_context) SDL_GL_DeleteContext(_context);
    _context = nullptr;
    SDL_DestroyWindow(_window);
    _window = nullptr;
  }
  if (!_window) {
    // No request made even the window: when the system makes one without OpenGL (hidden, at
    // once gone), it is the OpenGL library that refused (SDL loads it with the first window),
    // not the window's size or place.
    if (!contextRefused) {
      SDL_Window* plain =
          SDL_CreateWindow(a.title.c_str(), x, y, width, height,
                           (windowFlags(a) & ~(SDL_WINDOW_OPENGL | SDL_WINDOW_FULLSCREEN_DESKTOP)) | SDL_WINDOW_HIDDEN);
      contextRefused = plain != nullptr;
      if (plain) SDL_DestroyWindow(plain);
    }
    throw std::runtime_error(windowError(reasons, contextRefused));
  }

  // A window that opens full screen gets the asked-for size when it leaves full screen, and
  // goes back to the asked-for place, or to the middle of the display.
  if (a.fullscreen && !fullscreen()) {
    setFullscreen(true);
    if (!a.x || !a.y) _windowedPosition.reset();
    if (!a.hidden) SDL_ShowWindow(_window);
  }
  if (a.fullscreen) _windowedSize = {width, height};
  SDL_GL_MakeCurrent(_window, _context);
  SDL_GL_SetSwapInterval(a.context.vsync ? 1 : 0);
  _glClearColor = reinterpret_cast<GlClearColor>(SDL_GL_GetProcAddress("glClearColor"));
  _glClear = reinterpret_cast<GlClear>(SDL_GL_GetProcAddress("glClear"));
  _glDisable = reinterpret_cast<GlDisable>(SDL_GL_GetProcAddress("glDisable"));
}

Window::~Window() {
  if (_context) SDL_GL_DeleteContext(_context);
  if (_window) SDL_DestroyWindow(_window);
}

std::uint32_t Window::id() const { return SDL_GetWindowID(_window); }

int Window::width() const {
  int w = 0;
  SDL_GL_GetDrawableSize(_window, &w, nullptr);
  return w;
}

int Window::height() const {
  int h = 0;
  SDL_GL_GetDrawableSize(_window, nullptr, &h);
  return h;
}

void Window::resize(int width, int height) {
  if (width <= 0 || height <= 0) return;
  // While full screen by hand the size is the one the window gets back when it leaves.
  if (_windowedSize)
    _windowedSize = {width, height};
  else
    SDL_SetWindowSize(_window, width, height);
}

int Window::x() const {
  int x = 0;
  SDL_GetWindowPosition(_window, &x, nullptr);
  return x;
}

int Window::y() const {
  int y = 0;
  SDL_GetWindowPosition(_window, nullptr, &y);
  return y;
}

void Window::move(int x, int y) { SDL_SetWindowPosition(_window, x, y); }

bool Window::fullscreen() const { return (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN) != 0; }

std::optional<Window::Area> Window::usableDisplayArea() const {
  const int display = SDL_GetWindowDisplayIndex(_window);
  SDL_Rect bounds{};
  if (display < 0 || SDL_GetDisplayUsableBounds(display, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0)
    return std::nullopt;
  return Area{bounds.x, bounds.y, bounds.w, bounds.h};
}

void Window::setFullscreen(bool fullscreen) {
  if (fullscreen == this->fullscreen()) return;
  if (fullscreen) {
    int w = 0, h = 0, x = 0, y = 0;
    SDL_GetWindowSize(_window, &w, &h);
    SDL_GetWindowPosition(_window, &x, &y);
    _windowedSize = {w, h};
    _windowedPosition = {x, y};
    // On X11 the window manager resizes a full-screen window, while SDL reports the display's
    // size at once. Where no window manager runs (a bare X server) nothing would resize it and
    // the game would draw for a size the window does not have; so the window takes the
    // display's place and size itself first.
    const char* driver = SDL_GetCurrentVideoDriver();
    SDL_Rect bounds{};
    const int display = SDL_GetWindowDisplayIndex(_window);
    if (driver != nullptr && std::string_view(driver) == "x11" && display >= 0 &&
        SDL_GetDisplayBounds(display, &bounds) == 0) {
      SDL_SetWindowPosition(_window, bounds.x, bounds.y);
      SDL_SetWindowSize(_window, bounds.w, bounds.h);
    }
    SDL_SetWindowFullscreen(_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    return;
  }
  SDL_SetWindowFullscreen(_window, 0);
  // Not every platform gives the window its own size back.
  if (_windowedSize) SDL_SetWindowSize(_window, _windowedSize->first, _windowedSize->second);
  if (_windowedPosition) {
    // A size asked for while full screen may not fit where the window was: it goes back there
    // as far as it stays on the display.
    auto [x, y] = *_windowedPosition;
    const auto area = usableDisplayArea();
    if (area && _windowedSize) {
      x = std::max(area->x, std::min(x, area->x + area->width - _windowedSize->first));
      y = std::max(area->y, std::min(y, area->y + area->height - _windowedSize->second));
    }
    SDL_SetWindowPosition(_window, x, y);
  } else
    SDL_SetWindowPosition(_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  _windowedSize.reset();
  _windowedPosition.reset();
}

void Window::setTitle(const std::string& title) {
  _attributes.title = title;
  SDL_SetWindowTitle(_window, title.c_str());
}

void Window::beginFrame() {
  SDL_GL_MakeCurrent(_window, _context);
  if (!_attributes.context.background || !_glClear || !_glClearColor) return;
  const int rgb = *_attributes.context.background;
  if (_glDisable) _glDisable(kScissorTest);
  _glClearColor(((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, 1.0f);
  // Colour only: nothing draws with a depth test, and what uses the stencil clears it first.
  // Clearing them too would write both full-size buffers every frame, which a software
  // rasteriser pays for in every frame's time.
  _glClear(kColorBufferBit);
}

void Window::present() { SDL_GL_SwapWindow(_window); }

}  // namespace hostkit::app
