#pragma once
// The program's entry: describes the application (meta values, window), registers the embedded
// assets, shows the loading screen and runs the event loop until the program ends.
//
// One start-up and one shut-down, in a fixed order:
//   startUp:  embedded assets and fonts, the display kit's application with its window and stage,
//             the engine's class-wide state (GxG::initStatics), the pattern runtime
//             (bloc::initRuntime, then an empty pattern parser);
//   start:    once loading is done, the document class builds the game object on the stage;
//   shutDown: the game and the game's class-wide values, the pattern runtime, the engine's state,
//             the application and its window, the assets, in that order.
// The document gets the window the start-up opened (its attributes after the command line, and
// the options the command line set). Tests and tools use the same calls.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "hostkit/app/WindowAttributes.h"

namespace hostkit::utils {
class AssetLibrary;
}
namespace scene::display {
class Application;
class Stage;
}  // namespace scene::display

class ApplicationMain {
 public:
  // Runs the whole program with the command-line arguments (without the program name);
  // returns the process exit code.
  static int main(const std::vector<std::string>& args);
  // Start-up, loading screen, event loop, shut-down; the event loop's result.
  static int create(const std::vector<std::string>& args);
  // Runs once loading has finished: builds the game on the stage. An error goes through the
  // stage's error routing.
  static void start(scene::display::Stage& stage);

  // The start-up before loading (see above); returns the application.
  static scene::display::Application& startUp(const std::vector<std::string>& args);
  // Undoes start and startUp. Safe to call when nothing was started; never throws.
  static void shutDown();
  // The running application, or null.
  static scene::display::Application* application();

  // The window and render-context attributes the program opens its window with, before the
  // command line overrides them.
  static hostkit::app::WindowAttributes windowAttributes();
  // The application's meta values in the order they are stored.
  static const std::vector<std::pair<std::string, std::string>>& metaValues();

  // Told the name of every start-up and shut-down step as it runs: "assets", "application",
  // "statics", "runtime", "game" when starting; "game", "runtime", "statics", "application",
  // "assets" when shutting down, each prefixed by "-".
  static inline std::function<void(std::string_view)> onStep;
};

class ManifestResources {
 public:
  static std::vector<std::shared_ptr<hostkit::utils::AssetLibrary>> preloadLibraries;
  static std::vector<std::string> preloadLibraryNames;
  static std::string rootPath;

  // Registers the engine's fonts and the embedded assets as the library "default", and lists it
  // for preloading.
  static void init();
};
