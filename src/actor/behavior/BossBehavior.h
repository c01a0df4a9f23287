#pragma once
// A boss fight as a queue of actions: spell phases (a pattern and a health
// to shoot down), timed intervals between them (invulnerable, clearing the
// screen, maybe giving the player lives), a notice before the last phase and a
// final dying action. When the queue runs out the boss is destroyed and the
// stage ends.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "actor/behavior/Behavior.h"
#include "bloc/element/Element.h"

namespace gx::util {
class GxTimer;
}

namespace actor {
class PlayerAgent;
}

namespace actor::behavior {

namespace boss_behavior {

class BossAction {
 public:
  virtual ~BossAction() = default;
  // Once, when the action becomes current.
  virtual void apply(ActorSprite&) {}
  // Every step while it is current.
  virtual void update() {}
  bool isCompleted = false;
};

}  // namespace boss_behavior

using BossAction = boss_behavior::BossAction;

// Completes in the duration-th step after it was applied.
class TimeLimitedBossAction : public BossAction {
 public:
  explicit TimeLimitedBossAction(int32_t duration) : duration(duration) {}
  void update() override;
  int32_t duration;
};

// A second (60 steps) of warning before the last phase: effects and a flash;
// the running pattern goes on.
class LastSpellNoticeBossAction final : public TimeLimitedBossAction {
 public:
  LastSpellNoticeBossAction() : TimeLimitedBossAction(60) {}
  void apply(ActorSprite& boss) override;
  void update() override;
  ActorSprite* boss = nullptr;
};

// A pause between phases: the boss cannot be shot down, its side's bullets
// and agents break, and the player may get lives 30 steps in. `defeated`:
// the boss counts as beaten when the pause starts (its army reports it).
class IntervalBossAction : public TimeLimitedBossAction {
 public:
  IntervalBossAction(int32_t duration, bloc::PatternPtr pattern, int32_t extendValue, bool defeated = false);
  void apply(ActorSprite& boss) override;
  void update() override;

  bloc::PatternPtr pattern;
  int32_t playerExtendRemainingDuration;
  PlayerAgent* player = nullptr;
  int32_t extendValue;
  bool defeated;
};

// The end: the boss stops attacking for 60 steps. `zenza` (Japanese for an
// opening act) marks a boss whose end is not the end of the stage: a greater
// boss comes on after it, so its end stops the music and gives the player 2
// lives for what follows. Both flags are given by BossBehavior::addDyingAction,
// which holds their defaults.
class DyingBossAction final : public IntervalBossAction {
 public:
  DyingBossAction(bool defeated, bool zenza);
  void apply(ActorSprite& boss) override;
  bool zenza;
};

// A spell phase: the boss runs the pattern until its health is shot down.
class BulletHellBossAction final : public BossAction {
 public:
  BulletHellBossAction(bloc::PatternPtr pattern, double health);
  void apply(ActorSprite& boss) override;

  bloc::PatternPtr pattern;
  double health;

  // The game's "weak boss" setting, read when a phase is built: phases then
  // get 1% of their health. Unset means off.
  static inline const bool* weakBossSetting = nullptr;
};

class BossBehavior final : public Behavior {
 public:
  BossBehavior();
  ~BossBehavior() override;

  void run(ActorSprite& boss) override;
  // Makes the next action current, or ends the fight when none is left.
  void nextAction(ActorSprite& boss);
  BossBehavior& addBossAction(std::unique_ptr<BossAction> action);
  BossBehavior& addPattern(bloc::PatternPtr pattern, double health);
  // A null pattern is the null pattern.
  BossBehavior& addInterval(int32_t duration, bloc::PatternPtr pattern, int32_t extendValue, bool defeated = false);
  BossBehavior& addNotice();
  // The fight's end; without arguments a beaten boss (the usual end of a
  // stage) that is no opening act.
  BossBehavior& addDyingAction(bool defeated = true, bool zenza = false);

  // What the end of the fight does instead of the clear-stage notice.
  std::function<void(ActorSprite&)> onComplete;
  std::deque<std::unique_ptr<BossAction>> actionQueue;
  std::unique_ptr<BossAction> currentAction;

  // The end of the fight comes this long after the boss is destroyed, with
  // the final flash.
  static constexpr double COMPLETION_SECONDS = 0.5;

 private:
  void complete(ActorSprite& boss, bool useOnComplete);
  std::unique_ptr<gx::util::GxTimer> _completionTimer;
};

}  // namespace actor::behavior
