/*
 * Builds the game inside a document object and takes it down again. DocumentClass::create() finds
 * or makes a container on the stage, gives the document its window and calls initialize(), which
 * runs the game's class-wide start-up before createGame() reads the settings. destroyGame() goes
 * the other way, the game object first and the class-wide values after it.
 */
#include "main/Main.h"

#include <cxxabi.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <typeinfo>

#include "game/InitializeState.h"
#include "game/Settings.h"
#include "game/StartUp.h"
#include "gx/GxG.h"
#include "gx/GxGame.h"
#include "gx/GxState.h"
#include "gx/input/GxMouse.h"
#include "gx/system/frontEnds/SignalFrontEnd.h"
#include "gx/system/frontEnds/SoundFrontEnd.h"
#include "hostkit/memory/GxSlab.h"
#include "hostkit/system/MemoryLedger.h"
#include "scene/display/DisplayObjectContainer.h"
#include "scene/events/Event.h"

using game::Settings;
using gx::GxG;

namespace {

// With KESTRUNE_MEMORY_REPORT set, the program writes what it holds in memory,
// by owner, on standard error: when a state starts and every 300 frames in it.
void watchMemory(gx::GxGame& game) {
  // The variable's presence is enough, whatever its value, and it is looked at once, when the game
  // is made.
  if (std::getenv("KESTRUNE_MEMORY_REPORT") == nullptr || GxG::signals == nullptr) return;
  GxG::signals->postUpdate.add([&game, frames = 0, shown = static_cast<const gx::GxState*>(nullptr)]() mutable {
    const gx::GxState* state = game._state;
    // A change of state skips the increment, resets the count and reports "start"; staying in the
    // state then reports at frames 300, 600 and so on.
    if (state == shown && ++frames % 300 != 0) return;
    if (state != shown) frames = 0;
    shown = state;
    const hostkit::memory::GxSlab::Usage slabs = hostkit::memory::GxSlab::sharedUsage();
    hostkit::system::MemoryLedger::set(hostkit::system::MemoryLedger::ACTOR_SLABS, std::int64_t(slabs.blockBytes));
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer that must be freed here; free() accepts the null
    // left by a missing state or a failure.
    char* name = state ? abi::__cxa_demangle(typeid(*state).name(), nullptr, nullptr, &status) : nullptr;
    std::string label = (name != nullptr && status == 0) ? name : "no state";
    std::free(name);
    label += frames == 0 ? " start" : " frame " + std::to_string(frames);
    std::fprintf(stderr, "%s\n", hostkit::system::MemoryLedger::report(label).c_str());
  });
}

}  // namespace

Main::~Main() = default;

void Main::initialize() {
  game::startUp();
  createGame();
}

void Main::createGame() {
  const bool demo = Settings::demo;
  const int width = demo ? 640 : Settings::screenWidth;
  const int height = demo ? 930 : Settings::screenHeight;
  const hostkit::app::WindowAttributes& window = _window.attributes;
  // Has to come before fullscreenInForce(), so that the mode asked for on the command line counts
  // in its answer.
  if (_window.isGiven("fullscreen")) Settings::fullscreenForThisRun = window.fullscreen;
  const bool fullscreen = Settings::fullscreenInForce();

  game = std::make_shared<gx::GxGame>(
      width, height, [] { return std::make_unique<game::InitializeState>(); }, 1.0, 60, Settings::framerate, true,
      fullscreen);
  addChild(game);
  watchMemory(*game);

  // A size given on the command line is kept as it is; the game's own size is fitted onto the display.
  const bool widthGiven = _window.isGiven("width");
  const bool heightGiven = _window.isGiven("height");
  // In the demo, giving only a width of 800 resizes to 800 by 930; giving both sizes leaves the
  // window alone.
  if (!widthGiven || !heightGiven)
    GxG::resizeWindow(widthGiven ? window.width : width, heightGiven ? window.height : height);
  GxG::worldDivisions = 4;
  GxG::set_drawFramerate(Settings::framerate);
  if (GxG::mouse != nullptr) {
    GxG::mouse->set_useSystemCursor(true);
    GxG::mouse->set_visible(true);
  }
  if (GxG::sound != nullptr) {
    GxG::sound->muteKeys = std::nullopt;
    GxG::sound->volumeUpKeys = std::nullopt;
    GxG::sound->volumeDownKeys = std::nullopt;
  }
}

void Main::destroyGame() {
  if (game) {
    // removeChild() takes a bare pointer, so the object leaves the display list before this
    // reference is dropped.
    if (game->get_parent() != nullptr) removeChild(game.get());
    game.reset();
  }
  // Runs even when no game object was made, since game::startUp() may have run already.
  game::shutDown();
}

std::shared_ptr<DocumentClass> DocumentClass::create(scene::display::DisplayObjectContainer& stage,
                                                     const OpenedWindow& window) {
  std::shared_ptr<scene::display::DisplayObjectContainer> container;
  // Only the child at index 0 is considered; if it is no container, a new MovieClip is added after
  // the existing children.
  if (stage.get_numChildren() > 0)
    container = std::dynamic_pointer_cast<scene::display::DisplayObjectContainer>(stage.getChildAt(0));
  if (!container) {
    container = std::make_shared<scene::display::MovieClip>();
    stage.addChild(container);
  }
  auto document = std::make_shared<DocumentClass>();
  // Set before initialize(), because createGame() reads the window's options.
  document->_window = window;
  container->addChild(document);
  document->initialize();
  scene::events::Event added(scene::events::Event::ADDED_TO_STAGE);
  document->dispatchEvent(added);
  return document;
}
