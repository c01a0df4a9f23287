/*
 * Drives a boss fight one step at a time: each run updates the current action, then moves on if
 * that action has completed or the boss's health is gone. Actions do not advance the queue
 * themselves; they set isCompleted or wait for the health to run out. Intervals and spell phases
 * set the boss's health and pattern when applied, while a notice leaves both alone. Once the queue
 * is empty the boss's death is enqueued, and the end is reported through onComplete or the army's
 * clear-stage notice.
 */
#include "actor/behavior/BossBehavior.h"

#include <algorithm>

#include "actor/ActorArmy.h"
#include "actor/ActorObserver.h"
#include "actor/Effect.h"
#include "actor/PlayerAgent.h"
#include "bloc/Utility.h"
#include "gx/GxCamera.h"
#include "gx/GxG.h"
#include "gx/system/frontEnds/CameraFrontEnd.h"
#include "gx/util/GxTimer.h"

namespace actor::behavior {

namespace {

constexpr uint32_t WHITE = 0xFFFFFFFF;
constexpr double FLASH_SECONDS = 0.5;
// Health no hit wears down during an interval.
constexpr double INTERVAL_HEALTH = 999999999;
constexpr int32_t EXTEND_DELAY = 30;
constexpr int32_t DYING_FRAMES = 60;
constexpr int32_t ZENZA_LIVES = 2;

gx::GxCamera* topCamera() {
  auto* cameras = gx::GxG::cameras;
  return cameras != nullptr && !cameras->list.empty() ? cameras->list.back() : nullptr;
}

void shake(double intensity, double seconds) {
  if (gx::GxG::cameras != nullptr) gx::GxG::cameras->shake(intensity, seconds);
}

}  // namespace

void TimeLimitedBossAction::update() {
  if (--duration <= 0) isCompleted = true;
}

// Health is not refilled here, so a notice queued straight after a shot-down phase would end on
// the next run; put an interval between them.
void LastSpellNoticeBossAction::apply(ActorSprite& boss) {
  Effects::bossPreAppearanceEffect->emit(boss.position);
  this->boss = &boss;
}

void LastSpellNoticeBossAction::update() {
  TimeLimitedBossAction::update();
  if (!isCompleted) return;
  Effects::bossPostAppearanceEffect->emit(boss->position);
  if (gx::GxCamera* camera = topCamera()) camera->flash(WHITE, FLASH_SECONDS, nullptr, true);
}

// With a duration of 90 the lives come when 60 steps remain, in the 30th step. With 20 the lower
// bound of 1 applies, so they come in the 19th, just before the interval ends.
IntervalBossAction::IntervalBossAction(int32_t duration, bloc::PatternPtr pattern, int32_t extendValue, bool defeated)
    : TimeLimitedBossAction(duration),
      pattern(pattern ? std::move(pattern) : bloc::Utility::NULL_PATTERN),
      playerExtendRemainingDuration(std::max(duration - EXTEND_DELAY, 1)),
      extendValue(extendValue),
      defeated(defeated) {}

void IntervalBossAction::apply(ActorSprite& boss) {
  // Health left at or below zero would make the next run end the interval after one step.
  boss.setMaxHealth(INTERVAL_HEALTH);
  boss.heal();
  boss.adapter.reset();
  boss.adapter.setBlocPattern(pattern);
  Effects::bossDamageEffect->emit(boss.position);
  ActorArmy* army = boss.army;
  if (army != nullptr) army->breakAll();
  shake(0.01, 1);
  player = nullptr;
  if (army == nullptr) return;
  // Looked up once, as the interval starts: if the first living opponent is not a PlayerAgent, or
  // there is none, no lives are given.
  if (army->opponentArmy != nullptr) player = dynamic_cast<PlayerAgent*>(army->opponentArmy->agents.getFirstAlive());
  if (defeated && army->onDefeated) army->onDefeated();
}

void IntervalBossAction::update() {
  TimeLimitedBossAction::update();
  if (extendValue > 0 && duration == playerExtendRemainingDuration && player != nullptr) player->extend(extendValue);
}

DyingBossAction::DyingBossAction(bool defeated, bool zenza)
    : IntervalBossAction(DYING_FRAMES, bloc::Utility::NULL_PATTERN, zenza ? ZENZA_LIVES : 0, defeated), zenza(zenza) {}

void DyingBossAction::apply(ActorSprite& boss) {
  if (zenza) stopMusic();
  IntervalBossAction::apply(boss);
}

// A spell phase never sets isCompleted, so only lost health ends it. Under the weak setting a
// health of 5000 becomes 50.
BulletHellBossAction::BulletHellBossAction(bloc::PatternPtr pattern, double health)
    : pattern(pattern ? std::move(pattern) : bloc::Utility::NULL_PATTERN),
      health(weakBossSetting != nullptr && *weakBossSetting ? health * 0.01 : health) {}

void BulletHellBossAction::apply(ActorSprite& boss) {
  boss.setMaxHealth(health);
  boss.heal();
  boss.adapter.reset();
  boss.adapter.setBlocPattern(pattern);
}

// The one-step starting action completes in the first run, which then applies the first queued
// action; currentAction is thus never null there.
BossBehavior::BossBehavior() : currentAction(std::make_unique<TimeLimitedBossAction>(1)) {}

// Defined here because the header only forward-declares GxTimer, and the unique_ptr needs the full
// type to delete it.
BossBehavior::~BossBehavior() = default;

void BossBehavior::run(ActorSprite& boss) {
  currentAction->update();
  if (currentAction->isCompleted || boss.health <= 0) nextAction(boss);
}

void BossBehavior::nextAction(ActorSprite& boss) {
  if (!actionQueue.empty()) {
    // This destroys the previous action, whose update has already returned.
    currentAction = std::move(actionQueue.front());
    actionQueue.pop_front();
    currentAction->apply(boss);
    return;
  }
  Effects::bossDestructionEffect->emit(boss.position);
  shake(0.06, 1);
  // Decided now, not when the timer fires: a callback set during the delay is ignored, and one
  // cleared during it does not bring the notice back.
  bool useOnComplete = static_cast<bool>(onComplete);
  // The flash is only for show: it may not start while another flash shows,
  // so the end of the fight runs on its own timer and always comes.
  if (gx::GxCamera* camera = topCamera()) camera->flash(WHITE, FLASH_SECONDS, nullptr, false);
  if (gx::util::GxTimer::globalManager != nullptr) {
    if (!_completionTimer) _completionTimer = std::make_unique<gx::util::GxTimer>();
    ActorSprite* target = &boss;
    // The callback holds plain pointers to this behaviour and the boss, so both must still exist
    // when it fires.
    _completionTimer->start(COMPLETION_SECONDS,
                            [this, target, useOnComplete](gx::util::GxTimer*) { complete(*target, useOnComplete); });
  } else {
    complete(boss, useOnComplete);  // no game running: nothing counts time
  }
  if (boss.army != nullptr) boss.army->observer->enqueueDeath(boss);
}

void BossBehavior::complete(ActorSprite& boss, bool useOnComplete) {
  if (useOnComplete) {
    if (onComplete) onComplete(boss);
  } else if (boss.army != nullptr) {
    boss.army->sendClearStageNotice();
  }
}

BossBehavior& BossBehavior::addBossAction(std::unique_ptr<BossAction> action) {
  actionQueue.push_back(std::move(action));
  return *this;
}

BossBehavior& BossBehavior::addPattern(bloc::PatternPtr pattern, double health) {
  return addBossAction(std::make_unique<BulletHellBossAction>(std::move(pattern), health));
}

BossBehavior& BossBehavior::addInterval(int32_t duration, bloc::PatternPtr pattern, int32_t extendValue,
                                        bool defeated) {
  return addBossAction(std::make_unique<IntervalBossAction>(duration, std::move(pattern), extendValue, defeated));
}

BossBehavior& BossBehavior::addNotice() { return addBossAction(std::make_unique<LastSpellNoticeBossAction>()); }

BossBehavior& BossBehavior::addDyingAction(bool defeated, bool zenza) {
  return addBossAction(std::make_unique<DyingBossAction>(defeated, zenza));
}

}  // namespace actor::behavior
