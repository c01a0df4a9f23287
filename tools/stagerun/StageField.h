#pragma once
// A stage played without a window: the play state's two armies with their
// pools, hit boxes, health and behaviours, the actor observer and the event
// manager, the game's pattern files, and one play frame at a time. It counts
// what a player would face: the frame the boss comes in, the live enemy
// bullets, the fastest bullet, where new bullets appear, and how each action
// of a boss ends.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "actor/ActorArmy.h"
#include "actor/ActorObserver.h"
#include "actor/Effect.h"
#include "bloc/Vector.h"
#include "gx/GxState.h"

namespace game {
class EnemyGenerator;
class EventManager;
}  // namespace game

namespace stagerun {

// One action of a boss's script as it was played.
struct BossActionRun {
  std::string kind;     // "phase", "interval", "notice", "dying"
  std::string pattern;  // what the boss ran; empty for none
  int startFrame = 0;
  int frames = 0;
  std::string endedBy;  // "health", "time", or "" while it runs
  int peakBullets = 0;
  std::int64_t bulletsFired = 0;
};

struct Report {
  // The frame in which the stage director brought in the boss; -1 before.
  int bossFrame = -1;
  int peakBullets = 0;
  int peakBulletsFrame = 0;
  int peakAgents = 0;
  // Live enemy bullets summed over the frames before the boss came (or all
  // frames when none came), for their mean.
  std::int64_t bulletFramesBeforeBoss = 0;
  int framesBeforeBoss = 0;
  // Pixels per frame.
  double fastestBullet = 0;
  // Distance from the player's start position to the closest place a new
  // bullet appeared, and where that was.
  double closestNewBullet = std::numeric_limits<double>::infinity();
  double closestNewBulletX = 0, closestNewBulletY = 0;
  int closestNewBulletFrame = 0;
  std::int64_t bulletsFired = 0;
  std::vector<BossActionRun> bossActions;
  // Endless mode: the peak and the mean of live enemy bullets while the
  // generator allowed 3, 4, 5, ... ships at once (index 0 for 3).
  std::vector<int> peakBulletsByLevel;
  std::vector<double> meanBulletsByLevel;
  // The frame in which the boss was destroyed; -1 while it lives.
  int bossDestroyedFrame = -1;
  bool stageCleared = false;
  // Every event raised, "frame name args", when the field keeps them.
  std::vector<std::string> events;
};

class StageField final : public gx::GxState, public actor::IPlayState {
 public:
  // The player's ship starts here, and a ship standing there is the target
  // of every enemy when `withTarget` is set.
  static constexpr double PLAYER_X = 0, PLAYER_Y = 279;

  // `dataDirectory` holds the pattern files; `weakBoss` gives every boss
  // phase a hundredth of its health. Sets up the pattern runtime's
  // class-wide state, and the engine's too unless a game has done so (the
  // field is then that game's state, drawn through its camera). One field at
  // a time.
  StageField(std::string dataDirectory, bool weakBoss = false, bool engineStarted = false);
  ~StageField() override;

  // Reads and builds the pattern files ("bloc_common", "bloc_stage_1", ...),
  // in order. Throws with the file name when one cannot be read.
  void loadPatterns(const std::vector<std::string>& fileNames);
  bool hasPattern(const std::string& name) const;

  // A ship standing at the player's start that nothing hits: the enemies aim
  // at it. Without it they aim at the field's centre, as with no player.
  void placeTarget();
  // The stage director: a hidden, invincible enemy bullet that runs `pattern`.
  void startDirector(const std::string& pattern);
  // A boss brought in at once, as the "boss" event does.
  void startBoss(const std::string& number);
  // An enemy ship at (x, y), at rest, running `pattern`.
  void spawnEnemy(const std::string& pattern, double x, double y);
  // The endless enemy generator of `stageName`, with the pattern counts of
  // the data folder's settings file; its random sources start from `seed`.
  void startEndless(const std::string& stageName, int seed);
  game::EnemyGenerator* generator() { return _generator.get(); }

  // One play frame: the player's side, the enemies' side, deaths and births.
  void frame() { update(1.0 / 60); }
  void update(double elapsed) override;
  // The play field's view: the camera looks at the field's top-left corner.
  void create() override;
  int frameCount() const { return _frame; }

  // Damage dealt to a boss in every frame of its phases, as the player's
  // shots would.
  double bossDamagePerFrame = 0;
  // Called after every frame.
  std::function<void(StageField&)> onFrame;
  // Keep every event in report.events (a long endless run raises millions).
  bool keepEvents = false;

  Report report;
  actor::ActorArmy& enemies() { return *_enemy; }
  actor::ActorArmy& players() { return *_player; }
  int liveEnemyBullets();
  int liveEnemyAgents();
  // The living boss, or null.
  actor::BossSprite* boss();

  // IPlayState
  void gameOver(double) override {}
  void clearStage() override { report.stageCleared = true; }
  actor::ActorArmy* playerArmy() override { return _player.get(); }

 private:
  // The play field, centred on (0, 0), for overlap tests and leaving play.
  static void setWorldBounds();
  void measure();
  void followBoss();

  std::string _dataDirectory;
  bool _weakBoss;
  int _frame = 0;
  bloc::Vector _bossHome;
  actor::ActorObserver _observer;
  std::unique_ptr<game::EventManager> _events;
  std::unique_ptr<actor::ActorArmy> _player;
  std::unique_ptr<actor::ActorArmy> _enemy;
  std::unique_ptr<game::EnemyGenerator> _generator;
  // Live bullets summed over the frames of each level, and those frames.
  std::vector<std::pair<std::int64_t, int>> _levelBullets;
  const void* _bossAction = nullptr;
  actor::BossSprite* _boss = nullptr;
};

}  // namespace stagerun
