#pragma once
// What a window is made from: the window attributes with their render-context attributes.
// Defaults are the platform's; the program sets its own values before creating the window.
#include <map>
#include <optional>
#include <string>

namespace hostkit::app {

struct RenderContextAttributes {
  int antialiasing = 0;           // multisample count; 0 = none
  std::optional<int> background;  // 0xRRGGBB the window is cleared with before each render; none = not cleared
  int colorDepth = 32;
  bool depth = true;  // depth buffer
  bool hardware = true;
  bool stencil = true;                 // stencil buffer
  std::optional<std::string> type;     // renderer; none = the platform's default (OpenGL)
  std::optional<std::string> version;  // renderer version
  bool vsync = false;
};

struct WindowAttributes {
  bool allowHighDPI = false;
  bool alwaysOnTop = false;
  bool borderless = false;
  int frameRate = 60;
  bool fullscreen = false;
  int height = 0;
  bool hidden = false;
  bool maximized = false;
  bool minimized = false;
  std::map<std::string, std::string> parameters;  // other key=value arguments of the command line
  bool resizable = true;
  std::string title;
  int width = 0;
  std::optional<int> x;
  std::optional<int> y;
  RenderContextAttributes context;
};

}  // namespace hostkit::app
