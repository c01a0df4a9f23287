/*
 * Checks what an emitter gives a particle at launch, when it launches, and how it walks its
 * members afterwards. The shared random generator is seeded before each test, so a test can count
 * the numbers drawn or repeat them on a reference generator in the same order. Timed runs and
 * bursts are started by setting the emitter's fields directly and calling update with chosen
 * steps. The later tests use particles that log their updates and change the group in the middle
 * of a walk or a launch.
 */
#include "gx/effects/particles/GxTypedEmitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

#include "gx/GxG.h"
#include "gx/math/GxRandom.h"

namespace gx::effects::particles {
namespace {

constexpr int kSeed = 12345;

class EmitterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GxG::initStatics();
    GxG::random->resetSeed(kSeed);
  }

  // How many numbers the shared generator has drawn since the seed.
  static int draws() {
    // A second generator starts from the same seed and is stepped until its internal state equals
    // the shared one's; the steps taken are the numbers drawn. It tells up to 99 draws apart.
    math::GxRandom reference(kSeed);
    for (int n = 0; n < 100; ++n) {
      if (reference.internalSeed == GxG::random->internalSeed) return n;
      reference.float_();
    }
    // No match, either after more draws than the loop covers or after a different seed. As no real
    // count is negative, a comparison with an expected count fails.
    return -1;
  }

  // An emitter with `count` particles of its own, all free.
  static std::unique_ptr<GxEmitter> filled(int count) {
    auto emitter = std::make_unique<GxEmitter>();
    for (int i = 0; i < count; ++i) emitter->add(std::make_unique<GxParticle>());
    // A new emitter starts out as not existing, so it is switched on by hand. This leaves the
    // particles themselves free.
    emitter->set_exists(true);
    return emitter;
  }
};

TEST_F(EmitterTest, NewEmitterDoesNotExist) {
  GxEmitter emitter(10, 20, 5);
  EXPECT_FALSE(emitter.get_exists());
  EXPECT_EQ(emitter.x, 10);
  EXPECT_EQ(emitter.y, 20);
  EXPECT_EQ(emitter.get_maxSize(), 5);
  EXPECT_EQ(emitter.launchMode, GxEmitterMode::CIRCLE);
  EXPECT_FALSE(emitter.get_solid());
}

TEST_F(EmitterTest, CircleEmissionDrawsDirectionThenLaunchSpeedThenEndSpeed) {
  auto emitter = filled(1);
  GxParticle* p = emitter->emitParticle();
  EXPECT_EQ(draws(), 3);

  // The reference has to ask for its numbers in the emitter's order: direction, launch speed, end
  // speed. Both speeds share the one direction, so the particle changes pace along a straight
  // line.
  math::GxRandom reference(kSeed);
  double direction = reference.float_(-180, 180) * std::numbers::pi / 180;
  double launch = reference.float_(0, 100);
  double end = reference.float_(0, 100);
  EXPECT_NEAR(p->velocity->get_x(), std::cos(direction) * launch, 1e-9);
  EXPECT_NEAR(p->velocity->get_y(), std::sin(direction) * launch, 1e-9);
  EXPECT_NEAR(p->velocityRange.end->get_x(), std::cos(direction) * end, 1e-9);
  // The emitter's own point still holds the end velocity after the launch, so it was the last
  // thing worked out in it.
  EXPECT_NEAR(emitter->_point->get_y(), std::sin(direction) * end, 1e-9);
  EXPECT_TRUE(p->velocityRange.active);
  EXPECT_TRUE(p->angularVelocityRange.active);  // lives, though its bounds are all 0
  EXPECT_FALSE(p->scaleRange.active);
  EXPECT_EQ(p->lifespan, 3);
  EXPECT_TRUE(p->get_exists());
}

TEST_F(EmitterTest, EqualBoundsDrawNothingAndEqualSpeedsLeaveTheRangeOff) {
  auto emitter = filled(1);
  // A range whose two bounds are equal returns the bound without touching the generator. The angle
  // of 90 degrees sends the whole speed of 50 down the y axis, and as start and end speeds agree
  // there is nothing to interpolate.
  emitter->launchAngle->set(90, 90);
  emitter->speed->set(50, 50, 50, 50);
  GxParticle* p = emitter->emitParticle();
  EXPECT_EQ(draws(), 0);
  EXPECT_NEAR(p->velocity->get_y(), 50, 1e-9);
  EXPECT_FALSE(p->velocityRange.active);
}

TEST_F(EmitterTest, SquareEmissionDrawsEachAxisInOrder) {
  auto emitter = filled(1);
  emitter->launchMode = GxEmitterMode::SQUARE;
  // The arguments are the lowest x and y, then the highest x and y, first for the start and then
  // for the end. The start x therefore lies in -10 to 10 and the end y in -40 to 40.
  emitter->velocity->set(-10, -20, 10, 20, -30, -40, 30, 40);
  GxParticle* p = emitter->emitParticle();
  math::GxRandom reference(kSeed);
  EXPECT_EQ(p->velocityRange.start->get_x(), reference.float_(-10, 10));
  EXPECT_EQ(p->velocityRange.start->get_y(), reference.float_(-20, 20));
  EXPECT_EQ(p->velocityRange.end->get_x(), reference.float_(-30, 30));
  EXPECT_EQ(p->velocityRange.end->get_y(), reference.float_(-40, 40));
  EXPECT_EQ(p->velocity->get_x(), p->velocityRange.start->get_x());
  EXPECT_EQ(draws(), 4);
}

TEST_F(EmitterTest, IgnoredAngularVelocityComesFromAngleAndLifespan) {
  auto emitter = filled(1);
  emitter->ignoreAngularVelocity = true;
  emitter->angle->set(0, 0, 90, 90);
  emitter->lifespan->set(2, 2);
  GxParticle* p = emitter->emitParticle();
  // The particle must turn from 0 to 90 degrees within its 2 seconds, so the velocity is (90 - 0)
  // / 2 = 45.
  EXPECT_DOUBLE_EQ(p->angularVelocity, 45);
  EXPECT_FALSE(p->angularVelocityRange.active);
  EXPECT_EQ(draws(), 3);  // the velocity's three only
}

TEST_F(EmitterTest, KeptScaleRatioDrawsOnlyX) {
  auto emitter = filled(1);
  emitter->launchAngle->set(0, 0);
  emitter->speed->set(0, 0, 0, 0);
  emitter->keepScaleRatio = true;
  // The x scale starts in 1 to 2 and ends in 3 to 4. The y bounds, 5 to 6 and 7 to 8, go unused
  // because y copies x, which leaves two draws, one for the start and one for the end.
  emitter->scale->set(1, 5, 2, 6, 3, 7, 4, 8);
  GxParticle* p = emitter->emitParticle();
  EXPECT_EQ(draws(), 2);
  EXPECT_EQ(p->scale->get_y(), p->scale->get_x());
  EXPECT_EQ(p->scaleRange.end->get_y(), p->scaleRange.end->get_x());
  EXPECT_GE(p->scaleRange.end->get_x(), 3);
  EXPECT_TRUE(p->scaleRange.active);
}

TEST_F(EmitterTest, ParticleWithoutLifespanHasEveryRangeOffAndNeverGoesNaN) {
  auto emitter = filled(1);
  // Without a lifespan the particle gets 0 and lives on until something kills it. An active range
  // would have to divide by that 0, so each one must be off, and alpha stays at its start value of
  // 1 instead of fading to 0.
  emitter->lifespan->active = false;
  emitter->alpha->set(1, 1, 0, 0);
  GxParticle* p = emitter->emitParticle();
  EXPECT_EQ(p->lifespan, 0);
  for (bool active :
       {p->velocityRange.active, p->angularVelocityRange.active, p->scaleRange.active, p->alphaRange.active,
        p->colorRange.active, p->dragRange.active, p->accelerationRange.active, p->elasticityRange.active})
    EXPECT_FALSE(active);
  for (int i = 0; i < 5; ++i) emitter->update(0.1);
  EXPECT_TRUE(p->get_exists());
  EXPECT_FALSE(std::isnan(p->get_x()));
  EXPECT_FALSE(std::isnan(p->get_alpha()));
  EXPECT_EQ(p->get_alpha(), 1);
}

TEST_F(EmitterTest, EmptyRectangleCentresTheParticleOnThePoint) {
  auto emitter = std::make_unique<GxEmitter>(40, 60);
  auto particle = std::make_unique<GxParticle>();
  particle->makeGraphic(8, 6);
  emitter->add(std::move(particle));
  GxParticle* p = emitter->emitParticle();
  // The particle's position is its top-left corner, so half its size is taken off: 40 - 8 / 2 = 36
  // and 60 - 6 / 2 = 57. An empty rectangle costs no draws, and the three counted belong to the
  // velocity.
  EXPECT_EQ(p->get_x(), 36);
  EXPECT_EQ(p->get_y(), 57);
  EXPECT_EQ(draws(), 3);
}

TEST_F(EmitterTest, TimedEmissionCountsFrequencyAndKeepsTheRest) {
  struct Case {
    double frequency;
    double elapsed;
    int emitted;
    double timerLeft;
  };
  // A frequency of 0 launches one particle per update. Otherwise a particle goes out while the
  // timer is greater than the frequency: 0.25 drops to 0.15 and then to 0.05, which makes two,
  // while 0.1 is not greater than 0.1 and launches none.
  for (Case c : {Case{0, 0.25, 1, 0}, Case{0.1, 0.25, 2, 0.05}, Case{0.1, 0.1, 0, 0.1}}) {
    auto emitter = filled(10);
    emitter->emitting = true;
    emitter->_explode = false;
    emitter->frequency = c.frequency;
    emitter->update(c.elapsed);
    EXPECT_EQ(emitter->countLiving(), c.emitted) << c.frequency << " " << c.elapsed;
    EXPECT_NEAR(emitter->_timer, c.timerLeft, 1e-9);
  }
}

TEST_F(EmitterTest, TimedRunStopsAfterItsQuantity) {
  auto emitter = filled(10);
  emitter->emitting = true;
  emitter->_explode = false;
  emitter->frequency = 0;
  // At one particle per update the second update uses up the quantity. The third must add nothing,
  // as the emitter then only waits to kill itself.
  emitter->_quantity = 2;
  emitter->update(0.1);
  emitter->update(0.1);
  emitter->update(0.1);
  EXPECT_EQ(emitter->countLiving(), 2);
  EXPECT_FALSE(emitter->emitting);
  EXPECT_TRUE(emitter->_waitForKill);
}

TEST_F(EmitterTest, BurstEmitsItsQuantityOrEveryMember) {
  struct Case {
    int quantity;
    int emitted;
  };
  // A quantity of 0 stands for the whole group, and 25 is cut to the 10 members there are. The
  // quantity returns to 0 after the burst.
  for (Case c : {Case{0, 10}, Case{3, 3}, Case{25, 10}}) {
    auto emitter = filled(10);
    emitter->emitting = true;
    emitter->_quantity = c.quantity;
    emitter->update(0.01);
    EXPECT_EQ(emitter->countLiving(), c.emitted) << c.quantity;
    EXPECT_TRUE(emitter->_waitForKill);
    EXPECT_EQ(emitter->_quantity, 0);
  }
}

TEST_F(EmitterTest, AfterABurstTheEmitterKillsItselfOnceTheLongestLifeHasPassed) {
  auto emitter = filled(4);
  emitter->lifespan->set(10, 10);  // outlives the wait
  // The wait is measured against the range's max alone, so it ends after 1 second although the
  // particles are meant to last longer.
  emitter->lifespan->max = 1;
  emitter->emitting = true;
  emitter->update(0);
  GxParticle* p = emitter->members[0];
  // A life of 10 keeps the particle from expiring by itself, so its end below can only come from
  // the emitter's kill.
  p->lifespan = 10;
  emitter->update(0.5);
  double ageBefore = p->age;
  emitter->update(0.5);  // 1.0: not yet more than 1
  EXPECT_TRUE(emitter->get_exists());
  ageBefore = p->age;
  // The waiting time reaches 1.5, which is more than 1. The emitter kills itself and its members
  // before updating them, so the particle's age stands still.
  emitter->update(0.5);
  EXPECT_FALSE(emitter->get_exists());
  EXPECT_FALSE(p->get_exists());
  EXPECT_EQ(p->age, ageBefore);  // that update did not reach the particles
}

TEST_F(EmitterTest, FullEmitterHandsOutMembersInTurnAndMakesNoneWhenFreeOnesRemain) {
  GxEmitter emitter(0, 0, 2);
  emitter.set_exists(true);
  GxParticle* a = emitter.emitParticle();
  GxParticle* b = emitter.emitParticle();
  EXPECT_NE(a, b);
  EXPECT_EQ(emitter.length, 2);
  // Both places are taken, so the third launch reuses the oldest particle although it is still
  // alive.
  EXPECT_EQ(emitter.emitParticle(), a);

  auto open = filled(3);
  GxParticle* first = open->emitParticle();
  first->kill();
  EXPECT_EQ(open->emitParticle(), first);
  EXPECT_EQ(open->length, 3);
}

// A particle that records its updates and can run a step of its own once,
// in its next update or launch.
class Scripted final : public GxParticle {
 public:
  Scripted(std::vector<int>* log, int id) : log(log), id(id) {}
  void update(double elapsed) override {
    // The base update runs first, so the log entry and the step come after the particle has moved
    // and aged.
    GxParticle::update(elapsed);
    log->push_back(id);
    runOnce(onUpdate);
  }
  void onEmit() override { runOnce(onLaunch); }
  std::vector<int>* log;
  int id;
  std::function<void()> onUpdate;
  std::function<void()> onLaunch;

 private:
  static void runOnce(std::function<void()>& step) {
    if (!step) return;
    // The step is taken out and cleared before it runs, so it runs once and may itself set a new
    // one. A moved-from function has no specified content, hence the explicit null.
    std::function<void()> run = std::move(step);
    step = nullptr;
    run();
  }
};

using ScriptedEmitter = GxTypedEmitter<Scripted>;

std::unique_ptr<ScriptedEmitter> scripted(std::vector<int>* log, int count) {
  auto emitter = std::make_unique<ScriptedEmitter>();
  // Each id equals the particle's slot, so a log of ids reads as a list of slots until a member is
  // replaced.
  for (int i = 0; i < count; ++i) emitter->add(std::make_unique<Scripted>(log, i));
  emitter->set_exists(true);
  return emitter;
}

// Lists the slots whose particle exists, in ascending order. Slots emptied by remove hold null and
// are passed over.
std::vector<int> existing(ScriptedEmitter& emitter) {
  std::vector<int> slots;
  for (int i = 0; i < emitter.length; ++i)
    if (emitter.members[std::size_t(i)] != nullptr && emitter.members[std::size_t(i)]->get_exists()) slots.push_back(i);
  return slots;
}

// The update walk passes free members without reading them, yet judges each
// member when it gets there: one killed or revived by an earlier update is
// skipped or updated, a member added during the walk is updated in it, an
// emptied slot is passed.
TEST_F(EmitterTest, TheUpdateWalkJudgesEachMemberWhenItGetsThere) {
  std::vector<int> log;
  auto emitter = scripted(&log, 6);
  for (int i : {0, 2, 3, 5}) emitter->members[std::size_t(i)]->revive();
  Scripted* added = nullptr;
  // Slot 0 changes members the walk has not reached yet, so 3 is skipped and 4 is updated in this
  // same pass. The kill of 0 made by slot 5 comes too late to change the log.
  emitter->members[0]->onUpdate = [&] {
    emitter->members[3]->kill();
    emitter->members[4]->revive();
  };
  emitter->members[2]->onUpdate = [&] {
    added = emitter->add(std::make_unique<Scripted>(&log, 6));
    added->revive();
  };
  emitter->members[5]->onUpdate = [&] { emitter->members[0]->kill(); };
  emitter->update(0.1);
  EXPECT_EQ(log, (std::vector<int>{0, 2, 4, 5, 6}));

  log.clear();
  // Slot 4 stays empty rather than closing up, and member 2 exists but is inactive. Of the
  // existing members 1, 2, 5 and 6, only 2 is left out.
  emitter->remove(emitter->members[4]);
  emitter->members[1]->revive();
  emitter->members[2]->set_active(false);
  emitter->update(0.1);
  EXPECT_EQ(log, (std::vector<int>{1, 5, 6}));

  // An emptied slot filled again by a free member, revived by hand.
  log.clear();
  // The new particle takes the empty slot 4, so id 7 is logged between 1 and 5 instead of at the
  // end.
  emitter->add(std::make_unique<Scripted>(&log, 7))->revive();
  emitter->update(0.1);
  EXPECT_EQ(log, (std::vector<int>{1, 7, 5, 6}));
}

// Launching takes the first free members in slot order, also when a member
// before the last launched one ended between launches or during a launch.
TEST_F(EmitterTest, LaunchingTakesTheFirstFreeMembersWhateverEndedBetween) {
  std::vector<int> log;
  auto emitter = scripted(&log, 8);
  struct Step {
    std::function<void()> before;
    int count;
    int launched;
    std::vector<int> existing;
  };
  // Each step builds on the state the one before left. After the kill of 1, two launches fill 1
  // and 5, not 5 and 6. Launching 6 kills 2 midway, and the next launch must go back to 2 before
  // trying 7. With 7 removed nothing is free, so a request for 5 launches 0 and the empty slot is
  // not filled.
  const std::vector<Step> steps = {
      {nullptr, 3, 3, {0, 1, 2}},
      {nullptr, 2, 2, {0, 1, 2, 3, 4}},
      {[&] { emitter->members[1]->kill(); }, 2, 2, {0, 1, 2, 3, 4, 5}},
      {[&] { emitter->members[6]->onLaunch = [&] { emitter->members[2]->kill(); }; }, 1, 1, {0, 1, 3, 4, 5, 6}},
      {nullptr, 1, 1, {0, 1, 2, 3, 4, 5, 6}},
      {[&] { emitter->remove(emitter->members[7]); }, 5, 0, {0, 1, 2, 3, 4, 5, 6}},
      {[&] { emitter->add(std::make_unique<Scripted>(&log, 8)); }, 5, 1, {0, 1, 2, 3, 4, 5, 6, 7}},
      {[&] { emitter->members[0]->kill(); }, 5, 1, {0, 1, 2, 3, 4, 5, 6, 7}},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (steps[i].before) steps[i].before();
    EXPECT_EQ(emitter->launchFree(steps[i].count), steps[i].launched) << "step " << i;
    EXPECT_EQ(existing(*emitter), steps[i].existing) << "step " << i;
  }
  // The particle added after the removal took over the empty slot 7 and was launched from there.
  EXPECT_EQ(emitter->members[7]->id, 8);
}

TEST_F(EmitterTest, KillAndDestroy) {
  auto emitter = filled(3);
  emitter->emitting = true;
  emitter->update(0);
  // Killing the emitter ends its particles too and cancels the wait left by the burst.
  emitter->kill();
  EXPECT_FALSE(emitter->get_exists());
  EXPECT_EQ(emitter->countLiving(), 0);
  EXPECT_FALSE(emitter->_waitForKill);
  // After destroy the ranges and the point are null and the group is empty, so the emitter cannot
  // be used for launching again.
  emitter->destroy();
  EXPECT_EQ(emitter->velocity, nullptr);
  EXPECT_EQ(emitter->_point, nullptr);
  EXPECT_TRUE(emitter->members.empty());
}

}  // namespace
}  // namespace gx::effects::particles
