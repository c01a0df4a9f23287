/*
 * Carries the program from registering its assets to releasing them again. create() runs
 * startUp(), wires the loading screen to the application's preloader and enters the event loop;
 * when the loading screen reports completion, start() builds the document on the stage. What has
 * been brought up is noted in one shared Running record, and shutDown() reads that record to undo
 * just the stages that were reached, in reverse order.
 */
#include "main/ApplicationMain.h"

#include <SDL.h>

#include <cstdio>
#include <exception>
#include <optional>
#include <utility>

#include "bloc/Utility.h"
#include "bloc/parser/Parser.h"
#include "game/StartUp.h"
#include "gx/GxG.h"
#include "gx/system/GxPreloader.h"
#include "hostkit/app/WindowOptions.h"
#include "hostkit/utils/Assets.h"
#include "hostkit/utils/Preloader.h"
#include "main/Main.h"
#include "scene/display/Application.h"
#include "scene/display/Preloader.h"
#include "scene/display/Stage.h"
#include "scene/events/Event.h"
#include "scene/text/Font.h"

using hostkit::app::WindowAttributes;
using hostkit::app::WindowOptions;
using hostkit::utils::AssetLibrary;
using hostkit::utils::Assets;

std::vector<std::shared_ptr<AssetLibrary>> ManifestResources::preloadLibraries;
std::vector<std::string> ManifestResources::preloadLibraryNames;
std::string ManifestResources::rootPath;

namespace {

// The flags tell shutDown() which stages were reached. Each is set only after its stage has
// returned, so a start-up that throws halfway leaves the later ones false and their release is
// skipped.
struct Running {
  std::unique_ptr<scene::display::Application> application;
  OpenedWindow window;
  std::shared_ptr<DocumentClass> document;
  bool assets = false;
  bool statics = false;
  bool runtime = false;
};

// Never destroyed: when the process ends without the shut-down (exit() called from deep inside
// a library), the game would otherwise be torn down among the static objects it uses, after
// some of them are gone. The shut-down empties it.
Running& running() {
  static Running& r = *new Running;
  return r;
}

// The check is needed because calling an empty std::function throws std::bad_function_call.
void step(std::string_view name) {
  if (ApplicationMain::onStep) ApplicationMain::onStep(name);
}

}  // namespace

void ManifestResources::init() {
  // Emptied first, so that a second start-up in the same process does not list the library twice.
  preloadLibraries.clear();
  preloadLibraryNames.clear();
  // SDL hands over a string the caller must free, or null when it cannot tell the path; the
  // working directory then stands in.
  if (char* base = SDL_GetBasePath()) {
    rootPath = base;
    SDL_free(base);
  } else {
    rootPath = "./";
  }
  Assets::registerLibrary("default", AssetLibrary::fromEmbedded());
  scene::text::Font::registerAsset("gx/fonts/smallpixel.ttf", "smallpixel");
  scene::text::Font::registerAsset("gx/fonts/roundsans.ttf", "roundsans");
  // The library goes into one list or the other: as an object when the registry already returns
  // it, otherwise by name, which the preloader looks up when it runs.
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

scene::display::Application* ApplicationMain::application() { return running().application.get(); }

int ApplicationMain::main(const std::vector<std::string>& args) { return create(args); }

scene::display::Application& ApplicationMain::startUp(const std::vector<std::string>& args) {
  Running& r = running();
  ManifestResources::init();
  r.assets = true;
  step("assets");

  r.application = std::make_unique<scene::display::Application>();
  for (const auto& [key, value] : metaValues()) r.application->setMeta(key, value);
  // The title's first pictures decode while the window opens. Settings that cannot be read
  // decode nothing ahead: the game's own start-up reports them.
  try {
    game::decodeTitleAhead();
  } catch (const std::exception&) {
  }
  // The defaults are filled in before parsing so that the command line can override them, and
  // parsing comes before createWindow() so that the window opens with the final values.
  r.window.attributes = windowAttributes();
  WindowOptions::Arguments parsed = WindowOptions::parseArguments(r.window.attributes, args);
  for (const std::string& warning : parsed.warnings) std::fprintf(stderr, "%s\n", warning.c_str());
  r.window.given = std::move(parsed.given);
  r.application->createWindow(r.window.attributes);
  step("application");

  gx::GxG::initStatics();
  r.statics = true;
  step("statics");

  bloc::initRuntime();
  bloc::parser::Parser::reset();
  r.runtime = true;
  step("runtime");
  return *r.application;
}

void ApplicationMain::start(scene::display::Stage& stage) {
  try {
    Running& r = running();
    r.document = DocumentClass::create(stage, r.window);
    step("game");
    // The window took its size before the document existed, so the size is announced again now
    // that there is a game to hear it. The same goes for a full-screen state below.
    scene::events::Event resize(scene::events::Event::RESIZE);
    stage.dispatchEvent(resize);
    if (stage.get_displayState() != scene::display::StageDisplayState::NORMAL) {
      scene::events::FullScreenEvent fullScreen(scene::events::FullScreenEvent::FULL_SCREEN, false, false, true, true);
      stage.dispatchEvent(fullScreen);
    }
  } catch (...) {
    stage.handleError(std::current_exception());
  }
}

void ApplicationMain::shutDown() {
  Running& r = running();
  // ShutDown's destructor in create() calls this, possibly while another exception is unwinding,
  // so nothing may leave this function: it would end the process. Each stage is marked as released
  // once it is done, which makes a repeated call pass over it.
  try {
    if (r.document) {
      // The game is destroyed while its document is still on the display list. The record's own
      // reference keeps the document alive through removeChild(), which gets a bare pointer, and
      // is dropped last.
      r.document->destroyGame();
      if (auto* parent = r.document->get_parent()) parent->removeChild(r.document.get());
      r.document.reset();
      step("-game");
    }
    if (r.runtime) {
      bloc::parser::Parser::reset();
      bloc::releaseRuntime();
      r.runtime = false;
      step("-runtime");
    }
    if (r.statics) {
      gx::GxG::releaseStatics();
      r.statics = false;
      step("-statics");
    }
    if (r.application) {
      r.application.reset();
      step("-application");
    }
    if (r.assets) {
      scene::text::Font::clearRegistry();
      Assets::unregisterLibrary("default");
      ManifestResources::preloadLibraries.clear();
      ManifestResources::preloadLibraryNames.clear();
      r.assets = false;
      step("-assets");
    }
    // Forgets the command line's options too, so they do not carry over into a later start-up.
    r.window = {};
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Shut-down: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "Shut-down failed\n");
  }
}

int ApplicationMain::create(const std::vector<std::string>& args) {
  // Whatever ends the event loop, an error included, the shut-down runs.
  struct ShutDown {
    // Being declared first, this object is destroyed last: the loading screen and the local stage
    // reference are gone before the application is released. It also covers a startUp() that
    // throws.
    ~ShutDown() { ApplicationMain::shutDown(); }
  } shutDownAtEnd;
  scene::display::Application& application = startUp(args);
  std::shared_ptr<scene::display::Stage> stage = application.stage();

  // The loading screen: the engine's preloader shows progress, and the display kit says when the
  // game may start. Embedded libraries are loaded already, so loading completes in the loop's
  // first frame.
  scene::display::Preloader display(std::make_shared<gx::system::GxPreloader>());
  // Both callbacks refer to the local loading screen, which stays alive for as long as exec()
  // runs. After ManifestResources::init() there is one library to load, so progress is reported
  // once, as (1, 1).
  application.preloader.onProgress.add([&display](int loaded, int total) { display.update(loaded, total); });
  application.preloader.onComplete.add([&display] { display.start(); });
  display.addEventListener(scene::events::Event::COMPLETE, [stage](scene::events::Event&) { start(*stage); });
  for (const auto& library : ManifestResources::preloadLibraries) application.preloader.addLibrary(library);
  for (const auto& name : ManifestResources::preloadLibraryNames) application.preloader.addLibraryName(name);
  application.preloader.load();

  return application.exec();
}
