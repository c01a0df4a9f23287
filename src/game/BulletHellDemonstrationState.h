#pragma once
// The base of the screens that play bullet patterns live behind their own
// content (the title and the end credits): the background picture of the
// screen size, one enemy ship above the centre that runs a pattern, its
// bullets that fly, fade out and disappear, the screen's music, and a short
// wait before anything starts.
//
// The wait holds the screen back until music or patterns still loading for an
// earlier screen are done; then the platform's asset cache is emptied and
// startState runs. The base never gives the ship a pattern: a screen does that
// itself once onLoadedBloc has told it that the patterns can be looked up.
//
// World positions are the pattern language's: (0, 0) is the middle of the
// screen (the camera is centred on it), y grows downwards.

#include <memory>
#include <string>

#include "game/GameState.h"
#include "gx/GxSubState.h"

namespace actor {
class ActorArmy;
class ActorObserver;
class Agent;
}  // namespace actor

namespace gx {
class GxSprite;
}

namespace game {

class EventManager;
class SoundOrganizer;

class BulletHellDemonstrationState : public GameState {
 public:
  static inline const std::string AGENT_IMAGE = "assets/images/enemy.png";
  static inline const std::string BULLET_IMAGE = "assets/images/enemy_bullet.png";
  static constexpr int AGENT_FRAME_SIZE = 72;
  static constexpr int BULLET_FRAME_SIZE = 46;
  static constexpr int BULLET_COUNT = 1024;
  // A bullet keeps full alpha for this many of its frames, then fades.
  static constexpr int BULLET_FADE_DELAY = 80;
  static constexpr double BULLET_FADE_CHANGE = 0.125;

  explicit BulletHellDemonstrationState(int maxSize = 0);
  ~BulletHellDemonstrationState() override;

  // Background, actors, low frame-rate notice, then the wait.
  void create() override;
  // Nothing while waiting; then the music once its loading is over, and the
  // base state's update.
  void update(double elapsed) override;
  void destroy() override;

  void initializeActorSystem();
  // Runs once, when the wait is over: pattern, sound and music loading, the
  // ship, the fade in. A screen calls it first from its own.
  virtual void startState();
  // The patterns have been parsed. May run inside startState, before `agent`
  // is set: a screen only records it here.
  virtual void onLoadedBloc() {}
  // The ship's pattern runtime fully reset, then the named pattern from its
  // start; a name the loaded patterns lack leaves the ship idle.
  static void startPattern(actor::Agent* ship, const std::string& patternName);
  // The background picture for the settings' screen size.
  static std::string backgroundImage();
  void startPattern(const std::string& patternName) { startPattern(agent, patternName); }

  // Set by each screen before startState.
  std::string musicName;
  double agentPositionY = 0;
  bool waiting = true;
  std::unique_ptr<SoundOrganizer> soundOrganizer;
  actor::ActorArmy* actorArmy = nullptr;
  actor::Agent* agent = nullptr;
  bool musicStarted = false;
  gx::GxSprite* background = nullptr;

 private:
  std::unique_ptr<actor::ActorObserver> _observer;
  std::unique_ptr<EventManager> _eventManager;
  std::unique_ptr<actor::ActorArmy> _army;
  // Lets a pattern load's completion know whether this screen still exists.
  std::shared_ptr<BulletHellDemonstrationState*> _self;
};

namespace demonstration_detail {

// Waits, without a time limit, until no music and no patterns are loading,
// then empties the asset cache, starts the parent and closes.
class ClearCacheSubState : public gx::GxSubState {
 public:
  explicit ClearCacheSubState(uint32_t bgColor = 0) : gx::GxSubState(bgColor) {}
  ClearCacheSubState* setParentState(BulletHellDemonstrationState* state) {
    parentState = state;
    return this;
  }
  void update(double elapsed) override;

  BulletHellDemonstrationState* parentState = nullptr;
};

}  // namespace demonstration_detail

}  // namespace game
