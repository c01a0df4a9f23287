#pragma once
// The game's root display object. Its start-up, in order: the game's class-wide start-up
// (game::startUp: the record classes, the settings store, the stage table, the shared game
// values), then the engine's game object with the size and rates the settings choose, starting
// in InitializeState.
//
// A window option given on the command line (full screen, width, height) keeps its value: the
// saved settings do not override it. The full-screen mode given is the one in force for the run
// (Settings::fullscreenForThisRun), which the hot key and the settings screen start from; it is
// not saved unless the player chooses a mode. The program hands the command line's window to
// the document when it makes it.
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "hostkit/app/WindowAttributes.h"
#include "scene/display/Sprite.h"

namespace gx {
class GxGame;
}
namespace scene::display {
class DisplayObjectContainer;
}

// The window the program opened: its attributes after the command line, and the window options
// the command line set (by the name after "--window-"; an option whose value was ignored, a size
// or number that is none, is not among them; a flag always is).
struct OpenedWindow {
  hostkit::app::WindowAttributes attributes;
  std::set<std::string> given;

  bool isGiven(std::string_view name) const { return given.count(std::string(name)) != 0; }
};

class Main : public scene::display::Sprite {
 public:
  ~Main() override;
  // Makes the game object and adds it to this object (already on the stage).
  void createGame();
  // Destroys the game object and the game's class-wide values (shut-down).
  void destroyGame();

  std::shared_ptr<gx::GxGame> game;

 protected:
  Main() = default;
  // The construction's steps, run once this object is on the stage.
  void initialize();

  OpenedWindow _window;
};

// Places the game's root object on the display list and builds the game in it.
class DocumentClass : public Main {
 public:
  // Adds a new document to the container (the stage's first container child, made when there is
  // none), then builds the game for the window the program opened.
  static std::shared_ptr<DocumentClass> create(scene::display::DisplayObjectContainer& stage,
                                               const OpenedWindow& window);

  DocumentClass() = default;
};
