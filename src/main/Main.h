#pragma once
// The game's root display object. Its start-up, in order: the settings store (code defaults, the
// "settings" slot, settings.yaml), the stage table, the shared game values, then the engine's game
// object with the size and rates the settings choose, starting in InitializeState.
//
// A window option given on the command line (full screen, width, height) keeps its value: the
// saved settings do not override it.
#include <memory>

#include "scene/display/Sprite.h"

namespace gx {
class GxGame;
}
namespace scene::display {
class DisplayObjectContainer;
}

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
};

// Places the game's root object on the display list and builds the game in it.
class DocumentClass : public Main {
 public:
  // Adds a new document to the container (the stage's first container child, made when there is
  // none), then builds the game.
  static std::shared_ptr<DocumentClass> create(scene::display::DisplayObjectContainer& stage);

  DocumentClass() = default;
};
