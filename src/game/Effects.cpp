/*
 * Builds the effects of stage play as trees and keeps them until the next release. initialize
 * makes the leaves (sparks, animations, sounds), wraps them in lists and delays, stores each root
 * in a field and enters those with something to draw or update in the front or back list. The add
 * and kill methods walk these two lists, so a root left out of them is never added or killed here.
 * _owned holds what make creates while fields and lists hold bare pointers, so no effect may be
 * used after release.
 */
#include "game/Effects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "actor/ActorEffectSprite.h"
#include "game/BossPreAppearanceEffect.h"
#include "game/GameState.h"
#include "game/PackedFrames.h"
#include "game/Settings.h"
#include "game/SoundOrganizer.h"
#include "game/Utility.h"
#include "gx/GxState.h"
#include "gx/graphics/GxTexturePage.h"

namespace game {

namespace effect_detail {

// A member shared by several lists, such as the even explosion below, is handed to the state once
// for each list that holds it.
void ListEffect::addToState(gx::GxState& state) {
  for (Effect* e : effectList) e->addToState(state);
}

void ListEffect::killEffects() {
  for (Effect* e : effectList) e->killEffects();
}

// The owned copy is overwritten by this list's next weak emission, so a member that needs the
// position later must copy it, as DelayEffect does.
bloc::Vector& ListEffect::resolve(bloc::Vector& position) {
  if (!position.isWeak()) return position;
  position.getAbsolute(_ownedPosition);
  return _ownedPosition;
}

// With a count of 30 the wrapped effect plays on the 30th update after emit. The flag goes down
// first, so that an emission made from inside the wrapped effect can set it again.
void DelayEffect::update(double) {
  if (!isOn) return;
  if (--remainingFrameCount <= 0) {
    isOn = false;
    effect->emit(position);
  }
}

// The delay adds itself as well as its content, since without updates from the state its count
// would never run down.
void DelayEffect::addToState(gx::GxState& state) {
  state.add(this);
  effect->addToState(state);
}

// Stops both halves: an emission still being counted, and particles that an earlier one has
// already launched.
void DelayEffect::killEffects() {
  isOn = false;
  effect->killEffects();
}

void DelayEffect::emit(bloc::Vector& at) {
  remainingFrameCount = delayFrameCount;
  isOn = true;
  position.set(at);
}

// Gives the particle one animation over all its frames in order, without looping. Loading has to
// come first, because numFrames depends on the graphic and the frame size.
void prepareAnimatedParticle(gx::effects::particles::GxParticle& particle, const std::string& graphic, int frameWidth,
                             int frameHeight) {
  PackedFrames::load(particle, graphic, frameWidth, frameHeight);
  std::vector<int> frames(static_cast<std::size_t>(std::max(particle.numFrames, 0)));
  for (int i = 0; i < particle.numFrames; ++i) frames[static_cast<std::size_t>(i)] = i;
  particle.animation->add("Default", frames, ANIMATION_FRAME_RATE, false);
  particle.animation->play("Default");
  if (Settings::antialiasing) particle.set_antialiasing(true);
}

EmitterEffect::EmitterEffect() : emitter(std::make_unique<Emitter>(0, 0, 0)) {
  killFunction = [](Particle* particle) { particle->kill(); };
  emitter->set_exists(true);
  emitter->set_visible(true);
}

void EmitterEffect::addToState(gx::GxState& state) { state.add(emitter.get()); }

// Moves the shared emitter to the position and launches from there. A borrowed pool vector takes
// the absolute coordinates and goes back before the launch, so nested emissions do not pile up
// borrowed vectors.
void EmitterEffect::emit(bloc::Vector& position) {
  bloc::Vector* at = bloc::Vector::take();
  position.getAbsolute(*at);
  emitter->x = at->get_x();
  emitter->y = at->get_y();
  bloc::Vector::release(at);

  // At full frame rate the count is the quantity or every free particle,
  // whichever is less; below it the free particles are counted first.
  const double fpsRate = Utility::framerateCounter != nullptr ? Utility::framerateCounter->fpsRate : 1.0;
  int n = quantityToEmit;
  // The quantity is limited to the free particles before it is reduced: with 50 wanted, 20 free
  // and a rate of 0.9, 20 is halved to 10. Without a frame-rate counter the rate counts as full.
  if (n > 1 && fpsRate < 1) {
    const int free = emitter->length - std::max(emitter->countLiving(), 0);
    n = reducedQuantity(std::min(n, free), fpsRate);
  }
  // Free particles are launched in member order, as recycling them one by one
  // would.
  if (n > 0) emitter->launchFree(n);
}

void EmitterEffect::killEffects() { emitter->forEachExists(killFunction); }

// The factor is 1 - 5 * (1 - rate), so 50 sparks at a rate of 0.9 become 25. At 0.8 it reaches 0
// and below that it is negative, where the floor of 2 takes over.
int EmitterEffect::reducedQuantity(int quantity, double fpsRate) {
  if (quantity <= 1) return quantity;
  const double r = std::min(fpsRate, 1.0);
  return static_cast<int>(std::trunc(std::max(2.0, (1 - (1 - r) * 5) * quantity)));
}

void IgnoreLowFpsEffect::emit(bloc::Vector& position) {
  if (position.isWeak()) bloc::Vector::release(&position);
  GameState::temporarilyIgnoreLowFps();
}

}  // namespace effect_detail

// The position is resolved once, before the loop, because a weak one would be gone after the first
// member had read it.
void CompositeEffect::emit(bloc::Vector& position) {
  bloc::Vector& at = resolve(position);
  for (Effect* e : effectList) e->emit(at);
}

void RandomEffect::emit(bloc::Vector& position) {
  // Nothing can be drawn from an empty list, and size() - 1 below would wrap around; the weak
  // position still has to go back to the pool.
  if (effectList.empty()) {
    if (position.isWeak()) bloc::Vector::release(&position);
    return;
  }
  bloc::Vector& at = resolve(position);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // With five members a draw of 0.7 gives 3.5 and so index 3; each entry covers an equal fifth.
  auto index = static_cast<std::size_t>(std::floor(static_cast<double>(effectList.size()) * unit(generator())));
  if (index >= effectList.size()) index = effectList.size() - 1;
  effectList[index]->emit(at);
}

// Seeded once, on the first draw, and shared by all random effects.
std::minstd_rand& RandomEffect::generator() {
  static std::minstd_rand g{std::random_device{}()};
  return g;
}

ParticleEffect::ParticleEffect(int quantity, int frameCount, int particleCount) {
  static constexpr std::array<int, 5> FRAME_COUNTS = {15, 30, 60, 90, 120};
  // The frame count goes into both the image names and the lifespan, so a value outside this list
  // is refused before any image is loaded.
  if (std::find(FRAME_COUNTS.begin(), FRAME_COUNTS.end(), frameCount) == FRAME_COUNTS.end())
    throw std::runtime_error("[ERROR] invalid frames passed to ParticleEffect.");
  emitter->lifespan->set(frameCount / static_cast<double>(effect_detail::ANIMATION_FRAME_RATE));
  std::array<std::string, 4> images;
  for (std::size_t v = 0; v < images.size(); ++v)
    images[v] =
        "assets/images/particles/particle_" + std::to_string(frameCount) + "f_" + std::to_string(v + 1) + ".png";
  // The four images alternate over the pool, so successive free particles usually differ in look.
  for (int i = 0; i < particleCount; ++i) {
    auto particle = std::make_unique<Particle>();
    effect_detail::prepareAnimatedParticle(*particle, images[static_cast<std::size_t>(i % 4)], PARTICLE_SIZE,
                                           PARTICLE_SIZE);
    emitter->add(std::move(particle));
  }
  quantityToEmit = quantity;
}

// Makes a pool whose particles each play the whole animation once: the lifespan is the frame count
// divided by the frame rate. Speed 0 keeps them where they appear unless the caller sets another
// speed afterwards. An empty factory means plain particles.
AnimationEffect::AnimationEffect(const std::string& graphic, int particleCount, int frameWidth, int frameHeight,
                                 const ParticleFactory& particleFactory) {
  double lifespan = 0;
  for (int i = 0; i < particleCount; ++i) {
    std::unique_ptr<Particle> particle = particleFactory ? particleFactory() : std::make_unique<Particle>();
    effect_detail::prepareAnimatedParticle(*particle, graphic, frameWidth, frameHeight);
    if (i == 0) lifespan = particle->numFrames / static_cast<double>(effect_detail::ANIMATION_FRAME_RATE);
    emitter->add(std::move(particle));
  }
  emitter->lifespan->set(lifespan);
  emitter->speed->set(0);
  quantityToEmit = 1;
}

// A null organizer makes the effect silent, but the position is released all the same.
void SoundEffect::emit(bloc::Vector& position) {
  if (position.isWeak()) bloc::Vector::release(&position);
  if (soundOrganizer != nullptr) soundOrganizer->playSound(soundName);
}

namespace {

using effect_detail::DelayEffect;

// Launch and end speed from a to b, drag d on both axes.
void setMotion(effect_detail::EmitterEffect* effect, double a, double b, double d) {
  effect->emitter->speed->set(a, b);
  effect->emitter->drag->set(d, d);
}

// Frames are square: frameSize serves as both width and height.
struct ImageSize {
  const char* image;
  int frameSize;
};

// Index i: the lives going from i + 1 to i.
constexpr std::array<ImageSize, 5> LOST = {{{"assets/images/player_lost_1_0.png", 90},
                                            {"assets/images/player_lost_2_1.png", 120},
                                            {"assets/images/player_lost_3_2.png", 120},
                                            {"assets/images/player_lost_4_3.png", 138},
                                            {"assets/images/player_lost_5_4.png", 138}}};
// Index n - 1: n lives.
constexpr std::array<ImageSize, 5> LIFE = {{{"assets/images/player_life_1.png", 90},
                                            {"assets/images/player_life_2.png", 120},
                                            {"assets/images/player_life_3.png", 120},
                                            {"assets/images/player_life_4.png", 138},
                                            {"assets/images/player_life_5.png", 138}}};
// Index i: the lives going from i to i + 1.
constexpr std::array<ImageSize, 5> EXTEND = {{{"assets/images/player_extend_0_1.png", 180},
                                              {"assets/images/player_extend_1_2.png", 240},
                                              {"assets/images/player_extend_2_3.png", 240},
                                              {"assets/images/player_extend_3_4.png", 276},
                                              {"assets/images/player_extend_4_5.png", 276}}};

constexpr std::array<const char*, 3> BULLET_EXPLOSIONS = {"assets/images/bullet_explosion_1.png",
                                                          "assets/images/bullet_explosion_2.png",
                                                          "assets/images/bullet_explosion_3.png"};
constexpr std::array<const char*, 3> ACTOR_EXPLOSIONS = {"assets/images/actor_explosion_1.png",
                                                         "assets/images/actor_explosion_2.png",
                                                         "assets/images/actor_explosion_3.png"};

// The graphics the effects' particles show, each once.
std::vector<gx::graphics::GxGraphic*> graphicsOf(const std::vector<effect_detail::EmitterEffect*>& effects) {
  // Hundreds of particles share a few images, so the linear search runs over a short list. Order
  // of first use is kept.
  std::vector<gx::graphics::GxGraphic*> graphics;
  for (const effect_detail::EmitterEffect* effect : effects)
    for (const effect_detail::EmitterEffect::Particle* particle : effect->emitter->members)
      if (particle != nullptr && std::find(graphics.begin(), graphics.end(), particle->get_graphic()) == graphics.end())
        graphics.push_back(particle->get_graphic());
  return graphics;
}

}  // namespace

// Appends in order of creation. Members are built as arguments before the list that holds them, so
// they always stand earlier in _owned, which release depends on. The returned pointer stays valid
// when the vector grows, since only the owning pointers move.
template <class T, class... Args>
T* Effects::make(Args&&... args) {
  auto effect = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = effect.get();
  _owned.push_back(std::move(effect));
  return raw;
}

// Replaces the whole set, so pointers to effects taken before the call are dead after it. The new
// sounds keep the organizer pointer, and the ship displays are built with the play state; release
// the effects before either goes away.
void Effects::initialize(actor::IPlayState* playState, SoundOrganizer* soundOrganizer) {
  release();
  _owner = playState;
  auto sound = [soundOrganizer](const char* name) { return make<SoundEffect>(name, soundOrganizer); };
  // The sparks and the bullets' explosions, whose images share texture pages.
  std::vector<effect_detail::EmitterEffect*> paged;
  auto sparks = [&paged](int quantity, int frameCount, int particleCount, double a, double b, double d) {
    ParticleEffect* effect = make<ParticleEffect>(quantity, frameCount, particleCount);
    paged.push_back(effect);
    setMotion(effect, a, b, d);
    return effect;
  };
  // Each call builds three separate pools of the given size, one for each image, and an emission
  // uses just one of them. These images are not entered in `paged`.
  auto actorExplosions = [](int particleCount) {
    return make<RandomEffect>(
        std::initializer_list<Effect*>{make<AnimationEffect>(ACTOR_EXPLOSIONS[0], particleCount),
                                       make<AnimationEffect>(ACTOR_EXPLOSIONS[1], particleCount),
                                       make<AnimationEffect>(ACTOR_EXPLOSIONS[2], particleCount)});
  };

  frontEffectList.push_back(&nullEffect);

  std::array<Effect*, 3> bullet{};
  for (std::size_t i = 0; i < bullet.size(); ++i) {
    AnimationEffect* explosion = make<AnimationEffect>(BULLET_EXPLOSIONS[i], 1024);
    explosion->emitter->width = 5;
    explosion->emitter->height = 5;
    // Replaces the zero speed set by the AnimationEffect constructor, so these explosions drift.
    explosion->emitter->speed->set(60, 180);
    bullet[i] = explosion;
    paged.push_back(explosion);
  }
  // The two null entries weigh as much as two images: a destroyed bullet shows each explosion with
  // a chance of 1 in 5 and nothing with 2 in 5.
  bulletDestructionEffect =
      make<RandomEffect>(std::initializer_list<Effect*>{bullet[0], bullet[1], bullet[2], &nullEffect, &nullEffect});
  frontEffectList.push_back(bulletDestructionEffect);

  // The pools cover 128 full bursts at once: 1920 / 15 and 640 / 5 are both 128, as is the size of
  // each explosion pool. Change a quantity and its pool together to keep that.
  smallEnemyDestructionEffect = make<CompositeEffect>(std::initializer_list<Effect*>{
      sparks(15, 15, 1920, 100, 400, 100), sparks(5, 30, 640, 100, 400, 100), actorExplosions(128),
      make<RandomEffect>(
          std::initializer_list<Effect*>{sound("break_sound_1"), sound("break_sound_2"), sound("break_sound_3")}),
      sound("pop_sound")});
  frontEffectList.push_back(smallEnemyDestructionEffect);

  // These pools hold little more than one burst: while 75 of the 96 sparks are alive, the next hit
  // finds only 21 free and launches no more than those.
  bossDamageEffect = make<CompositeEffect>(std::initializer_list<Effect*>{
      sparks(75, 30, 96, 100, 400, 100), sparks(50, 60, 64, 100, 400, 100), actorExplosions(2),
      make<RandomEffect>(std::initializer_list<Effect*>{sound("boss_damage_sound_1"), sound("boss_damage_sound_2"),
                                                        sound("boss_damage_sound_3")}),
      sound("pop_sound")});
  frontEffectList.push_back(bossDamageEffect);

  AnimationEffect::ParticleFactory followsShip =
      [playState]() -> std::unique_ptr<effect_detail::EmitterEffect::Particle> {
    return std::make_unique<actor::ActorEffectSprite>(playState);
  };
  auto display = [&followsShip](const ImageSize& is) {
    return make<AnimationEffect>(is.image, 2, is.frameSize, is.frameSize, followsShip);
  };
  // Both explosions are made once and shared by the five loss effects below, so their pools of two
  // particles serve all of them.
  Effect* explosionEven = make<AnimationEffect>("assets/images/player_explosion_even.png", 2, 200, 200);
  Effect* explosionOdd = make<AnimationEffect>("assets/images/player_explosion_odd.png", 2, 290, 290);
  // Index i is the number of lives left after the loss. For i = 2 the even explosion plays at
  // once, the change from 3 to 2 follows on the 30th update and the picture for 2 lives, LIFE[1],
  // on the 89th. At i = 0 no life is left to show, and LIFE[i - 1] would lie before the table.
  for (std::size_t i = 0; i < 5; ++i) {
    CompositeEffect* lost =
        i == 0 ? make<CompositeEffect>(
                     std::initializer_list<Effect*>{explosionEven, make<DelayEffect>(display(LOST[0]), 30)})
               : make<CompositeEffect>(std::initializer_list<Effect*>{i % 2 == 0 ? explosionEven : explosionOdd,
                                                                      make<DelayEffect>(display(LOST[i]), 30),
                                                                      make<DelayEffect>(display(LIFE[i - 1]), 89)});
    playerLostEffects[i] = lost;
    backEffectList.push_back(lost);

    // For i = 2 the change from 2 to 3 lives and the sound start on the 15th update, and only then
    // does the inner delay begin its own count of 60 towards the picture for 3 lives, LIFE[2].
    // Killing the outer delay also cancels the inner one.
    DelayEffect* extend = make<DelayEffect>(
        make<CompositeEffect>(std::initializer_list<Effect*>{
            display(EXTEND[i]), make<DelayEffect>(display(LIFE[i]), 60), sound("player_extend_sound")}),
        15);
    playerExtendEffects[i] = extend;
    backEffectList.push_back(extend);
  }

  // At full frame rate one hit launches 100 sparks, 50 of each lifetime. Each pool has 64, so a
  // second hit straight after finds 14 free in each.
  playerDamageEffect = make<CompositeEffect>(std::initializer_list<Effect*>{
      sparks(50, 30, 64, 150, 400, 300), sparks(50, 60, 64, 150, 400, 300), sound("player_damage_sound")});
  frontEffectList.push_back(playerDamageEffect);

  bossPreAppearanceEffect = make<CompositeEffect>(std::initializer_list<Effect*>{
      make<effect_detail::BossPreAppearanceEffect>(), sound("boss_pre_appearance_sound")});
  backEffectList.push_back(bossPreAppearanceEffect);

  // IgnoreLowFpsEffect holds back the low frame-rate notice while this burst of 150 sparks plays;
  // the two sounds start together.
  bossPostAppearanceEffect = make<CompositeEffect>(std::initializer_list<Effect*>{
      sparks(100, 30, 128, 200, 700, 400), sparks(50, 60, 64, 200, 700, 400), sound("boss_post_appearance_sound_1"),
      sound("boss_post_appearance_sound_2"), make<effect_detail::IgnoreLowFpsEffect>()});
  frontEffectList.push_back(bossPostAppearanceEffect);

  // The largest burst, 350 sparks with lifetimes of 60, 90 and 120 frames, so it thins out in
  // stages.
  bossDestructionEffect = make<CompositeEffect>(std::initializer_list<Effect*>{
      sparks(150, 60, 160, 50, 500, 50), sparks(100, 90, 128, 50, 500, 50), sparks(100, 120, 128, 50, 500, 50),
      sound("boss_destruction_sound"), sound("pop_sound"), make<effect_detail::IgnoreLowFpsEffect>()});
  frontEffectList.push_back(bossDestructionEffect);

  // A frame full of sparks and explosions, their images mixed, draws in a batch or two instead of
  // one for every change of image.
  gx::graphics::GxTexturePage::build(graphicsOf(paged));

  // Plain sounds have nothing to draw or update, so they stand in neither list.
  bulletHitEffect = sound("hit_sound");
  bulletHitDamageEffect = sound("loud_hit_sound");
}

void Effects::addBackEffectsToState(gx::GxState& state) {
  for (Effect* effect : backEffectList) effect->addToState(state);
}

void Effects::addFrontEffectsToState(gx::GxState& state) {
  for (Effect* effect : frontEffectList) effect->addToState(state);
}

// Also cancels delays still counting, so no life display appears after the kill. Sounds already
// playing are not stopped here.
void Effects::killAllEffects() {
  for (Effect* effect : frontEffectList) effect->killEffects();
  for (Effect* effect : backEffectList) effect->killEffects();
}

// The two lists are emptied before the effects are freed, so they never hold a dangling pointer.
// It can run on an empty set, as it does at the first initialize.
void Effects::release() {
  clear();
  frontEffectList.clear();
  backEffectList.clear();
  // Lists hold their members by reference: free the lists first.
  for (auto it = _owned.rbegin(); it != _owned.rend(); ++it) it->reset();
  // Only empty pointers are left by now; clear alone would not promise the order in which elements
  // are destroyed.
  _owned.clear();
  _owner = nullptr;
}

// Lets a play state clean up late: if another one has initialized the effects meanwhile, the owner
// no longer matches and the newer set stays. A null owner never releases anything.
void Effects::releaseFor(const actor::IPlayState* owner) {
  if (owner != nullptr && owner == _owner) release();
}

}  // namespace game
