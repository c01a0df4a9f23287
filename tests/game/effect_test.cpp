#include "game/Effect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bloc/Utility.h"
#include "game/GameState.h"
#include "game/SoundOrganizer.h"
#include "gx/GxG.h"
#include "gx/GxState.h"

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
    position.getAbsolute(abs);
    log->push_back(name + "@" + std::to_string(static_cast<int>(abs.get_x())) + "," +
                   std::to_string(static_cast<int>(abs.get_y())));
    ++emits;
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
  RandomEffect::generator().seed(12345);
  bloc::Vector at;
  constexpr int N = 20000;
  for (int i = 0; i < N; ++i) pick.emit(at);
  for (Probe* p : {&a, &b, &c}) EXPECT_NEAR(p->emits / double(N), 0.2, 0.015) << p->name;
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
  for (Case k : {Case{30, false, 30}, Case{30, true, 29}, Case{89, false, 89}, Case{1, false, 1}, Case{0, false, 1}}) {
    Probe target(&log, "t");
    DelayEffect delay(&target, k.delay);
    Emitter caller(&delay, 1, 5);
    gx::GxState state;
    if (k.callerFirst) state.add(&caller);
    delay.addToState(state);
    if (!k.callerFirst) state.add(&caller);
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
  EXPECT_EQ(bloc::Vector::pool().length(), free);
  for (int f = 0; f < 10; ++f) delay.update(0);
  delay.emit(*weakAt(8, 9));
  for (int f = 0; f < 29; ++f) delay.update(0);
  EXPECT_EQ(target.emits, 0);
  delay.update(0);
  EXPECT_EQ(log, (std::vector<std::string>{"t@8,9"}));

  delay.emit(*weakAt(0, 0));
  delay.killEffects();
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
  outer.addToState(state);
  Emitter caller(&outer, 1, 0);
  state.add(&caller);
  for (int f = 1; f <= 120; ++f) {
    extend.frame = life.frame = f;
    state.update(1.0 / 60);
  }
  EXPECT_EQ(extend.emitFrame - 1, 15);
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
  EXPECT_EQ(hit.plays, 2);
  EXPECT_EQ(bloc::Vector::pool().length(), free);
}

TEST_F(Effects, IgnoreLowFpsRestartsTheQuietCount) {
  game::effect_detail::IgnoreLowFpsEffect quiet;
  game::GameState::ignoreLowFpsRemainingFrameCount = 7;
  bloc::Vector at;
  quiet.emit(at);
  EXPECT_EQ(game::GameState::ignoreLowFpsRemainingFrameCount, 120);
  quiet.emit(at);
  EXPECT_EQ(game::GameState::ignoreLowFpsRemainingFrameCount, 120);
  game::GameState::ignoreLowFpsRemainingFrameCount = 0;
}

}  // namespace
