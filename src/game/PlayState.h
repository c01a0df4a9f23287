#pragma once
// The screen on which one stage is played, from its loading screen until the
// game moves on: the stage's sounds and patterns loaded behind the loading
// screen, the two armies with their pooled actors, the player and the stage
// director (or the endless generator), the three play cameras, the pause
// screen, game over, the results with the best record, and the way on to the
// title, the next stage or the end credits.
//
// Made in two calls, `PlayState()` then `setStage(name)`. While a sub-state is
// open (loading, pause, game over, the overwrite question) the play state is
// frozen and drawn beneath it.
//
// Game over and clearing the stage exclude each other: whichever comes first
// ends the run until the stage restarts. The game-over delay runs on a
// platform timer that belongs to the state and ends with it.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "actor/Effect.h"
#include "bloc/element/Element.h"
#include "game/GameRecord.h"
#include "game/GameState.h"
#include "game/Menu.h"
#include "hostkit/app/MainThread.h"

namespace actor {
class ActorArmy;
class ActorObserver;
class PlayerAgent;
}  // namespace actor

namespace gx {
class GxCamera;
}

namespace game {

class EnemyGenerator;
class EventManager;
class ResultDisplayer;
class SoundOrganizer;
class TextSprite;
class UserInput;
struct Stage;

// Takes the cameras out of the engine's list, destroyed, and frees them.
void releaseCameras(std::vector<std::unique_ptr<gx::GxCamera>>& cameras);

using PatternDictionary = std::unordered_map<std::string, std::shared_ptr<bloc::NamedPattern>>;

class PlayState : public GameState, public actor::IPlayState {
 public:
  // How a run ended, until the next restart.
  enum class Ending { NONE, GAME_OVER, CLEARED };

  PlayState();
  ~PlayState() override;

  // Owned by the play state; made by the loading screen.
  std::unique_ptr<SoundOrganizer> soundOrganizer;
  std::shared_ptr<const Stage> _stage;

 private:
  // Read through playerArmy(); declared here, so that it is destroyed after
  // the enemy army, the observer and the event manager.
  std::unique_ptr<actor::ActorArmy> _playerArmy;

 public:
  std::unique_ptr<actor::ActorArmy> _enemyArmy;
  std::unique_ptr<actor::ActorObserver> actorObserver;
  std::unique_ptr<EventManager> eventManager;
  bool pauseForbidden = false;
  // The results are shown; the decision input leaves the stage (a key or
  // button held from before, answering nothing: see FreshInput).
  bool readyToEnd = false;
  Ending ending = Ending::NONE;
  value::Ref<GameRecord> gameRecord;
  GameRecordWrapper* gameRecordWrapper = nullptr;
  ResultDisplayer* resultDisplayer = nullptr;
  // Endless mode only.
  EnemyGenerator* randomEnemyGenerator = nullptr;
  TextSprite* changedFpsSprite = nullptr;

  // World positions of the background layer and of the front camera's view,
  // far from the play field.
  static constexpr double BACKGROUND_X = 3000;
  static constexpr double FRONT_X = 6000;
  static constexpr int FIELD_WIDTH = 640;
  static constexpr int FIELD_HEIGHT = 930;

  void create() override;
  void update(double elapsed) override;
  void destroy() override;
  gx::GxObject* getPlayer() override;

  // Throws when the stage table has no such stage.
  PlayState* setStage(const std::string& name);
  bool isEndless() const;

  void loadStage();
  void startLoadingBossMusic();
  // Builds the pattern trees of the files loadStage loaded and checks that the stage's patterns
  // are among them (throws when one is missing). The loading screen calls it once the files are
  // in, so that the first frame of play builds none; startStage calls it too, for what is left.
  void buildStagePatterns();
  void startStage();
  void restartStage();

  // actor::IPlayState
  void gameOver(double delay) override;
  void clearStage() override;
  actor::ActorArmy* playerArmy() override { return _playerArmy.get(); }

  // What is down now is held back from the results' decision.
  void setReadyToEnd();
  // Stores this run's record as the stage's best without waiting for the
  // disk; `saved` gets the outcome at the start of a later frame (see
  // GameRecordWrapper::saveBestRecord).
  void saveBestRecord(GameRecordWrapper::Saved saved);
  // `decisionSound`: plays the decision sound (a caller that played it as the
  // player decided passes false).
  void gotoNextState(bool decisionSound = true);

  void setCameras();
  void addBackground();
  void startLoadingBloc();
  void resetActorSystem();
  void clearActorSystem();
  void initializeActorSystem(EventManager* events);

  // The play field camera's top-left corner for the current screen size and
  // mode, in a game of width x height.
  static std::pair<double, double> playFieldCameraPosition(int width, int height);
  // Checks that the loaded patterns hold everything a scripted stage runs:
  // the player, the director, each boss of the stage's boss file. Throws a
  // message naming the stage, the pattern and the file.
  static void checkStagePatterns(const Stage& stage, const PatternDictionary& dictionary);

  // The screen that follows the stage: the title after the last stage of the
  // demonstration version and after endless mode, the next stage, or the end
  // credits after the last stage.
  static std::unique_ptr<gx::GxState> nextStateAfter(const Stage& stage);

 private:
  void openGameOverScreen();
  void cancelGameOverTimer();

  std::unique_ptr<UserInput> _loadingInput;
  // The play cameras; the engine's camera list only refers to them.
  std::vector<std::unique_ptr<gx::GxCamera>> _cameras;
  hostkit::app::Timer::Id _gameOverTimer = 0;
  // The presses the results' decision takes.
  FreshInput _resultsInput;
};

}  // namespace game
