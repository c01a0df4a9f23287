#include "game/Effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "actor/field_support.h"
#include "game/BossPreAppearanceEffect.h"
#include "game/GameState.h"
#include "game/SoundOrganizer.h"
#include "support/embedded_assets.h"

namespace {

using game::Effects;
using game::effect_detail::DelayEffect;
using game::effect_detail::EmitterEffect;

class CountingSound final : public game::AbstractSoundAsset {
 public:
  void play() override { ++plays; }
  int plays = 0;
};

constexpr const char* STAGE_SOUNDS[] = {"break_sound_1",
                                        "break_sound_2",
                                        "break_sound_3",
                                        "pop_sound",
                                        "boss_damage_sound_1",
                                        "boss_damage_sound_2",
                                        "boss_damage_sound_3",
                                        "player_extend_sound",
                                        "player_damage_sound",
                                        "hit_sound",
                                        "loud_hit_sound",
                                        "boss_pre_appearance_sound",
                                        "boss_destruction_sound",
                                        "boss_post_appearance_sound_1",
                                        "boss_post_appearance_sound_2"};

// The registry built for a small play state with a player ship, whose sound
// organizer counts the plays of every stage sound.
class Registry : public fieldtest::Field {
 protected:
  void SetUp() override {
    Field::SetUp();
    test_support::useEmbeddedAssets();
    for (const char* name : STAGE_SOUNDS) organizer.soundMap[name] = &sounds[name];
    makeArmies();
    ship = &spawn(*player, 0, 300);
    frame();
    Effects::initialize(&state, &organizer);
  }
  void TearDown() override {
    state.clear();
    Effects::release();
    game::GameState::ignoreLowFpsRemainingFrameCount = 0;
    Field::TearDown();
  }

  static void emitAt(actor::Effect* effect, double x, double y) {
    bloc::Vector* at = bloc::Vector::weak();
    at->setCartesian(x, y);
    effect->emit(*at);
  }
  // The living particles of an effect's emitter.
  static int living(actor::Effect* effect) {
    auto* emitter = dynamic_cast<EmitterEffect*>(effect);
    return emitter != nullptr ? std::max(emitter->emitter->countLiving(), 0) : -1;
  }
  // The effect a delay wraps.
  static actor::Effect* inner(actor::Effect* delay) { return dynamic_cast<DelayEffect&>(*delay).effect; }
  static game::effect_detail::ListEffect& list(actor::Effect* effect) {
    return dynamic_cast<game::effect_detail::ListEffect&>(*effect);
  }
  // Every particle of every effect of the set.
  static int livingEverywhere() {
    int count = 0;
    for (const auto& effect : Effects::all()) count += std::max(living(effect.get()), 0);
    return count;
  }

  game::SoundOrganizer organizer;
  std::map<std::string, CountingSound> sounds;
  actor::Agent* ship = nullptr;
};

TEST_F(Registry, TheListsHoldTheEffectsInTheirOrder) {
  EXPECT_EQ(Effects::frontEffectList,
            (std::vector<actor::Effect*>{Effects::nullEffect, Effects::bulletDestructionEffect,
                                         Effects::smallEnemyDestructionEffect, Effects::bossDamageEffect,
                                         Effects::playerDamageEffect, Effects::bossPostAppearanceEffect,
                                         Effects::bossDestructionEffect}));
  std::vector<actor::Effect*> back;
  for (std::size_t i = 0; i < 5; ++i) {
    back.push_back(Effects::playerLostEffects[i]);
    back.push_back(Effects::playerExtendEffects[i]);
  }
  back.push_back(Effects::bossPreAppearanceEffect);
  EXPECT_EQ(Effects::backEffectList, back);

  // The actors reach the same set.
  EXPECT_EQ(actor::Effects::bossDamageEffect, Effects::bossDamageEffect);
  EXPECT_EQ(actor::Effects::bulletHitDamageEffect, Effects::bulletHitDamageEffect);
  EXPECT_EQ(actor::Effects::playerExtendEffects[4], Effects::playerExtendEffects[4]);
  EXPECT_EQ(Effects::nullEffect, &actor::Effects::nullEffect);

  // Bullet explosions: three images and the null effect twice.
  auto& bullets = list(Effects::bulletDestructionEffect).effectList;
  ASSERT_EQ(bullets.size(), 5u);
  EXPECT_EQ(bullets[3], Effects::nullEffect);
  EXPECT_EQ(bullets[4], Effects::nullEffect);
  for (int i = 0; i < 3; ++i) {
    auto* explosion = dynamic_cast<EmitterEffect*>(bullets[static_cast<std::size_t>(i)]);
    ASSERT_NE(explosion, nullptr);
    EXPECT_EQ(explosion->emitter->length, 1024);
    EXPECT_EQ(explosion->emitter->width, 5);
    EXPECT_EQ(explosion->emitter->speed->start.max, 180);
  }

  // The player explosions are shared: even lost displays use one, odd ones the other.
  EXPECT_EQ(list(Effects::playerLostEffects[0]).effectList[0], list(Effects::playerLostEffects[2]).effectList[0]);
  EXPECT_EQ(list(Effects::playerLostEffects[1]).effectList[0], list(Effects::playerLostEffects[3]).effectList[0]);
  EXPECT_NE(list(Effects::playerLostEffects[0]).effectList[0], list(Effects::playerLostEffects[1]).effectList[0]);
  EXPECT_EQ(list(Effects::playerLostEffects[0]).effectList.size(), 2u);
  EXPECT_EQ(list(Effects::playerLostEffects[4]).effectList.size(), 3u);
}

TEST_F(Registry, TheStateGetsEachSpriteContainerOnce) {
  gx::GxState back, front;
  Effects::addBackEffectsToState(back);
  Effects::addFrontEffectsToState(front);
  // Back: the two shared player explosions, the lost displays' 9 delays and
  // their animations, the extend displays' 10 delays and their animations,
  // the boss spiral's sprites.
  EXPECT_EQ(back.length, 2 + 9 * 2 + 10 * 2 + 1);
  // Front: 3 bullet explosions, 11 spark bursts, 6 actor explosions.
  EXPECT_EQ(front.length, 3 + 11 + 6);
  std::set<gx::GxBasic*> distinct(back.members.begin(), back.members.end());
  EXPECT_EQ(distinct.size(), back.members.size());
  auto* spiral =
      dynamic_cast<game::effect_detail::BossPreAppearanceEffect*>(list(Effects::bossPreAppearanceEffect).effectList[0]);
  ASSERT_NE(spiral, nullptr);
  EXPECT_EQ(back.members.back(), &spiral->sprites);
  back.clear();
  front.clear();
}

// Every effect of the set, emitted once in a running play state, shows what
// it shows and ends by itself, and every pooled position goes back.
TEST_F(Registry, EveryEffectRunsToItsEnd) {
  Effects::addBackEffectsToState(state);
  Effects::addFrontEffectsToState(state);
  const int freeVectors = bloc::Vector::pool().length();
  for (const auto& effect : Effects::all()) emitAt(effect.get(), 10, -20);
  EXPECT_EQ(bloc::Vector::pool().length(), freeVectors);
  EXPECT_GT(livingEverywhere(), 0);
  // The longest: a life display after a hit (89 frames of delay, then 60).
  frame(89 + 60 + 10);
  EXPECT_EQ(livingEverywhere(), 0);
  for (const auto& effect : Effects::all()) {
    if (auto* delay = dynamic_cast<DelayEffect*>(effect.get())) {
      EXPECT_FALSE(delay->isOn);
    }
  }
  for (const char* name : STAGE_SOUNDS) EXPECT_GT(sounds[name].plays, 0) << name;
  EXPECT_EQ(game::GameState::ignoreLowFpsRemainingFrameCount, 120);
}

// A hit that leaves the player 2 lives: the even explosion at once, the lost
// display 30 frames later, the life display 89 frames after the hit.
TEST_F(Registry, TheLostDisplayFollowsItsTimeline) {
  Effects::addBackEffectsToState(state);
  auto& parts = list(Effects::playerLostEffects[2]).effectList;
  actor::Effect* lost = inner(parts[1]);
  actor::Effect* life = inner(parts[2]);
  EXPECT_EQ(parts[0], list(Effects::playerLostEffects[0]).effectList[0]);
  emitAt(Effects::playerLostEffects[2], 0, 300);
  EXPECT_EQ(living(parts[0]), 1);
  frame(29);
  EXPECT_EQ(living(lost), 0);
  frame();
  EXPECT_EQ(living(lost), 1);
  frame(58);
  EXPECT_EQ(living(life), 0);
  frame();
  EXPECT_EQ(living(life), 1);
}

// Reaching 3 lives: the extend display after 15 frames, the life display 59
// frames after it; a hit meanwhile ends both for good.
TEST_F(Registry, TheExtendDisplayFollowsItsTimelineAndAHitEndsIt) {
  Effects::addBackEffectsToState(state);
  auto& display = list(inner(Effects::playerExtendEffects[2])).effectList;
  actor::Effect* extend = display[0];
  actor::Effect* life = inner(display[1]);
  emitAt(Effects::playerExtendEffects[2], 0, 300);
  frame(14);
  EXPECT_EQ(living(extend), 0);
  EXPECT_EQ(sounds["player_extend_sound"].plays, 0);
  frame();
  EXPECT_EQ(living(extend), 1);
  EXPECT_EQ(sounds["player_extend_sound"].plays, 1);
  frame(58);
  EXPECT_EQ(living(life), 0);
  frame();
  EXPECT_EQ(living(life), 1);

  emitAt(Effects::playerExtendEffects[2], 0, 300);
  frame(20);
  ASSERT_EQ(living(extend), 1);
  Effects::killPlayerLifeRelatedEffects();
  EXPECT_EQ(living(extend), 0);
  frame(120);
  EXPECT_EQ(living(life), 0);
}

TEST_F(Registry, KillingAllEndsEverySparkButNotTheQuietCount) {
  Effects::addFrontEffectsToState(state);
  emitAt(Effects::bossDestructionEffect, 0, -330);
  emitAt(Effects::smallEnemyDestructionEffect, 50, 50);
  frame(10);
  EXPECT_GT(livingEverywhere(), 0);
  Effects::killAllEffects();
  EXPECT_EQ(livingEverywhere(), 0);
  EXPECT_EQ(sounds["boss_destruction_sound"].plays, 1);
  EXPECT_EQ(game::GameState::ignoreLowFpsRemainingFrameCount, 120);
  // Killed effects can be emitted again.
  emitAt(Effects::smallEnemyDestructionEffect, 0, 0);
  EXPECT_GT(livingEverywhere(), 0);
}

// The play state destroys the effects' members with its own at a switch;
// the set is released after that.
TEST_F(Registry, ReleaseHandsTheActorsBackTheNullEffect) {
  gx::GxState play;
  Effects::addBackEffectsToState(play);
  Effects::addFrontEffectsToState(play);
  emitAt(Effects::bossDestructionEffect, 0, 0);
  emitAt(Effects::playerExtendEffects[1], 0, 0);
  play.update(STEP);
  play.destroy();
  Effects::release();
  EXPECT_TRUE(Effects::all().empty());
  EXPECT_TRUE(Effects::frontEffectList.empty());
  EXPECT_EQ(Effects::bossDestructionEffect, nullptr);
  EXPECT_EQ(actor::Effects::bossDestructionEffect, &actor::Effects::nullEffect);
  EXPECT_EQ(actor::Effects::playerLostEffects[0], &actor::Effects::nullEffect);
}

}  // namespace
