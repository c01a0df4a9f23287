#include "main/ApplicationMain.h"

#include <SDL.h>

#include "hostkit/app/Application.h"
#include "hostkit/system/System.h"
#include "hostkit/utils/Assets.h"
#include "hostkit/utils/Preloader.h"

using hostkit::app::Application;
using hostkit::app::WindowAttributes;
using hostkit::system::System;
using hostkit::utils::AssetLibrary;
using hostkit::utils::Assets;
using hostkit::utils::Preloader;

std::vector<std::shared_ptr<AssetLibrary>> ManifestResources::preloadLibraries;
std::vector<std::string> ManifestResources::preloadLibraryNames;
std::string ManifestResources::rootPath;

void ManifestResources::init() {
  preloadLibraries.clear();
  preloadLibraryNames.clear();
  if (char* base = SDL_GetBasePath()) {
    rootPath = base;
    SDL_free(base);
  } else {
    rootPath = "./";
  }
  Assets::registerLibrary("default", AssetLibrary::fromEmbedded());
  if (auto library = Assets::getLibrary("default")) {
    preloadLibraries.push_back(library);
  } else {
    preloadLibraryNames.push_back("default");
  }
}

const std::vector<std::pair<std::string, std::string>>& ApplicationMain::metaValues() {
  static const std::vector<std::pair<std::string, std::string>> values = {
      {"build", "554"},
      {"company", "Brenhollow"},
      {"file", "kestrune"},
      {"name", "Kestrune"},
      {"packageName", "com.brenhollow.kestrune"},
      {"version", "1.0.4 demo"},
  };
  return values;
}

WindowAttributes ApplicationMain::windowAttributes() {
  WindowAttributes window;
  window.allowHighDPI = false;
  window.alwaysOnTop = false;
  window.borderless = false;
  window.frameRate = 60;
  window.fullscreen = false;
  window.height = 960;
  window.hidden = false;
  window.maximized = false;
  window.minimized = false;
  window.resizable = true;
  window.title = "Kestrune";
  window.width = 720;
  window.context.antialiasing = 0;
  window.context.background = 0xEEEEF0;
  window.context.colorDepth = 32;
  window.context.depth = true;
  window.context.hardware = true;
  window.context.stencil = true;
  window.context.vsync = true;
  return window;
}

std::function<void()>& ApplicationMain::startHook() {
  static std::function<void()> hook;
  return hook;
}

int ApplicationMain::main(const std::vector<std::string>& args) { return create(args); }

int ApplicationMain::create(const std::vector<std::string>& args) {
  Application application;
  ManifestResources::init();
  for (const auto& [key, value] : metaValues()) application.setMeta(key, value);

  WindowAttributes attributes = windowAttributes();
  System::parseArguments(attributes, args);
  application.createWindow(attributes);

  // The loading screen: embedded libraries are loaded already, so loading completes in the
  // loop's first frame and the game starts.
  Preloader preloader;
  preloader.onProgress.add([](int, int) {});
  preloader.onComplete.add([] { start(); });
  for (const auto& library : ManifestResources::preloadLibraries) preloader.addLibrary(library);
  for (const auto& name : ManifestResources::preloadLibraryNames) preloader.addLibraryName(name);
  preloader.load();

  return application.exec();
}

void ApplicationMain::start() {
  if (auto& hook = startHook()) hook();
}
