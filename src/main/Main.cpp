#include "main/Main.h"

#include "actor/BasicSprite.h"
#include "actor/behavior/BossBehavior.h"
#include "game/Effects.h"
#include "game/GameRecord.h"
#include "game/InitializeState.h"
#include "game/Settings.h"
#include "game/Stages.h"
#include "game/Utility.h"
#include "gx/GxG.h"
#include "gx/GxGame.h"
#include "gx/input/GxMouse.h"
#include "gx/system/frontEnds/SoundFrontEnd.h"
#include "main/ApplicationMain.h"
#include "scene/display/DisplayObjectContainer.h"
#include "scene/events/Event.h"

using game::Settings;
using gx::GxG;

Main::~Main() = default;

void Main::initialize() {
  game::GameRecord::registerClasses();
  Settings::initialize();
  game::BasicSprite::antialiasingSetting = &Settings::antialiasing;
  actor::behavior::BulletHellBossAction::weakBossSetting = &Settings::weakBoss;
  game::Stages::initialize();
  game::Utility::initialize();
  createGame();
}

void Main::createGame() {
  const bool demo = Settings::demo;
  const int width = demo ? 640 : Settings::screenWidth;
  const int height = demo ? 930 : Settings::screenHeight;
  const hostkit::app::WindowAttributes& window = ApplicationMain::openedAttributes();
  const bool fullscreen = ApplicationMain::windowOptionGiven("fullscreen") ? window.fullscreen : Settings::fullscreen;

  game = std::make_shared<gx::GxGame>(
      width, height, [] { return std::make_unique<game::InitializeState>(); }, 1.0, 60, Settings::framerate, true,
      fullscreen);
  addChild(game);

  // A size given on the command line is kept as it is; the game's own size is fitted onto the display.
  const bool widthGiven = ApplicationMain::windowOptionGiven("width");
  const bool heightGiven = ApplicationMain::windowOptionGiven("height");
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
    if (game->get_parent() != nullptr) removeChild(game.get());
    game.reset();
  }
  game::Effects::release();
  game::Utility::release();
  game::Stages::stageMap.clear();
  if (actor::behavior::BulletHellBossAction::weakBossSetting == &Settings::weakBoss)
    actor::behavior::BulletHellBossAction::weakBossSetting = nullptr;
  if (game::BasicSprite::antialiasingSetting == &Settings::antialiasing)
    game::BasicSprite::antialiasingSetting = nullptr;
}

std::shared_ptr<DocumentClass> DocumentClass::create(scene::display::DisplayObjectContainer& stage) {
  std::shared_ptr<scene::display::DisplayObjectContainer> container;
  if (stage.get_numChildren() > 0)
    container = std::dynamic_pointer_cast<scene::display::DisplayObjectContainer>(stage.getChildAt(0));
  if (!container) {
    container = std::make_shared<scene::display::MovieClip>();
    stage.addChild(container);
  }
  auto document = std::make_shared<DocumentClass>();
  container->addChild(document);
  document->initialize();
  scene::events::Event added(scene::events::Event::ADDED_TO_STAGE);
  document->dispatchEvent(added);
  return document;
}
