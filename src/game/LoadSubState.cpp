/*
 * Loads a stage behind a ring of moving sprites. The first update that finds no music load running
 * calls beginLoading, which has the play state load, queues images and makes the ring; each later
 * update checks the phase and then steps the ring by hand. startGame begins a fade whose end
 * closes the screen, and the close callback left by beginLoading then starts the stage. The play
 * state must be set before that first update, as it is used directly from there on.
 */
#include "game/LoadSubState.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "actor/ActorArmy.h"
#include "actor/behavior/Behaviors.h"
#include "bloc/Utility.h"
#include "bloc/parser/Parser.h"
#include "game/EventManager.h"
#include "game/PackedFrames.h"
#include "game/PlayState.h"
#include "game/Settings.h"
#include "game/SoundOrganizer.h"
#include "game/Stages.h"
#include "game/TextSprite.h"
#include "game/UserInput.h"
#include "game/Utility.h"
#include "gx/GxCamera.h"
#include "gx/GxG.h"
#include "gx/GxSprite.h"
#include "gx/graphics/BitmapFrontEnd.h"
#include "gx/graphics/GxGraphic.h"
#include "gx/system/frontEnds/CameraFrontEnd.h"
#include "scene/gl/Renderer.h"
#include "scene/utils/Assets.h"

namespace game {

using gx::GxG;

LoadAnimationActor::LoadAnimationActor(int index) : index(index) {
  PackedFrames::load(*this, "assets/images/enemy_bullet.png", 46, 46);
  set_antialiasing(Settings::antialiasing);
  reset(0, 0);
  set_visible(true);
  set_active(true);
  // The sprites stand 30 degrees apart at radius 100: index 3 of 12 gives 2π * 3 / 12, a quarter
  // turn.
  position.setPolar(100, 2 * std::numbers::pi * index / LoadSubState::SPRITE_COUNT);
  // Both positions start equal, so the jump from the origin to the ring is not left as a
  // difference between them.
  previousPosition.set(position);
  bearingAngularVelocity() = 1.5 * bloc::Utility::TO_RADIANS;
}

void LoadAnimationActor::setStandByPhase() {
  phase = LoadingPhase::STAND_BY;
  bearingAngularVelocity() = 0;
  // The easing in update is chosen by this count, so it restarts for the new phase.
  properFrameCount = 0;
}

void LoadAnimationActor::setGameStartPhase() {
  phase = LoadingPhase::GAME_START;
  bearingAngularVelocity() = 6 * bloc::Utility::TO_RADIANS;
}

void LoadAnimationActor::update(double elapsed) {
  if (phase == LoadingPhase::STAND_BY) {
    double r = position.get_length();
    if (properFrameCount < 60) {
      // Covers a tenth of the remaining distance each step: from 100 towards 30 the radius goes to
      // 93, then 86.7.
      position.set_length(r + (targetRadius - r) * 0.1);
    } else {
      position.set_length(r + (targetRadius - r) * 0.05);
      // From count 60 the ring pulses: the target becomes 33 at 60, 30 at 90, 33 at 120 and so on.
      if (properFrameCount % 30 == 0) targetRadius = targetRadius == 30 ? 33 : 30;
    }
  } else if (phase == LoadingPhase::GAME_START) {
    // The rate grows before it is applied, so the ring speeds outwards by 0.7, 1.4, 2.1 and so on,
    // 4.2 in all after three steps.
    radiusChangeRate += 0.7;
    position.set_length(position.get_length() + radiusChangeRate);
  }
  actor::ActorSprite::update(elapsed);
}

LoadSubState* LoadSubState::setParentState(PlayState* state) {
  parentState = state;
  return this;
}

LoadSubState* LoadSubState::setUserInput(UserInput* input) {
  userInput = input;
  return this;
}

LoadSubState* LoadSubState::setInstruction(bool value) {
  instruction = value;
  return this;
}

void LoadSubState::create() {
  gx::GxSubState::create();
  // The flag is read here, so setInstruction has to be called before create for the pages to
  // appear.
  if (!instruction) return;
  const std::pair<const char*, double> pages[] = {{"instruction_1", 240}, {"instruction_2", 280}};
  for (const auto& [name, y] : pages) {
    auto page = std::make_unique<TextSprite>(name, false);
    page->centered()->activate();
    page->setPosition(0, y);
    add(std::move(page));
  }
}

void LoadSubState::beginLoading() {
  // The cache is emptied ahead of the loads below, so whatever they put into it stays.
  scene::utils::Assets::cache().clear();
  parentState->soundOrganizer = std::make_unique<SoundOrganizer>(false);
  parentState->soundOrganizer->loadSounds("common_sounds");
  parentState->loadStage();
  // Has to follow loadStage, because it reads the play state's stage and walks the graphics that
  // exist by now.
  prepareStageImages();
  // Captures the play state and not this screen, so the callback does not depend on the screen
  // that is closing.
  closeCallback = [parent = parentState] {
    parent->startStage();
    if (GxG::cameras != nullptr && !GxG::cameras->list.empty())
      GxG::cameras->list.back()->fade(0xFFFFFFFF, 2.0, true, nullptr, false);
    // What the loading screen's frames did not make ready yet is uploaded now, before play's
    // first frame.
    scene::gl::Renderer::finishPreparations();
  };
  GxG::camera->bgColor = 0xFFFFFFFF;
  // Puts the world origin, which the ring circles, in the middle of the view: a width of 720 gives
  // a scroll of -360.
  GxG::camera->scroll->set(-GxG::width / 2.0, -GxG::height / 2.0);
  auto group = std::make_unique<gx::group::GxTypedGroup<LoadAnimationActor>>(SPRITE_COUNT);
  auto byMoveDirection = std::make_shared<actor::behavior::RotateByMoveDirection>();
  for (int i = 0; i < SPRITE_COUNT; ++i) {
    auto sprite = std::make_unique<LoadAnimationActor>(i);
    sprite->addPostBehavior(byMoveDirection);
    group->add(std::move(sprite));
  }
  loadAnimationActors = add(std::move(group));
  waiting = false;
}

void LoadSubState::startGame() {
  // Leaving STAND_BY first means that update stops reading the decision input, so the fade and the
  // sounds start once.
  phase = LoadingPhase::GAME_START;
  for (LoadAnimationActor* sprite : loadAnimationActors->members)
    if (sprite != nullptr) sprite->setGameStartPhase();
  // The callback holds this screen, which therefore has to live until the fade ends.
  GxG::cameras->list.back()->fade(
      0xFFFFFFFF, 3.0, false, [this] { close(); }, true);
  parentState->soundOrganizer->fadeOutSound("loading_sound", 1.5);
  parentState->soundOrganizer->playSound("game_start_sound");
}

void LoadSubState::update(double elapsed) {
  if (waiting) {
    // Nothing else runs while an earlier music load lasts: no frame is counted and no hot key is
    // read.
    if (Utility::loadingMusic) return;
    beginLoading();
  }
  if (GxG::camera != nullptr) GxG::camera->update(elapsed);
  switch (phase) {
    case LoadingPhase::LOADING:
      // The count goes up after this test, so the first loading step sees 0 and the 32nd is the
      // earliest that can pass, however quickly the loaders finish.
      if (properFrameCount >= MINIMUM_FRAMES && !bloc::parser::Parser::isLoading && !Utility::loadingMusic) {
        // The trees are built while the loading screen is up, not in the first frame of play.
        parentState->buildStagePatterns();
        phase = LoadingPhase::STAND_BY;
        for (LoadAnimationActor* sprite : loadAnimationActors->members)
          if (sprite != nullptr) sprite->setStandByPhase();
        parentState->soundOrganizer->playSound("load_complete_sound");
        // The phase has already left LOADING, so a music load started here cannot hold the player
        // back: stand-by does not look at it.
        parentState->startLoadingBossMusic();
      }
      break;
    case LoadingPhase::STAND_BY: {
      // PRESSED also covers an input that is still held, so a player who keeps it down goes on at
      // the first stand-by step.
      if (UserInput::is(userInput, UserInput::Action::Decide, gx::input::GxInputStatus::PRESSED)) startGame();
      break;
    }
    case LoadingPhase::GAME_START: break;
  }
  ++properFrameCount;
  for (LoadAnimationActor* sprite : loadAnimationActors->members)
    if (sprite != nullptr) stepActor(*sprite);
  GameState::handleGlobalKeys(*parentState);
  gx::GxSubState::update(elapsed);
}

void LoadSubState::stepActor(actor::ActorSprite& actor) { actor::ActorArmy::runStep(actor); }

void LoadSubState::prepareStageImages() {
  using scene::gl::Renderer;
  // Images that play makes graphics of only when they show (a boss when its event comes, the
  // texts of the pause screen): held by hidden sprites of the play state, so that their graphics,
  // made now, last as long as the stage.
  std::vector<std::string> shownLater;
  const Stage* stage = parentState->_stage.get();
  if (stage != nullptr && stage->bossBlocFilePath) {
    // The bosses of the stage's boss pattern file ("bloc_boss_4.yaml" for "4" and "4_true").
    const std::string& path = *stage->bossBlocFilePath;
    for (const BossSetup& setup : EventManager::bossSetups()) {
      // Cuts the number at the underscore: "4_true" gives "4"; without one, find returns npos and
      // substr keeps the whole number.
      const std::string file = "bloc_boss_" + setup.number.substr(0, setup.number.find('_')) + ".yaml";
      // Compares the end of the path, after a size test that keeps the subtraction from wrapping.
      // The file name's prefix is part of the match, so a path ending in "bloc_boss_14.yaml" does
      // not match number 4.
      if (path.size() >= file.size() && path.compare(path.size() - file.size(), file.size(), file) == 0)
        shownLater.push_back(setup.image);
    }
  }
  for (const char* text : {"resume", "restart", "exit", "kills", "time", "colon", "percent", "0", "1", "2", "3", "4",
                           "5", "6", "7", "8", "9"})
    shownLater.push_back(TextSprite::imagePath(text, Settings::languageCode));
  auto held = std::make_unique<gx::group::GxTypedGroup<gx::GxSprite>>();
  for (const std::string& image : shownLater) {
    if (!scene::utils::Assets::exists(image)) continue;
    auto sprite = std::make_unique<gx::GxSprite>();
    sprite->loadGraphic(image);
    sprite->set_visible(false);
    sprite->set_active(false);
    held->add(std::move(sprite));
  }
  held->set_visible(false);
  held->set_active(false);
  parentState->add(std::move(held));
  // Every graphic there is now, or its texture page.
  for (const auto& [key, graphic] : gx::graphics::BitmapFrontEnd::current().entries()) {
    if (graphic == nullptr || graphic->isDestroyed()) continue;
    // A graphic placed on a texture page is drawn from that page, so the page's bitmap is what has
    // to be ready.
    gx::graphics::GxGraphic* shown = graphic->get_page() != nullptr ? graphic->get_page() : graphic;
    Renderer::prepare(shown->get_bitmap());
  }
}

}  // namespace game
