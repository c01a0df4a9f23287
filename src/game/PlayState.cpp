/*
 * Runs one stage from loading to the switch to what follows it. create opens the loading screen;
 * loadStage must run before startStage, since it makes the effects, the event manager and the
 * armies and starts reading the patterns that startStage parses and checks. restartStage then sets
 * up each run, the first as well as later ones, with a fresh record. update handles pause and the
 * decision on the results, while gameOver and clearStage end a run at most once through the shared
 * ending field. The game-over timer points back to this state, so restart, destroy and the
 * destructor cancel it.
 */
#include "game/PlayState.h"

#include <optional>
#include <stdexcept>

#include "actor/ActorArmy.h"
#include "actor/ActorObserver.h"
#include "actor/PlayerAgent.h"
#include "actor/behavior/Behaviors.h"
#include "actor/behavior/ShowHitBox.h"
#include "bloc/Utility.h"
#include "bloc/parser/Parser.h"
#include "game/Effects.h"
#include "game/EndCreditsState.h"
#include "game/EnemyGenerator.h"
#include "game/EventManager.h"
#include "game/ExCamera.h"
#include "game/LoadSubState.h"
#include "game/PauseSubState.h"
#include "game/PlayArmies.h"
#include "game/ResultDisplayer.h"
#include "game/RuledSheet.h"
#include "game/Settings.h"
#include "game/SoundOrganizer.h"
#include "game/Stages.h"
#include "game/TextSprite.h"
#include "game/TitleState.h"
#include "game/UserInput.h"
#include "game/Utility.h"
#include "gx/GxG.h"
#include "gx/GxGame.h"
#include "gx/GxSprite.h"
#include "gx/math/GxRect.h"
#include "gx/system/GxSound.h"
#include "gx/system/frontEnds/CameraFrontEnd.h"
#include "gx/system/frontEnds/SoundFrontEnd.h"
#include "hostkit/system/MemoryLedger.h"
#include "scene/display/BitmapData.h"

namespace game {

using actor::ActorArmy;
using gx::GxG;
namespace behavior = actor::behavior;

namespace {

// The pattern of that name, or the null pattern.
bloc::PatternPtr patternOf(const std::string& name) {
  // A name filed with a null pointer counts as missing too. find is used because indexing with []
  // would add an entry to the shared dictionary.
  auto it = bloc::parser::Parser::patternDictionary.find(name);
  if (it == bloc::parser::Parser::patternDictionary.end() || it->second == nullptr) return bloc::Utility::NULL_PATTERN;
  return it->second;
}

// The boss number of a boss pattern file ("assets/data/bloc_boss_4.yaml": "4").
std::string bossNumberOf(const std::string& path) {
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is kept.
  std::string name = path.substr(path.find_last_of('/') + 1);
  const std::string prefix = "bloc_boss_";
  if (name.rfind(prefix, 0) == 0) name = name.substr(prefix.size());
  if (auto dot = name.rfind('.'); dot != std::string::npos) name = name.substr(0, dot);
  return name;
}

}  // namespace

// Each camera is taken off the engine's list before clear frees it; otherwise the list would keep
// a dangling pointer. A null camera front end is allowed.
void releaseCameras(std::vector<std::unique_ptr<gx::GxCamera>>& cameras) {
  for (auto& camera : cameras)
    if (GxG::cameras != nullptr) GxG::cameras->remove(camera.get());
  cameras.clear();
}

PlayState::PlayState() = default;

PlayState::~PlayState() {
  cancelGameOverTimer();
  releaseCameras(_cameras);
}

// Must be called before create, which reads _stage without a check.
PlayState* PlayState::setStage(const std::string& name) {
  _stage = Stages::require(name);
  return this;
}

bool PlayState::isEndless() const { return _stage != nullptr && _stage->endless; }

void PlayState::create() {
  addBackground();
  // Lent to the loading screen as a raw pointer, so this state owns it.
  _loadingInput = std::make_unique<UserInput>();
  auto loading = std::make_unique<LoadSubState>();
  loading->setParentState(this)->setUserInput(_loadingInput.get())->setInstruction(_stage->instruction);
  openSubState(std::move(loading));
  fadeInDuration = 3.0;
  GameState::create();
  auto wrapper = std::make_unique<GameRecordWrapper>();
  wrapper->setStage(_stage->name);
  gameRecordWrapper = add(std::move(wrapper));
  gameRecord = gameRecordWrapper->gameRecord;
  add(lowFpsSprite);
  auto notice = std::make_unique<TextSprite>("changed_fps", false);
  notice->activate();
  notice->setPosition(-315, -440);
  notice->set_active(false);
  notice->set_visible(false);
  changedFpsSprite = add(std::move(notice));
}

void PlayState::addBackground() {
  const std::string image = "assets/images/background_" + Settings::getScreenSizeString(Settings::screenSize) + ".png";
  auto background = std::make_unique<gx::GxSprite>();
  background->loadGraphic(image);
  if (Settings::demo) {
    background->setPosition(-FIELD_WIDTH / 2.0, -FIELD_HEIGHT / 2.0);
  } else {
    background->setPosition(BACKGROUND_X, 0);
  }
  background->set_active(false);
  background->set_antialiasing(false);
  // Under the play field the image may be a ruled sheet: then it is drawn around the sheet, and the
  // sheet as rectangles of its colours, which a software rasteriser fills for less than it samples
  // a texture (the same pixels).
  const auto [fieldX, fieldY] = playFieldCameraPosition(GxG::width, GxG::height);
  const scene::display::BitmapDataPtr pixels = Settings::demo ? nullptr : background->get_pixels();
  const std::optional<RuledSheet> sheet =
      pixels == nullptr ? std::nullopt : RuledSheet::of(*pixels, int(fieldX), int(fieldY), FIELD_WIDTH, FIELD_HEIGHT);
  if (!sheet) {
    add(std::move(background));
  } else {
    auto addFill = [&](const RuledSheet::Rectangle& r) {
      auto fill = std::make_unique<gx::GxSprite>();
      // One pixel of the colour, stretched from its top left corner: with the origin at 0, 0 a
      // scale of 200 by 50 covers 200 by 50 pixels from the position on.
      fill->makeGraphic(1, 1, r.argb);
      fill->origin->set(0, 0);
      fill->scale->set(r.width, r.height);
      fill->setPosition(BACKGROUND_X + r.x, r.y);
      fill->set_active(false);
      fill->set_antialiasing(false);
      add(std::move(fill));
    };
    // The paper first: the frame's first opaque rectangle, which the renderer may take as the
    // frame's clear. Each part of the image then reaches one pixel into the sheet, so that no
    // pixel between a part and the sheet is left out (the image's pixels there are the sheet's),
    // and the lines come last.
    addFill(sheet->rectangles.front());
    const int width = pixels->get_width(), height = pixels->get_height();
    const int x0 = sheet->x, y0 = sheet->y, x1 = sheet->x + sheet->width, y1 = sheet->y + sheet->height;
    // Rows are x, y, width and height of the top, bottom, left and right parts. For an image of
    // 640 by 960 and a sheet of 400 by 600 at 100, 50 they are 0, 0, 640, 51; 0, 649, 640, 311; 0,
    // 50, 101, 600; and 499, 50, 141, 600.
    const int parts[4][4] = {{0, 0, width, y0 + 1},
                             {0, y1 - 1, width, height - y1 + 1},
                             {0, y0, x0 + 1, y1 - y0},
                             {x1 - 1, y0, width - x1 + 1, y1 - y0}};
    for (const auto& p : parts) {
      if (p[2] <= 0 || p[3] <= 0) continue;
      auto part = std::make_unique<gx::GxSprite>();
      part->loadGraphic(image);
      part->setPosition(BACKGROUND_X, 0);
      part->set_active(false);
      part->set_antialiasing(false);
      gx::math::GxRect* clip = gx::math::GxRect::get(p[0], p[1], p[2], p[3]);
      part->set_clipRect(clip);
      clip->put();
      add(std::move(part));
    }
    background.reset();
    for (std::size_t i = 1; i < sheet->rectangles.size(); ++i) addFill(sheet->rectangles[i]);
  }
  if (Settings::demo) return;
  const bool vertical = Settings::screenSize == ScreenSize::Size720x960;
  auto logo = std::make_unique<BasicSprite>();
  logo->loadGraphic(std::string(vertical ? "assets/images/background_logo_vertical.png"
                                         : "assets/images/background_logo_horizontal.png"));
  // On a screen 720 wide the vertical logo's centre lies at 360 + 335 = 695 from BACKGROUND_X, 25
  // pixels from the right edge.
  logo->setCenterPosition(BACKGROUND_X + Settings::screenWidth / 2.0 + (vertical ? 335 : 0),
                          Settings::screenHeight / 2.0 + (vertical ? 0 : 480));
  add(std::move(logo));
}

// The order matters: the effects exist before the armies, whose factories take effect pointers,
// and the event manager is passed to both armies. The back effects are added before the actor
// system and the front effects after it, which gives the drawing order. The patterns may still be
// loading when this returns; startStage parses them.
void PlayState::loadStage() {
  soundOrganizer->loadSounds("stage_sounds");
  soundOrganizer->loadSounds("common_loading_sounds");
  if (_stage->loadingSoundsCategoryName) soundOrganizer->loadSounds(*_stage->loadingSoundsCategoryName, true);
  add(&soundOrganizer->soundGroup);
  soundOrganizer->playSound("loading_sound");
  Effects::initialize(this, soundOrganizer.get());
  eventManager = std::make_unique<EventManager>(soundOrganizer.get());
  Effects::addBackEffectsToState(*this);
  initializeActorSystem(eventManager.get());
  Effects::addFrontEffectsToState(*this);
  startLoadingBloc();
  soundOrganizer->startLoadingMusic(_stage->stageMusicNameArray);
}

void PlayState::startLoadingBossMusic() { soundOrganizer->startLoadingMusic(_stage->bossMusicNameArray); }

void PlayState::initializeActorSystem(EventManager* events) {
  actorObserver = std::make_unique<actor::ActorObserver>();
  // The factories copy this by value, and the copies share the same behaviour objects, so the
  // local may go once this method returns.
  const ArmyBehaviors shared;

  auto playerFactory = [=, this]() -> std::unique_ptr<actor::Agent> {
    auto ship = makePlayerShip<actor::PlayerAgent>(Effects::playerDamageEffect);
    if (isEndless()) {
      ship->extendable = false;
      ship->initialLifeStock = 5;
    }
    // Looks the record up at each death, so that after a restart the count goes to the new record;
    // the same holds for the kills below.
    ship->onDied = [this] {
      if (gameRecord != nullptr) ++gameRecord->killDeath().deaths;
    };
    // userInput is dereferenced here, so it must be set before a ship is made.
    ship->addBehavior(std::make_shared<behavior::ManualMove>(*userInput, Settings::highSpeed, Settings::lowSpeed, 48));
    ship->addBehavior(std::make_shared<behavior::ManualShot>(*userInput));
    ship->addBehavior(shared.setAnyAsTarget);
    ship->addPostBehavior(shared.playerRotation);
    ship->addPostBehavior(std::make_shared<behavior::ShowHitBox>(*this, *userInput));
    return ship;
  };
  auto playerBulletFactory = [=] { return makePlayerBullet(shared); };
  auto enemyFactory = [=] { return makeEnemyAgent(shared); };
  auto enemyBulletFactory = [=] { return makeEnemyBullet(shared); };

  _playerArmy = std::make_unique<ActorArmy>(this, actorObserver.get(), events, ArmySizes::PLAYER_AGENTS,
                                            ArmySizes::PLAYER_BULLETS, playerFactory, playerBulletFactory);
  _playerArmy->onKilledOpponentAgent = [this](actor::ActorSprite&, actor::Agent&) {
    if (gameRecord != nullptr) ++gameRecord->killDeath().kills;
  };
  _enemyArmy = std::make_unique<ActorArmy>(this, actorObserver.get(), events, ArmySizes::ENEMY_AGENTS,
                                           ArmySizes::ENEMY_BULLETS, enemyFactory, enemyBulletFactory);
  _enemyArmy->reduceCollisionDetectionFrequency = true;
  _enemyArmy->onAddBoss = [this] { gameRecordWrapper->isRecordingBossTime = true; };
  _enemyArmy->onDefeated = [this] {
    gameRecordWrapper->isRecordingBossTime = false;
    gameRecordWrapper->saveBestRecordIfAbsent();
  };
  // Wired here because each army needs the other to exist.
  _playerArmy->opponentArmy = _enemyArmy.get();
  _enemyArmy->opponentArmy = _playerArmy.get();
  add(actorObserver.get());
}

void PlayState::startLoadingBloc() {
  std::vector<std::string> files = {"assets/data/bloc_common.yaml", _stage->stageBlocFilePath};
  if (_stage->bossBlocFilePath) files.push_back(*_stage->bossBlocFilePath);
  if (Settings::forceResetBloc) bloc::parser::Parser::reset();
  bloc::parser::Parser::startLoadingYaml(files);
}

// Fails early with the stage, the pattern and the file in the message. Without this check
// patternOf would put the null pattern in place of a missing player or stage pattern, and play
// would start without an error.
void PlayState::checkStagePatterns(const Stage& stage, const PatternDictionary& dictionary) {
  auto require = [&](const std::string& name, const std::string& file) {
    auto it = dictionary.find(name);
    if (it == dictionary.end() || it->second == nullptr)
      throw std::runtime_error("Stage " + stage.name + ": no pattern \"" + name + "\" in " + file + ".");
  };
  if (!Settings::noPlayer) require("player", "assets/data/bloc_common.yaml");
  if (stage.endless) {
    int count = 0;
    for (const auto& [name, value] : Settings::endlessBlocPatternsCountMap)
      if (name == stage.name) count = value;
    // A count of 3 for stage S asks for S_1, S_2 and S_3; a stage not in the map, or with a count
    // of 0, still needs S_1.
    for (int k = 1; k <= std::max(count, 1); ++k)
      require(stage.name + "_" + std::to_string(k), stage.stageBlocFilePath);
    return;
  }
  require(stage.blocPatternName, stage.stageBlocFilePath);
  if (!stage.bossBlocFilePath) return;
  const std::string number = bossNumberOf(*stage.bossBlocFilePath);
  for (const BossSetup& setup : EventManager::bossSetups()) {
    // For number 4 this keeps the setups 4 and 4_2 but passes over 40, as an underscore has to
    // follow the number.
    if (setup.number != number && setup.number.rfind(number + "_", 0) != 0) continue;
    for (const BossStep& step : setup.script)
      if (!step.pattern.empty()) require(step.pattern, *stage.bossBlocFilePath);
  }
}

void PlayState::buildStagePatterns() {
  bloc::parser::Parser::parseLoadedBloc();
  checkStagePatterns(*_stage, bloc::parser::Parser::patternDictionary);
  eventManager->setBlocPatternDictionary(bloc::parser::Parser::patternDictionary);
}

// Patterns and world bounds come before restartStage, which looks up patterns and reads the
// bounds' height to place the player.
void PlayState::startStage() {
  buildStagePatterns();
  if (GxG::worldBounds != nullptr) {
    GxG::worldBounds->x = -FIELD_WIDTH / 2.0;
    GxG::worldBounds->y = -FIELD_HEIGHT / 2.0;
    GxG::worldBounds->width = FIELD_WIDTH;
    GxG::worldBounds->height = FIELD_HEIGHT;
  }
  setCameras();
  restartStage();
  // Play makes nothing of what the loading freed (the pattern files' documents, the decoding of
  // the images, the music's): it goes back to the system once this frame is out.
  hostkit::system::MemoryLedger::returnFreeMemoryAfterFrame();
}

// Centres the field on the screen, then shifts it 10 to the left on Size720x960 and 20 up on other
// sizes. For a field 600 wide on a Size720x960 screen 720 wide, x is 60 - 10 = 50.
std::pair<double, double> PlayState::playFieldCameraPosition(int width, int height) {
  if (Settings::demo) return {0, 0};
  const bool vertical = Settings::screenSize == ScreenSize::Size720x960;
  return {(width - FIELD_WIDTH) / 2 + (vertical ? -10 : 0), (height - FIELD_HEIGHT) / 2 + (vertical ? 0 : -20)};
}

void PlayState::setCameras() {
  const int w = GxG::width;
  const int h = GxG::height;
  auto [fieldX, fieldY] = playFieldCameraPosition(w, h);
  // The old cameras are set aside and freed once the engine's list holds the new ones, so that the
  // list does not point to freed cameras.
  std::vector<std::unique_ptr<gx::GxCamera>> previous = std::move(_cameras);
  auto make = [this](double x, double y, int width, int height, double scrollX, double scrollY) {
    _cameras.push_back(std::make_unique<ExCamera>(x, y, width, height));
    _cameras.back()->scroll->set(scrollX, scrollY);
    return _cameras.back().get();
  };
  gx::GxCamera* background = Settings::demo ? nullptr : make(0, 0, w, h, BACKGROUND_X, 0);
  gx::GxCamera* field = make(fieldX, fieldY, FIELD_WIDTH, FIELD_HEIGHT, -FIELD_WIDTH / 2.0, -FIELD_HEIGHT / 2.0);
  gx::GxCamera* front = make(0, 0, w, h, FRONT_X, 0);
  if (background != nullptr) {
    GxG::cameras->reset(background);
    GxG::cameras->add(field);
  } else {
    GxG::cameras->reset(field);
  }
  GxG::cameras->add(front);
  releaseCameras(previous);
  // 1 + 256 + 128 + 2048 = 2433, the full pools of both sides. The room is reserved on the field
  // camera; the other cameras get 0.
  constexpr int kActors =
      ArmySizes::PLAYER_AGENTS + ArmySizes::PLAYER_BULLETS + ArmySizes::ENEMY_AGENTS + ArmySizes::ENEMY_BULLETS;
  reserveDrawing(*field, kActors);
  for (gx::GxCamera* other : {background, front})
    if (other != nullptr) reserveDrawing(*other, 0);
}

void PlayState::restartStage() {
  resetActorSystem();
  Effects::killAllEffects();
  Utility::frameCount = 0;
  pauseForbidden = false;
  readyToEnd = false;
  // Back to NONE, or gameOver and clearStage would return at once in the new run.
  ending = Ending::NONE;
  cancelGameOverTimer();
  if (Settings::playMusic && GxG::sound != nullptr && GxG::sound->music != nullptr)
    GxG::sound->music->fadeTween.cancel();
  // The state and its wrapper must hold the same record: kills and deaths are counted through the
  // first, while saving goes through the second.
  gameRecord = value::make<GameRecord>();
  gameRecordWrapper->gameRecord = gameRecord;
  // A restart during a boss fight starts the boss time afresh.
  gameRecordWrapper->isRecordingBossTime = isEndless();
  if (resultDisplayer != nullptr) {
    resultDisplayer->kill();
    resultDisplayer = nullptr;
  }
  if (isEndless() && soundOrganizer != nullptr && !_stage->stageMusicNameArray.empty())
    soundOrganizer->playMusic(_stage->stageMusicNameArray.front());
  if (Utility::framerateCounter != nullptr) Utility::framerateCounter->reset();
}

void PlayState::resetActorSystem() {
  clearActorSystem();
  if (!Settings::noPlayer) {
    actor::Agent* player = _playerArmy->newAgent();
    const double height = GxG::worldBounds != nullptr ? GxG::worldBounds->height : FIELD_HEIGHT;
    // The bounds run from minus to plus half the height, so for a height of 800 the ship starts at
    // y = 240, with the lower edge at 400.
    player->position.setCartesian(0, height * 0.3);
    // Makes the ship start without a past movement: one reused after a restart would otherwise
    // seem to have jumped from its old place.
    player->previousPosition.set(player->position);
    player->adapter.setBlocPattern(patternOf("player"));
  }
  if (isEndless()) {
    // The generator is made once and kept over restarts. gameOver switches it off, so it has to be
    // made active again.
    if (randomEnemyGenerator != nullptr) {
      randomEnemyGenerator->reset();
      randomEnemyGenerator->set_active(true);
    } else {
      randomEnemyGenerator =
          add(std::make_unique<EnemyGenerator>(*_enemyArmy, bloc::parser::Parser::patternDictionary, _stage->name));
    }
    return;
  }
  // The stage's pattern is carried by an enemy bullet marked hidden and invincible. It takes a
  // place in the bullet pool and goes with the other bullets when the armies are cleared.
  actor::Bullet* director = _enemyArmy->newBullet();
  director->isHidden = true;
  director->isInvincible = true;
  director->adapter.setBlocPattern(patternOf(_stage->blocPatternName));
}

void PlayState::clearActorSystem() {
  actorObserver->clearAll();
  _playerArmy->killAll();
  // Zeroed after killAll, so that kills counted while clearing, if any, are wiped as well.
  _playerArmy->killsCount = 0;
  _enemyArmy->killAll();
  _enemyArmy->killsCount = 0;
}

void PlayState::update(double elapsed) {
  using gx::input::GxInputStatus;
  _resultsInput.update();
  if (!isFadingOut && readyToEnd && _resultsInput.justPressed(UserInput::Action::Decide)) gotoNextState();
  if (!pauseForbidden && userInput->is(UserInput::Action::Pause, GxInputStatus::JUST_PRESSED)) {
    auto pause = std::make_unique<PauseSubState>();
    pause->setParentState(this)->setUserInput(userInput)->setGameRecord(gameRecordWrapper);
    openSubState(std::move(pause));
  }
  // Counted before the members are updated, so the first update of a run sees frame 1.
  ++Utility::frameCount;
  if (Utility::checkAndUpdateFramerate) Utility::checkAndUpdateFramerate(changedFpsSprite);
  GameState::update(elapsed);
}

void PlayState::gameOver(double delay) {
  if (ending != Ending::NONE) return;
  _enemyArmy->stopBlocPatterns();
  if (randomEnemyGenerator != nullptr) randomEnemyGenerator->set_active(false);
  // An endless run ends as a clear, not as a failure. ending is left at NONE here, because
  // clearStage would otherwise return without showing the results.
  if (isEndless()) {
    _enemyArmy->breakAll();
    gameRecordWrapper->isRecordingBossTime = false;
    gameRecordWrapper->saveBestRecordIfAbsent();
    clearStage();
    return;
  }
  ending = Ending::GAME_OVER;
  cancelGameOverTimer();
  _gameOverTimer = hostkit::app::Timer::start(static_cast<int>(delay * 1000), [this] {
    _gameOverTimer = 0;
    openGameOverScreen();
  });
  // Keeps the pause screen from opening during the wait for the game-over screen.
  pauseForbidden = true;
}

// Not while the stage is being left: the screen would replace the pause screen whose veil carries
// the fade out, and the switch would never come.
void PlayState::openGameOverScreen() {
  if (isFadingOut) return;
  auto screen = std::make_unique<PauseSubState>();
  screen->setParentState(this)->setUserInput(userInput);
  screen->setGameOver()->setGameRecord(gameRecordWrapper);
  openSubState(std::move(screen));
}

void PlayState::cancelGameOverTimer() {
  // 0 means that no timer is waiting, so a repeated call cancels nothing.
  if (_gameOverTimer != 0) hostkit::app::Timer::cancel(_gameOverTimer);
  _gameOverTimer = 0;
}

void PlayState::clearStage() {
  if (ending != Ending::NONE) return;
  ending = Ending::CLEARED;
  resultDisplayer = add(std::make_unique<ResultDisplayer>(this, gameRecordWrapper, _stage));
  pauseForbidden = true;
}

void PlayState::setReadyToEnd() {
  readyToEnd = true;
  _resultsInput = FreshInput(userInput);
  _resultsInput.open();
}

void PlayState::saveBestRecord(GameRecordWrapper::Saved saved) { gameRecordWrapper->saveBestRecord(std::move(saved)); }

void PlayState::gotoNextState(bool decisionSound) {
  if (decisionSound && soundOrganizer != nullptr) soundOrganizer->playSound("decision_sound");
  fadeOutDuration = 3.0;
  std::unique_ptr<gx::GxState> next = nextStateAfter(*_stage);
  if (GxG::game != nullptr) GxG::game->switchTo(std::move(next));
}

std::unique_ptr<gx::GxState> PlayState::nextStateAfter(const Stage& stage) {
  // Tested first, so the last demo stage leads to the title even if it names a next stage. A stage
  // with no mark at all goes to the title too.
  if (stage.lastDemoStage) return std::make_unique<TitleState>();
  if (stage.nextStageName) {
    auto play = std::make_unique<PlayState>();
    play->setStage(*stage.nextStageName);
    return play;
  }
  if (stage.lastStage) return std::make_unique<EndCreditsState>();
  return std::make_unique<TitleState>();
}

// Null before the armies are made and while no ship is alive, so callers must check the result.
gx::GxObject* PlayState::getPlayer() {
  if (_playerArmy == nullptr) return nullptr;
  for (actor::Agent* agent : _playerArmy->agents.members)
    if (agent != nullptr && agent->get_exists() && agent->get_alive()) return agent;
  return nullptr;
}

void PlayState::destroy() {
  cancelGameOverTimer();
  GameState::destroy();
  // The effects' emitters and delays were members, destroyed above; the set
  // is freed now. A second destroy finds nothing left to free.
  Effects::releaseFor(this);
}

}  // namespace game
