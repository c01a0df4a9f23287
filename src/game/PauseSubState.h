#pragma once
// The pause screen, which also serves as the game-over screen: it freezes
// play, pauses every sound, veils the screen in translucent white through a
// camera of its own and offers resume (not after a game over), restart and
// exit. In an endless stage it also shows the run's kills and time.
//
// Restarting fades the pause camera to white and, half a second later,
// restarts the stage; that wait is a platform timer that belongs to the
// screen and ends with it.

#include <memory>
#include <vector>

#include "game/LoadSubState.h"
#include "hostkit/app/MainThread.h"

namespace gx {
class GxCamera;
}

namespace game {

class GameRecordWrapper;
class Menu;

class PauseSubState : public PlaySubState {
 public:
  PauseSubState() = default;
  ~PauseSubState() override;

  GameRecordWrapper* gameRecordWrapper = nullptr;
  bool gameOverIndicator = false;
  Menu* menu = nullptr;
  // The veil camera, last of the engine's list while the screen is open.
  gx::GxCamera* pauseCamera = nullptr;

  // Throws when the parent or the input is missing.
  void create() override;
  PauseSubState* setGameOver();
  void update(double elapsed) override;
  void destroy() override;
  void resume();
  void restart();
  void exit();
  // Throws when the record is missing.
  void addGameRecordSprites();
  PauseSubState* setParentState(PlayState* state);
  PauseSubState* setUserInput(UserInput* input);
  PauseSubState* setGameRecord(GameRecordWrapper* wrapper);

  static constexpr double CAMERA_Y = 3000;
  static constexpr uint32_t VEIL_COLOR = 0xE0FFFFFF;
  static constexpr int RESTART_DELAY_MS = 500;

 private:
  void playSound(const char* id);
  void stopSounds();
  void cancelRestartTimer();

  std::vector<std::unique_ptr<gx::GxCamera>> _ownedCamera;
  hostkit::app::Timer::Id _restartTimer = 0;
};

}  // namespace game
