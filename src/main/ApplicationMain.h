#pragma once
// The program's entry: describes the application (meta values, window), registers the embedded
// assets, shows the loading screen and runs the event loop until the program ends.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hostkit/app/WindowAttributes.h"

namespace hostkit::utils {
class AssetLibrary;
}

class ApplicationMain {
 public:
  // Runs the whole program with the command-line arguments (without the program name);
  // returns the process exit code.
  static int main(const std::vector<std::string>& args);
  static int create(const std::vector<std::string>& args);
  // Runs once loading has finished: builds the game on the window.
  static void start();

  // The window and render-context attributes the program opens its window with, before the
  // command line overrides them.
  static hostkit::app::WindowAttributes windowAttributes();
  // The application's meta values in the order they are stored.
  static const std::vector<std::pair<std::string, std::string>>& metaValues();

  // What `start` runs; the game installs its document class here.
  static std::function<void()>& startHook();
};

class ManifestResources {
 public:
  static std::vector<std::shared_ptr<hostkit::utils::AssetLibrary>> preloadLibraries;
  static std::vector<std::string> preloadLibraryNames;
  static std::string rootPath;

  // Registers the embedded assets as the library "default" and lists it for preloading.
  static void init();
};
