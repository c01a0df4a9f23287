/*
 * Tests the building blocks of the effects: lists, random choice, delays, sounds, the
 * low-frame-rate quiet count, and the particle and animation emitters. Probes stand at the end of
 * a chain and write down where and in which frame an emission arrives, so order and timing can be
 * compared exactly. Delays are driven either by direct updates or through a state, where the order
 * of the members decides whether the frame of the call counts. Several tests compare the number of
 * free pooled vectors before and after, because an effect has to give a weak position back exactly
 * once. The particle tests add the embedded images and step the emitters directly at 60 updates a
 * second.
 */
#include "game/Effects.h"

#include <gtest/gtest.h>

#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "bloc/Utility.h"
#include "game/GameState.h"
#include "game/SoundOrganizer.h"
#include "game/Utility.h"
#include "gx/GxG.h"
#include "gx/GxState.h"
#include "gx/graphics/frames/GxFrame.h"
#include "gx/graphics/frames/GxFramesCollection.h"
#include "gx/math/GxRect.h"
#include "support/embedded_assets.h"

namespace {

using game::CompositeEffect;
using game::RandomEffect;
using game::effect_detail::DelayEffect;

// Records every emission with its frame and absolute position, and its kills.
class Probe final : public actor::Effect {
 public:
  Probe(std::vector<std::string>* log, std::string name) : log(log), name(std::move(name)) {}
  void emit(bloc::Vector& position) override {
    bloc::Vector abs;
    // The absolute point goes into a local vector, so the log shows where a relative position
    // really lies. The casts below drop the fraction, which keeps the expected strings short.
    position.getAbsolute(abs);
    log->push_back(name + "@" + std::to_string(static_cast<int>(abs.get_x())) + "," +
                   std::to_string(static_cast<int>(abs.get_y())));
    ++emits;
    // The frame number is set by the test before it updates the state, so this names the update in
    // which the emission arrived; -1 means none has.
    emitFrame = frame;
  }
  void killEffects() override { ++kills; }
  std::vector<std::string>* log;
  std::string name;
  int emits = 0;
  int kills = 0;
  int frame = 0;
  int emitFrame = -1;
};

// A state member that emits an effect during the update of a chosen frame.
class Emitter final : public gx::GxBasic {
 public:
  Emitter(actor::Effect* effect, int atFrame, double x) : effect(effect), atFrame(atFrame), x(x) {}
  void update(double) override {
    // The counter rises before the comparison, so the first update is frame 1, and the effect is
    // emitted once however long the state runs on.
    if (++frame != atFrame) return;
    bloc::Vector* p = bloc::Vector::weak();
    p->setCartesian(x, 0);
    effect->emit(*p);
  }
  actor::Effect* effect;
  int atFrame;
  double x;
  int frame = 0;
};

class Effects : public ::testing::Test {
 protected:
  void SetUp() override {
    gx::GxG::initStatics();
    bloc::initRuntime();
  }

  bloc::Vector* weakAt(double x, double y) {
    bloc::Vector* v = bloc::Vector::weak();
    v->setCartesian(x, y);
    return v;
  }

  std::vector<std::string> log;
};

// The outer list meets the inner one between its two entries of a, so the inner members finish
// before the second a. Since a is listed twice, it is also killed twice.
TEST_F(Effects, CompositeEmitsItsMembersInOrderAndNestedListsFirst) {
  Probe a(&log, "a"), b(&log, "b"), c(&log, "c");
  CompositeEffect inner{&b, &c};
  CompositeEffect outer{&a, &inner, &a};
  bloc::Vector at;
  at.setCartesian(3, 4);
  outer.emit(at);
  EXPECT_EQ(log, (std::vector<std::string>{"a@3,4", "b@3,4", "c@3,4", "a@3,4"}));
  outer.killEffects();
  EXPECT_EQ(a.kills, 2);
  EXPECT_EQ(b.kills, 1);
  EXPECT_EQ(c.kills, 1);
}

TEST_F(Effects, ListsReadAWeakPositionOnceAndGiveItBack) {
  Probe a(&log, "a"), b(&log, "b");
  actor::NullEffect nothing;
  CompositeEffect both{&a, &b};
  RandomEffect none{&nothing};
  // Read before any weak vector is taken: a list that kept it would leave the pool one short, and
  // one that released it per member would leave it too full.
  const int free = bloc::Vector::pool().length();

  both.emit(*weakAt(-7, 12));
  EXPECT_EQ(log, (std::vector<std::string>{"a@-7,12", "b@-7,12"}));
  EXPECT_EQ(bloc::Vector::pool().length(), free);

  // Drawing the null effect still gives the weak position back.
  none.emit(*weakAt(1, 1));
  EXPECT_EQ(bloc::Vector::pool().length(), free);
}

TEST_F(Effects, RandomDrawsEachMemberByItsShareOfTheList) {
  std::vector<std::string> sink;
  Probe a(&sink, "a"), b(&sink, "b"), c(&sink, "c");
  actor::NullEffect nothing;
  RandomEffect pick{&a, &b, &c, &nothing, &nothing};
  // A fixed seed makes the draws repeatable, so the shares below cannot fail by chance from run to
  // run.
  RandomEffect::generator().seed(12345);
  bloc::Vector at;
  constexpr int N = 20000;
  for (int i = 0; i < N; ++i) pick.emit(at);
  for (Probe* p : {&a, &b, &c}) EXPECT_NEAR(p->emits / double(N), 0.2, 0.015) << p->name;
  // The null effect counts nothing, so its draws are what the probes did not receive. It fills two
  // of the five places, hence 0.4 against 0.2 for each probe: being listed again raises the odds.
  EXPECT_NEAR((N - a.emits - b.emits - c.emits) / double(N), 0.4, 0.015);
}

// A delayed effect counts state updates: the frame of the call counts when the
// caller is updated before it.
TEST_F(Effects, DelayCountsFramesByTheCallersPlaceInTheState) {
  struct Case {
    int delay;
    bool callerFirst;
    int framesAfterCall;
  };
  // The call comes in frame 1. With the delay ahead of the caller, its 30 updates are frames 2 to
  // 31, 30 frames after the call; with the caller ahead, frame 1 already counts and it fires in
  // frame 30, 29 after. A delay of 0 still waits for the next update.
  for (Case k : {Case{30, false, 30}, Case{30, true, 29}, Case{89, false, 89}, Case{1, false, 1}, Case{0, false, 1}}) {
    Probe target(&log, "t");
    DelayEffect delay(&target, k.delay);
    Emitter caller(&delay, 1, 5);
    gx::GxState state;
    if (k.callerFirst) state.add(&caller);
    delay.addToState(state);
    if (!k.callerFirst) state.add(&caller);
    // A hundred frames reach past the slowest case, which fires in frame 90, and leave room to
    // notice a second emission.
    for (int f = 1; f <= 100; ++f) {
      target.frame = f;
      state.update(1.0 / 60);
    }
    EXPECT_EQ(target.emits, 1) << k.delay;
    EXPECT_EQ(target.emitFrame - 1, k.framesAfterCall) << "delay " << k.delay << " callerFirst " << k.callerFirst;
    state.clear();
  }
}

TEST_F(Effects, DelayKeepsOnlyTheLastEmissionAndDropsItWhenKilled) {
  Probe target(&log, "t");
  DelayEffect delay(&target, 30);
  const int free = bloc::Vector::pool().length();
  delay.emit(*weakAt(1, 2));
  // The weak vector is back at once although the emission is still pending, so the delay must not
  // rely on the caller's vector while it waits.
  EXPECT_EQ(bloc::Vector::pool().length(), free);
  // The delay counts updates, not seconds, so an elapsed time of 0 is enough to move it on.
  for (int f = 0; f < 10; ++f) delay.update(0);
  delay.emit(*weakAt(8, 9));
  // The second emission starts the count over: the first would have fired 20 updates from here,
  // yet 29 pass in silence and the 30th delivers the newer position alone.
  for (int f = 0; f < 29; ++f) delay.update(0);
  EXPECT_EQ(target.emits, 0);
  delay.update(0);
  EXPECT_EQ(log, (std::vector<std::string>{"t@8,9"}));

  delay.emit(*weakAt(0, 0));
  delay.killEffects();
  // The kill is passed on to the wrapped effect as well as cancelling the wait, so whatever that
  // effect already shows ends too.
  EXPECT_EQ(target.kills, 1);
  for (int f = 0; f < 60; ++f) delay.update(0);
  EXPECT_EQ(target.emits, 1);

  // After a kill it counts again from the start.
  delay.emit(*weakAt(4, 4));
  for (int f = 0; f < 30; ++f) delay.update(0);
  EXPECT_EQ(log.back(), "t@4,4");
}

// The extra-life display: 15 frames to the display, whose own 60-frame delay
// counts the frame of its emission when it lies after the outer one.
TEST_F(Effects, NestedDelaysAddUpByStateOrder) {
  Probe extend(&log, "extend"), life(&log, "life");
  DelayEffect inner(&life, 60);
  CompositeEffect display{&extend, &inner};
  DelayEffect outer(&display, 15);
  gx::GxState state;
  // The outer delay goes in before the caller, so the frame of the call does not count for it:
  // called in frame 1, it fires in frame 16.
  outer.addToState(state);
  Emitter caller(&outer, 1, 0);
  state.add(&caller);
  for (int f = 1; f <= 120; ++f) {
    extend.frame = life.frame = f;
    state.update(1.0 / 60);
  }
  EXPECT_EQ(extend.emitFrame - 1, 15);
  // The inner delay is updated after the outer one within frame 16, so that frame is the first of
  // its 60 and it fires in frame 75, 59 frames later.
  EXPECT_EQ(life.emitFrame - extend.emitFrame, 59);
  state.clear();
}

class CountingSound final : public game::AbstractSoundAsset {
 public:
  void play() override { ++plays; }
  int plays = 0;
};

TEST_F(Effects, SoundPlaysByIdAnywhereAndAnUnknownIdPlaysNothing) {
  CountingSound hit;
  game::SoundOrganizer organizer;
  organizer.soundMap["hit_sound"] = &hit;
  game::SoundEffect sound("hit_sound", &organizer);
  game::SoundEffect missing("no_such_sound", &organizer);
  const int free = bloc::Vector::pool().length();
  sound.emit(*weakAt(100, 100));
  bloc::Vector origin;
  sound.emit(origin);
  missing.emit(origin);
  // Two plays from two positions: the place has no influence, and the unknown id neither plays
  // another sound nor throws.
  EXPECT_EQ(hit.plays, 2);
  EXPECT_EQ(bloc::Vector::pool().length(), free);
}

TEST_F(Effects, IgnoreLowFpsRestartsTheQuietCount) {
  game::effect_detail::IgnoreLowFpsEffect quiet;
  // Starts from a value other than 0 and 120, so the test can tell setting the count from adding
  // to it: adding would give 127, and 240 or more after the second emission.
  game::GameState::ignoreLowFpsRemainingFrameCount = 7;
  bloc::Vector at;
  quiet.emit(at);
  EXPECT_EQ(game::GameState::ignoreLowFpsRemainingFrameCount, 120);
  quiet.emit(at);
  EXPECT_EQ(game::GameState::ignoreLowFpsRemainingFrameCount, 120);
  // The count is static and would otherwise carry over into later tests.
  game::GameState::ignoreLowFpsRemainingFrameCount = 0;
}

// Particle effects launch from emitters filled with every sprite they show.
class ParticleEffects : public Effects {
 protected:
  void SetUp() override {
    Effects::SetUp();
    test_support::useEmbeddedAssets();
  }
  // The counter pointer is static and one test aims it at a local variable, so it is cleared
  // before the next test can read a dead object.
  void TearDown() override { game::Utility::framerateCounter = nullptr; }

  // A negative count is taken as zero, so an emitter with nothing to count compares like one with
  // nothing alive.
  static int living(game::effect_detail::EmitterEffect& effect) { return std::max(effect.emitter->countLiving(), 0); }
  static std::string imageOf(gx::effects::particles::GxParticle* particle) {
    return particle->get_graphic() != nullptr ? particle->get_graphic()->assetsKey.value_or("") : "";
  }
};

TEST_F(ParticleEffects, SparksTakeTheFourVariantsInTurnAndLaunchOnlyFreeOnes) {
  game::ParticleEffect sparks(15, 15, 1920);
  ASSERT_EQ(sparks.emitter->length, 1920);
  // The variant follows from the index modulo 4: member 3 shows image 4, member 4 starts again at
  // image 1, and the last, 1919, shows image 4.
  for (int i : {0, 1, 2, 3, 4, 1919})
    EXPECT_EQ(imageOf(sparks.emitter->members[static_cast<std::size_t>(i)]),
              "assets/images/particles/particle_15f_" + std::to_string(i % 4 + 1) + ".png")
        << i;
  EXPECT_EQ(sparks.emitter->members[0]->numFrames, 15);
  // 15 frames at 60 a second make 0.25 s; equal bounds leave no spread between sparks.
  EXPECT_DOUBLE_EQ(sparks.emitter->lifespan->min, 0.25);
  EXPECT_DOUBLE_EQ(sparks.emitter->lifespan->max, 0.25);

  bloc::Vector at;
  sparks.emit(at);
  EXPECT_EQ(living(sparks), 15);
  // Brings the living sparks to 1910, so the next emission of 15 finds 10 free and launches just
  // those. The one after finds none, and the emitter must neither grow nor restart a living spark.
  for (int i = 0; i < 1910 - 15; ++i) sparks.emitter->emitParticle();
  sparks.emit(at);
  EXPECT_EQ(living(sparks), 1920);
  sparks.emit(at);
  EXPECT_EQ(living(sparks), 1920);
  EXPECT_EQ(sparks.emitter->length, 1920);

  // A spark lives as long as its animation: 15 frames (one more update where
  // the steps add up to a hair below its lifespan).
  for (int f = 0; f < 14; ++f) sparks.emitter->update(1.0 / 60);
  EXPECT_EQ(living(sparks), 1920);
  for (int f = 0; f < 2; ++f) sparks.emitter->update(1.0 / 60);
  EXPECT_EQ(living(sparks), 0);
}

TEST_F(ParticleEffects, TheCountFallsWithTheFrameRateDownToTwo) {
  struct Case {
    int quantity;
    double fpsRate;
    int launched;
  };
  // The expected counts fit a line from the full quantity at rate 1.0 down to nothing at 0.8: 0.9
  // keeps half of 50, and 0.99 keeps 47.5, cut to 47. Below that the floor of two holds, but it
  // never raises a quantity of one, and a rate above 1.0 adds nothing.
  for (Case c : {Case{50, 1.0, 50}, Case{50, 1.02, 50}, Case{50, 0.9, 25}, Case{50, 0.75, 2}, Case{50, 0.8, 2},
                 Case{50, 0.99, 47}, Case{3, 0.5, 2}, Case{1, 0.1, 1}})
    EXPECT_EQ(game::effect_detail::EmitterEffect::reducedQuantity(c.quantity, c.fpsRate), c.launched)
        << c.quantity << " at " << c.fpsRate;

  // An emission reads the current screen's counter.
  game::FramerateCounter counter;
  counter.fpsRate = 0.9;
  game::Utility::framerateCounter = &counter;
  game::ParticleEffect sparks(50, 30, 64);
  bloc::Vector at;
  sparks.emit(at);
  EXPECT_EQ(living(sparks), 25);
  // With fewer free particles than the quantity, the free count is reduced.
  for (int i = 0; i < 29; ++i) sparks.emitter->emitParticle();
  sparks.emit(at);
  // 25 and 29 living leave 10 of the 64 free. The quantity is first limited to those 10 and then
  // halved to 5; halving 50 first would have launched all 10.
  EXPECT_EQ(living(sparks), 54 + 5);
}

// Emissions take the first free particles in member order, past the ones
// still living, whatever the quantity.
TEST_F(ParticleEffects, AnEmissionLaunchesTheFirstFreeParticlesInMemberOrder) {
  struct Case {
    int quantity;
    std::vector<int> before, after;
  };
  const std::vector<int> some = {1, 2, 5, 9};
  const std::vector<int> all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  // With 1, 2, 5 and 9 living, a quantity of 3 takes 0, 3 and 4. The larger quantities check that
  // a launch stops at the last free particle, and the last case that a full emitter stays as it
  // is.
  for (const Case& c : {Case{1, some, {0, 1, 2, 5, 9}}, Case{3, some, {0, 1, 2, 3, 4, 5, 9}},
                        Case{5, some, {0, 1, 2, 3, 4, 5, 6, 7, 9}}, Case{30, some, all},
                        Case{5, {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11}, all}, Case{5, all, all}}) {
    game::ParticleEffect sparks(c.quantity, 15, 12);
    // Launches chosen members directly, since an emission would fill them from the front and could
    // not leave such gaps.
    for (int i : c.before) sparks.emitter->launchParticle(sparks.emitter->members[std::size_t(i)]);
    bloc::Vector at;
    sparks.emit(at);
    std::vector<int> living;
    for (int i = 0; i < sparks.emitter->length; ++i)
      if (sparks.emitter->members[std::size_t(i)]->get_exists()) living.push_back(i);
    EXPECT_EQ(living, c.after) << c.quantity << " with " << c.before.size() << " living";
  }
}

TEST_F(ParticleEffects, AFrameCountWithoutImagesIsRefused) {
  // 45 is a multiple of 15 and is refused all the same, so the check cannot be reduced to
  // divisibility.
  for (int frames : {45, 0, -15, 121}) {
    try {
      game::ParticleEffect sparks(1, frames, 4);
      ADD_FAILURE() << frames << " frames were accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "[ERROR] invalid frames passed to ParticleEffect.");
    }
  }
}

TEST_F(ParticleEffects, AnAnimationShowsOnceWhereItIsEmittedAndRestartsAfterAKill) {
  game::AnimationEffect explosion("assets/images/bullet_explosion_1.png", 2);
  gx::effects::particles::GxParticle* first = explosion.emitter->members[0];
  EXPECT_EQ(first->frameWidth, 34);
  EXPECT_EQ(first->frameHeight, 34);
  EXPECT_EQ(first->numFrames, 24);
  // The lifespan comes from the sheet: 24 frames at 60 a second are 0.4 s. With a speed of 0 the
  // picture stays where it was emitted.
  EXPECT_DOUBLE_EQ(explosion.emitter->lifespan->max, 0.4);
  EXPECT_EQ(explosion.emitter->speed->start.max, 0);
  EXPECT_EQ(explosion.quantityToEmit, 1);

  // A relative position places the emitter at the absolute point; a weak one
  // goes back to the pool.
  bloc::Vector reference;
  reference.setCartesian(100, -50);
  bloc::Vector* at = bloc::Vector::weak();
  at->setCartesian(10, 20);
  at->setRelative(reference);
  // Read after the weak vector has left the pool, so giving it back shows as one more.
  const int free = bloc::Vector::pool().length();
  explosion.emit(*at);
  EXPECT_EQ(bloc::Vector::pool().length(), free + 1);
  EXPECT_DOUBLE_EQ(explosion.emitter->x, 110);
  EXPECT_DOUBLE_EQ(explosion.emitter->y, -30);
  EXPECT_DOUBLE_EQ(first->get_x() + first->get_width() / 2, 110);
  EXPECT_DOUBLE_EQ(first->get_y() + first->get_height() / 2, -30);
  EXPECT_EQ(first->velocity->get_x(), 0);

  bloc::Vector origin;
  explosion.emit(origin);
  // The emitter holds two particles and both are now in use, so this third emission launches
  // nothing.
  explosion.emit(origin);
  EXPECT_EQ(living(explosion), 2);

  for (int f = 0; f < 10; ++f) explosion.emitter->update(1.0 / 60);
  // The animation has to be past its first frame here, or the restart at frame 0 below would prove
  // nothing.
  EXPECT_GT(first->animation->get_frameIndex(), 0);
  explosion.killEffects();
  EXPECT_EQ(living(explosion), 0);
  explosion.emit(origin);
  EXPECT_EQ(living(explosion), 1);
  EXPECT_EQ(first->animation->get_frameIndex(), 0);
  for (int f = 0; f < 23; ++f) explosion.emitter->update(1.0 / 60);
  EXPECT_EQ(living(explosion), 1);
  for (int f = 0; f < 2; ++f) explosion.emitter->update(1.0 / 60);
  EXPECT_EQ(living(explosion), 0);
}

// Each life display plays the frames of its image in order, one an update, for its second, each a
// different picture of the packed sheet. The first frame stays for the update that starts the
// animation (which steps once the time gathered passes a frame's delay), so the lifespan of 60
// frames ends as the last, empty frame would come: 59 pictures are drawn (the asset check sees
// that all 60 of the sheet differ).
TEST_F(ParticleEffects, ALifeDisplayShowsSixtyDifferentPicturesInOrderInItsSecond) {
  // Indexed by the number of lives, so entry 0 is unused. The extend sheets have frames twice as
  // large: for 3 lives, 240 instead of 120.
  const int frameSize[] = {0, 90, 120, 120, 138, 138};
  std::vector<std::pair<std::string, int>> sheets;
  for (int n = 1; n <= 5; ++n) {
    const std::string lives = std::to_string(n), fewer = std::to_string(n - 1);
    sheets.emplace_back("assets/images/player_life_" + lives + ".png", frameSize[n]);
    sheets.emplace_back("assets/images/player_lost_" + lives + "_" + fewer + ".png", frameSize[n]);
    sheets.emplace_back("assets/images/player_extend_" + fewer + "_" + lives + ".png", 2 * frameSize[n]);
  }
  for (const auto& [image, size] : sheets) {
    SCOPED_TRACE(image);
    game::AnimationEffect display(image, 1, size, size);
    gx::effects::particles::GxParticle* particle = display.emitter->members[0];
    bloc::Vector origin;
    display.emit(origin);
    // The frame shown after the emission and after each update while the display lives (the
    // first frame stays for the update that starts the animation).
    std::vector<int> shown;
    // A picture: the rectangle and place of each piece of its frame.
    std::set<std::vector<double>> pictures;
    // The bound of 120 just stops the loop if a display never ends; the expectation inside reports
    // one that outlives its 60 updates.
    for (int update = 0; update < 120 && living(display) == 1; ++update) {
      const int index = particle->animation->get_frameIndex();
      // Notes an index when it changes, so the first frame, seen twice, enters once, while a
      // skipped or returning frame would still break the sequence.
      if (shown.empty() || shown.back() != index) shown.push_back(index);
      const gx::graphics::frames::GxFrame* frame = particle->get_frames()->frames.at(std::size_t(index));
      const gx::math::GxRect* rect = frame->get_frame();
      // The rectangle alone may not tell frames apart when one is put together from pieces, so
      // their places and offsets are part of the comparison.
      std::vector<double> picture{
          rect->x, rect->y, rect->width, rect->height, frame->offset->get_x(), frame->offset->get_y()};
      if (frame->pieces != nullptr)
        for (const gx::graphics::frames::GxFramePiece& piece : frame->pieces->list)
          picture.insert(picture.end(), {double(piece.x), double(piece.y), double(piece.width), double(piece.height),
                                         double(piece.offsetX), double(piece.offsetY)});
      pictures.insert(picture);
      display.emitter->update(1.0 / 60);
      EXPECT_LT(update, 60) << "a second at the most";
    }
    std::vector<int> inOrder(59);
    std::iota(inOrder.begin(), inOrder.end(), 0);
    EXPECT_EQ(shown, inOrder);
    // The set merges equal pictures, so fewer than 59 would mean that two different indices look
    // the same.
    EXPECT_EQ(pictures.size(), 59u);
  }
}

TEST_F(ParticleEffects, AnAnimationWithAFactoryMakesItsOwnParticles) {
  struct Marked final : gx::effects::particles::GxParticle {};
  int made = 0;
  game::AnimationEffect display("assets/images/player_life_1.png", 2, 90, 90, [&made] {
    ++made;
    return std::make_unique<Marked>();
  });
  // The factory runs once for each particle, during construction; emitting later reuses what it
  // made.
  EXPECT_EQ(made, 2);
  EXPECT_NE(dynamic_cast<Marked*>(display.emitter->members[1]), nullptr);
  EXPECT_EQ(display.emitter->members[1]->numFrames, 60);
  EXPECT_DOUBLE_EQ(display.emitter->lifespan->max, 1.0);

  // With no particles the lifespan is 0, and an emission must pass without anything to launch.
  game::AnimationEffect none("assets/images/player_life_1.png", 0);
  bloc::Vector at;
  none.emit(at);
  EXPECT_EQ(none.emitter->length, 0);
  EXPECT_DOUBLE_EQ(none.emitter->lifespan->max, 0);
}

}  // namespace
