/*
 * Runs a start-up sequence around one enemy ship: create builds the scenery and the actors and
 * opens a waiting substate, whose update calls startState once loading is over. startState then
 * requests patterns, sounds and music, takes the ship from the army and clears `waiting`, which
 * until then makes update return at once. A finished pattern load reaches the screen only through
 * a weak reference. soundOrganizer has to exist before initializeActorSystem, which passes it to
 * the event manager.
 */
#include "game/BulletHellDemonstrationState.h"

#include "actor/ActorArmy.h"
#include "actor/ActorObserver.h"
#include "actor/behavior/Behaviors.h"
#include "bloc/Utility.h"
#include "bloc/parser/Parser.h"
#include "game/EventManager.h"
#include "game/PackedFrames.h"
#include "game/Settings.h"
#include "game/SoundOrganizer.h"
#include "game/TextSprite.h"
#include "game/Utility.h"
#include "gx/GxCamera.h"
#include "gx/GxG.h"
#include "gx/GxSprite.h"
#include "gx/math/GxPoint.h"
#include "scene/utils/Assets.h"

namespace game {

using bloc::parser::Parser;
using gx::GxG;

namespace {

const std::vector<std::string> kPatternFiles = {"assets/data/bloc_common.yaml", "assets/data/bloc_title.yaml"};
const std::string kBackgroundPrefix = "assets/images/title_background_";

}  // namespace

// The shared cell holds a pointer to the screen and does not own it, so it keeps nothing alive;
// weak copies only tell whether destroy has run.
BulletHellDemonstrationState::BulletHellDemonstrationState(int maxSize)
    : GameState(maxSize), _self(std::make_shared<BulletHellDemonstrationState*>(this)) {}

// Defaulted here, where the actor types are complete, because the unique_ptr members need that to
// delete them. Members go in reverse order of declaration, so the army is destroyed before the
// event manager and the observer it was given as raw pointers.
BulletHellDemonstrationState::~BulletHellDemonstrationState() = default;

void BulletHellDemonstrationState::create() {
  fadeInDuration = 1.0;
  GameState::create();
  soundOrganizer = std::make_unique<SoundOrganizer>(true);

  auto picture = std::make_unique<gx::GxSprite>(0, 0);
  picture->loadGraphic(backgroundImage());
  picture->setPosition(-picture->get_width() / 2, -picture->get_height() / 2);
  picture->set_antialiasing(false);
  background = add(std::move(picture));

  // A camera 800 wide gets a scroll of -400, which puts world x = 0 in the middle of the view.
  if (GxG::camera != nullptr)
    GxG::camera->scroll->set(-GxG::camera->get_width() / 2.0, -GxG::camera->get_height() / 2.0);

  initializeActorSystem();
  if (GxG::camera != nullptr) reserveDrawing(*GxG::camera, 1 + BULLET_COUNT);
  if (Settings::forceResetBloc) Parser::reset();
  add(lowFpsSprite);
  auto wait = std::make_unique<demonstration_detail::ClearCacheSubState>();
  wait->setParentState(this);
  openSubState(std::move(wait));
}

std::string BulletHellDemonstrationState::backgroundImage() {
  return kBackgroundPrefix + Settings::getScreenSizeString(Settings::screenSize) + ".png";
}

void BulletHellDemonstrationState::initializeActorSystem() {
  _observer = std::make_unique<actor::ActorObserver>();
  // Each behaviour is made once and shared by all the actors its factory builds, so a change to
  // its settings reaches every one of them.
  auto rotateByMoveDirection = std::make_shared<actor::behavior::RotateByMoveDirection>();
  auto rotateByMove = std::make_shared<actor::behavior::RotateByMove>(17, 10 * bloc::Utility::TO_RADIANS,
                                                                      1 * bloc::Utility::TO_RADIANS);
  auto fadeOut = std::make_shared<actor::behavior::FadeOut>(BULLET_FADE_DELAY, BULLET_FADE_CHANGE);
  auto agentFactory = [rotateByMove] {
    auto made = std::make_unique<actor::Agent>();
    made->loadGraphic(AGENT_IMAGE, true, AGENT_FRAME_SIZE, AGENT_FRAME_SIZE);
    made->addPostBehavior(rotateByMove);
    return made;
  };
  auto bulletFactory = [fadeOut, rotateByMoveDirection] {
    auto made = std::make_unique<actor::Bullet>();
    PackedFrames::load(*made, BULLET_IMAGE, BULLET_FRAME_SIZE, BULLET_FRAME_SIZE);
    made->addBehavior(fadeOut);
    made->addPostBehavior(rotateByMoveDirection);
    return made;
  };
  _eventManager = std::make_unique<EventManager>(soundOrganizer.get());
  _army = std::make_unique<actor::ActorArmy>(this, _observer.get(), _eventManager.get(), 1, BULLET_COUNT, agentFactory,
                                             bulletFactory);
  actorArmy = _army.get();
  add(_observer.get());
}

void BulletHellDemonstrationState::startState() {
  // The screen may be gone when the patterns arrive (ALT+F12 during the load):
  // they are still built, and nobody is told.
  std::weak_ptr<BulletHellDemonstrationState*> owner = _self;
  Parser::startLoadingYaml(kPatternFiles, [owner] {
    Parser::parseLoadedBloc();
    if (std::shared_ptr<BulletHellDemonstrationState*> self = owner.lock()) (*self)->onLoadedBloc();
  });
  soundOrganizer->loadSounds("common_sounds");
  add(&soundOrganizer->soundGroup);
  soundOrganizer->startLoadingMusic({musicName});

  agent = actorArmy->newAgent();
  agent->position.setCartesian(0, agentPositionY);
  // Equal positions give a first movement of zero instead of a jump from the ship's earlier place.
  agent->previousPosition.set(agent->position);

  if (GxG::camera != nullptr) GxG::camera->fade(fadeInColor, fadeInDuration, true, nullptr, false);
  waiting = false;
  if (Utility::framerateCounter != nullptr) Utility::framerateCounter->reset();
}

void BulletHellDemonstrationState::startPattern(actor::Agent* ship, const std::string& patternName) {
  if (ship == nullptr) return;
  ship->adapter.reset();
  const auto& patterns = Parser::patternDictionary;
  // A name stored with a null pattern is handled like a missing one.
  auto found = patterns.find(patternName);
  if (found != patterns.end() && found->second != nullptr) {
    ship->adapter.setBlocPattern(found->second);
  } else {
    ship->adapter.setBlocPattern(bloc::Utility::NULL_PATTERN);
  }
}

void BulletHellDemonstrationState::update(double elapsed) {
  if (waiting) return;
  // Tested again on each update until the music has loaded; the flag then keeps playMusic to a
  // single call.
  if (!musicStarted && !Utility::loadingMusic) {
    soundOrganizer->playMusic(musicName);
    musicStarted = true;
  }
  GameState::update(elapsed);
}

void BulletHellDemonstrationState::destroy() {
  // Dropped first, so that a pattern load finishing during or after the teardown finds no screen
  // to call.
  _self.reset();
  GameState::destroy();
  // The members are gone: nothing may call back into the actors any more.
  agent = nullptr;
  actorArmy = nullptr;
}

namespace demonstration_detail {

void ClearCacheSubState::update(double) {
  if (Utility::loadingMusic || Parser::isLoading) return;
  // Emptied before startState, since clearing afterwards could also throw out what startState has
  // just loaded.
  scene::utils::Assets::cache().clear();
  if (parentState != nullptr) parentState->startState();
  close();
}

}  // namespace demonstration_detail

}  // namespace game
