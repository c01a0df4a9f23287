#pragma once
// The play state's sub-states share a base that knows the play state and the
// input it reads. The loading screen is the first of them: it waits for an
// earlier music load to end, starts the stage's loading, shows twelve bullet
// sprites circling the centre (and, for the first stage, two instruction
// pages), waits at least 31 frames and for both loaders, then for the
// decision input; it then fades to white and, closing, starts the stage.
// The play state is frozen beneath it: its low frame-rate notice keeps the
// alpha it had when the loading screen opened.

#include <cstdint>
#include <memory>

#include "actor/ActorSprite.h"
#include "gx/GxSubState.h"
#include "gx/group/GxTypedGroup.h"

namespace game {

class PlayState;
class UserInput;

class PlaySubState : public gx::GxSubState {
 public:
  explicit PlaySubState(uint32_t bgColor = 0) : gx::GxSubState(bgColor) {}

  PlayState* parentState = nullptr;
  UserInput* userInput = nullptr;
};

enum class LoadingPhase { LOADING, STAND_BY, GAME_START };

// One of the circling sprites: an actor of no army, stepped by the loading
// screen, circling the world origin.
class LoadAnimationActor : public actor::ActorSprite {
 public:
  explicit LoadAnimationActor(int index);

  LoadingPhase phase = LoadingPhase::LOADING;
  int index;
  int targetRadius = 30;
  double radiusChangeRate = 0;

  // The radius's easing for the phase, then the actor's update.
  void update(double elapsed) override;
  void setStandByPhase();
  void setGameStartPhase();
};

class LoadSubState : public PlaySubState {
 public:
  static constexpr int MINIMUM_FRAMES = 31;
  static constexpr int SPRITE_COUNT = 12;

  explicit LoadSubState(uint32_t bgColor = 0) : PlaySubState(bgColor) {}

  gx::group::GxTypedGroup<LoadAnimationActor>* loadAnimationActors = nullptr;
  LoadingPhase phase = LoadingPhase::LOADING;
  int properFrameCount = 0;
  // The loading has not begun yet.
  bool waiting = true;
  bool instruction = false;

  void create() override;
  void update(double elapsed) override;
  void beginLoading();
  LoadSubState* setParentState(PlayState* state);
  LoadSubState* setUserInput(UserInput* input);
  LoadSubState* setInstruction(bool value);
  // The armies' step of an actor, for inactive ones too.
  void stepActor(actor::ActorSprite& actor);

  // Asks the renderer to make ready every image the stage can show (see scene::gl::Renderer::prepare):
  // the pictures of the images made so far (the play state's, its armies', its effects'), the
  // stage's bosses and the texts of play. The loading screen's frames make them ready, in every
  // phase; what is left when it closes is uploaded then, so that no frame of play decodes or
  // uploads an image.
  void prepareStageImages();

 private:
  void startGame();
};

}  // namespace game
