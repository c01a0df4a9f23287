#include "game/Effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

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
            (std::vector<actor::Effect*>{&Effects::nullEffect, Effects::bulletDestructionEffect,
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

  // Every slot of the table the actors read points into the set.
  auto inSet = [](const actor::Effect* effect) {
    return std::any_of(Effects::all().begin(), Effects::all().end(),
                       [effect](const auto& owned) { return owned.get() == effect; });
  };
  for (const actor::Effect* slot :
       {Effects::bulletDestructionEffect, Effects::smallEnemyDestructionEffect, Effects::bossDamageEffect,
        Effects::bossPreAppearanceEffect, Effects::bossPostAppearanceEffect, Effects::bossDestructionEffect,
        Effects::bulletHitEffect, Effects::bulletHitDamageEffect, Effects::playerDamageEffect})
    EXPECT_TRUE(inSet(slot));
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_TRUE(inSet(Effects::playerLostEffects[i])) << i;
    EXPECT_TRUE(inSet(Effects::playerExtendEffects[i])) << i;
  }

  // Bullet explosions: three images and the null effect twice.
  auto& bullets = list(Effects::bulletDestructionEffect).effectList;
  ASSERT_EQ(bullets.size(), 5u);
  EXPECT_EQ(bullets[3], &Effects::nullEffect);
  EXPECT_EQ(bullets[4], &Effects::nullEffect);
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

// A stretch of boss-fight effect frames: the boss appears while 64 enemies
// explode, more explode as the first sparks die out, and some sparks are
// ended between emissions of one frame. Which particles launch, where every
// living one is and what it shows are pinned frame by frame (the living count
// and a digest of all of it), so that a faster walk over the particles cannot
// change what is played.
TEST_F(Registry, ABossFightStretchOfEffectFramesPlaysAsPinned) {
  gx::GxG::random->resetSeed(7);
  game::RandomEffect::generator().seed(3);
  gx::GxState play;
  Effects::addBackEffectsToState(play);
  Effects::addFrontEffectsToState(play);
  auto* sparks = dynamic_cast<EmitterEffect*>(list(Effects::smallEnemyDestructionEffect).effectList[0]);
  ASSERT_NE(sparks, nullptr);
  auto explode = [](int count, double dx) {
    for (int i = 0; i < count; ++i)
      emitAt(Effects::smallEnemyDestructionEffect, -300 + 9.5 * i + dx, -200 + (i % 8) * 40);
  };

  std::uint64_t digest = 14695981039346656037ull;
  auto mix = [&digest](long long value) { digest = (digest ^ static_cast<std::uint64_t>(value)) * 1099511628211ull; };
  auto mixParticle = [&mix](std::size_t effect, std::size_t slot, gx::effects::particles::GxParticle& p) {
    mix(static_cast<long long>(effect));
    mix(static_cast<long long>(slot));
    mix(std::llround(p.get_x() * 64));
    mix(std::llround(p.get_y() * 64));
    mix(p.animation != nullptr ? p.animation->get_frameIndex() : -1);
    mix(std::llround(p.get_alpha() * 1000));
  };
  std::vector<int> living;
  for (int f = 0; f < 40; ++f) {
    if (f == 0) {
      emitAt(Effects::bossPreAppearanceEffect, 0, -330);
      emitAt(Effects::bossPostAppearanceEffect, 0, -330);
      explode(64, 0);
    } else if (f == 20) {
      explode(16, 3);
    } else if (f == 22) {
      // Every seventh living spark ends, then the same frame explodes again.
      int seen = 0;
      for (auto* p : sparks->emitter->members)
        if (p->get_exists() && seen++ % 7 == 0) p->kill();
      explode(8, 5);
    }
    play.update(STEP);
    int count = 0;
    for (std::size_t e = 0; e < Effects::all().size(); ++e) {
      actor::Effect* effect = Effects::all()[e].get();
      std::vector<gx::effects::particles::GxParticle*> members;
      if (auto* emitter = dynamic_cast<EmitterEffect*>(effect))
        members.assign(emitter->emitter->members.begin(), emitter->emitter->members.end());
      else if (auto* boss = dynamic_cast<game::effect_detail::BossPreAppearanceEffect*>(effect))
        members.assign(boss->sprites.members.begin(), boss->sprites.members.end());
      for (std::size_t slot = 0; slot < members.size(); ++slot) {
        if (members[slot] == nullptr || !members[slot]->get_exists()) continue;
        ++count;
        mixParticle(e, slot, *members[slot]);
      }
    }
    living.push_back(count);
  }
  EXPECT_EQ(living,
            (std::vector<int>{1500, 1500, 1500, 1500, 1500, 1500, 1500, 1500, 1500, 1500, 1500, 1500, 1500, 1500,
                              1500, 540,  540,  540,  540,  540,  876,  876,  1009, 1009, 1009, 1009, 1009, 1009,
                              1009, 1009, 525,  525,  525,  525,  525,  320,  320,  200,  200,  200}));
  EXPECT_EQ(digest, 0xa464fbe2080b6e89ull) << std::hex << digest;
  play.clear();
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
  EXPECT_EQ(actor::Effects::bossDestructionEffect, &actor::Effects::nullEffect);
  EXPECT_EQ(actor::Effects::playerLostEffects[0], &actor::Effects::nullEffect);
}

}  // namespace
