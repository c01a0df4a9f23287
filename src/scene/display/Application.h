#pragma once

#include <memory>
#include <string>

#include "hostkit/app/Application.h"
#include "hostkit/app/WindowAttributes.h"
#include "hostkit/utils/Preloader.h"
#include "scene/display/Stage.h"
#include "scene/gl/Renderer.h"

namespace scene::ui {
class GameInput;
}

namespace scene::display {

// The platform application with a stage on its window. createWindow() opens the window, makes its
// stage (window size and background) with the root clip (Lib::get_current) and connects them:
// every frame's render event broadcasts "enterFrame" and then draws the stage; window resizes,
// focus changes, keys and the pointer become stage events; the stage's frame rate paces the event
// loop and its display state switches the window to full screen and back. The application also
// starts SDL's game controllers and keeps the program's one game input (ui::GameInput::current()),
// which sees every SDL event of the loop.
class Application {
 public:
  Application();
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  void setMeta(const std::string& key, const std::string& value) { _host.setMeta(key, value); }
  std::string meta(const std::string& key) const { return _host.meta(key); }

  hostkit::app::Window& createWindow(const hostkit::app::WindowAttributes& attributes);
  const std::shared_ptr<Stage>& stage() const { return _stage; }
  hostkit::app::Application& host() { return _host; }
  gl::Renderer& renderer() { return _renderer; }
  // The connected game controllers; null when SDL could not start its controller support.
  ui::GameInput* gameInput() const { return _gameInput.get(); }
  // The loader of the asset libraries; a preloader display listens to it.
  hostkit::utils::Preloader preloader;

  // Runs the event loop until the window closes or quit(); returns the exit code.
  int exec() { return _host.exec(); }
  void quit(int exitCode = 0) { _host.quit(exitCode); }

 private:
  hostkit::app::Application _host;
  std::shared_ptr<Stage> _stage;
  gl::Renderer _renderer;
  std::unique_ptr<ui::GameInput> _gameInput;
};

}  // namespace scene::display
