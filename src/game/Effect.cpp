/*
 * Carries an emission from its trigger down to what is seen or heard: emit passes a position
 * through lists and delays to emitters, which launch particles they already hold, or to sounds. A
 * weak position is on loan from a pool, so effects that ignore it release it, and lists copy it
 * before sharing it among members. addToState hands the state what needs updating or drawing and
 * must come before emissions can show; killEffects cancels pending delays and kills particles
 * still in use.
 */
#include "game/Effect.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "game/GameState.h"
#include "game/Settings.h"
#include "game/SoundOrganizer.h"
#include "game/Utility.h"
#include "gx/GxState.h"

namespace game {

namespace effect_detail {

void ListEffect::addToState(gx::GxState& state) {
  for (Effect* e : effectList) e->addToState(state);
}

void ListEffect::killEffects() {
  for (Effect* e : effectList) e->killEffects();
}

bloc::Vector& ListEffect::resolve(bloc::Vector& position) {
  if (!position.isWeak()) return position;
  position.getAbsolute(_ownedPosition);
  return _ownedPosition;
}

// A count of 3 goes to 2, 1, 0 and emits on the third update; a count of 0 or less emits on the
// next one. isOn is cleared before emitting, so a wrapped effect that emits this one again starts
// a new count that survives.
void DelayEffect::update(double) {
  if (!isOn) return;
  if (--remainingFrameCount <= 0) {
    isOn = false;
    effect->emit(position);
  }
}

void DelayEffect::addToState(gx::GxState& state) {
  state.add(this);
  effect->addToState(state);
}

void DelayEffect::killEffects() {
  isOn = false;
  effect->killEffects();
}

// The coordinates are copied because the caller may reuse its vector before the delay ends, as a
// list does with its owned copy.
void DelayEffect::emit(bloc::Vector& at) {
  remainingFrameCount = delayFrameCount;
  isOn = true;
  position.set(at);
}

void prepareAnimatedParticle(gx::effects::particles::GxParticle& particle, const std::string& graphic, int frameWidth,
                             int frameHeight) {
  particle.loadGraphic(graphic, true, frameWidth, frameHeight);
  // Sized after loading, which sets numFrames; the clamp keeps a negative count from turning into
  // a huge unsigned size.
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
  if (n > 1 && fpsRate < 1) {
    // The clamp treats a negative living count as zero, so free never exceeds the member count.
    const int free = emitter->length - std::max(emitter->countLiving(), 0);
    n = reducedQuantity(std::min(n, free), fpsRate);
  }
  // Free particles are launched in member order, as recycling them one by one
  // would.
  if (n > 0) emitter->launchFree(n);
}

void EmitterEffect::killEffects() { emitter->forEachExists(killFunction); }

// Each 1% of lost frame rate takes 5% off the quantity: 75 at a rate of 0.9 is halved to 37.5 and
// cut to 37. From 0.8 downwards the floor of 2 applies. It cannot raise the count, since
// quantities of 1 or less have already returned.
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

void CompositeEffect::emit(bloc::Vector& position) {
  bloc::Vector& at = resolve(position);
  for (Effect* e : effectList) e->emit(at);
}

void RandomEffect::emit(bloc::Vector& position) {
  if (effectList.empty()) {
    if (position.isWeak()) bloc::Vector::release(&position);
    return;
  }
  bloc::Vector& at = resolve(position);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  auto index = static_cast<std::size_t>(std::floor(static_cast<double>(effectList.size()) * unit(generator())));
  // Rounding may let the draw reach 1.0, which would index one past the end.
  if (index >= effectList.size()) index = effectList.size() - 1;
  effectList[index]->emit(at);
}

std::minstd_rand& RandomEffect::generator() {
  static std::minstd_rand g{std::random_device{}()};
  return g;
}

ParticleEffect::ParticleEffect(int quantity, int frameCount, int particleCount) {
  static constexpr std::array<int, 5> FRAME_COUNTS = {15, 30, 60, 90, 120};
  if (std::find(FRAME_COUNTS.begin(), FRAME_COUNTS.end(), frameCount) == FRAME_COUNTS.end())
    throw std::runtime_error("[ERROR] invalid frames passed to ParticleEffect.");
  emitter->lifespan->set(frameCount / static_cast<double>(effect_detail::ANIMATION_FRAME_RATE));
  std::array<std::string, 4> images;
  // Particles take the four images in turn: particle 5 gets 5 % 4 = 1, the file ending in
  // "_2.png".
  for (std::size_t v = 0; v < images.size(); ++v)
    images[v] =
        "assets/images/particles/particle_" + std::to_string(frameCount) + "f_" + std::to_string(v + 1) + ".png";
  for (int i = 0; i < particleCount; ++i) {
    auto particle = std::make_unique<Particle>();
    effect_detail::prepareAnimatedParticle(*particle, images[static_cast<std::size_t>(i % 4)], PARTICLE_SIZE,
                                           PARTICLE_SIZE);
    emitter->add(std::move(particle));
  }
  quantityToEmit = quantity;
}

AnimationEffect::AnimationEffect(const std::string& graphic, int particleCount, int frameWidth, int frameHeight,
                                 const ParticleFactory& particleFactory) {
  double lifespan = 0;
  for (int i = 0; i < particleCount; ++i) {
    std::unique_ptr<Particle> particle = particleFactory ? particleFactory() : std::make_unique<Particle>();
    effect_detail::prepareAnimatedParticle(*particle, graphic, frameWidth, frameHeight);
    // The first particle sets the lifespan for all, which works because they load the same
    // graphic; with no particles it stays 0.
    if (i == 0) lifespan = particle->numFrames / static_cast<double>(effect_detail::ANIMATION_FRAME_RATE);
    emitter->add(std::move(particle));
  }
  emitter->lifespan->set(lifespan);
  emitter->speed->set(0);
  quantityToEmit = 1;
}

void SoundEffect::emit(bloc::Vector& position) {
  if (position.isWeak()) bloc::Vector::release(&position);
  if (soundOrganizer != nullptr) soundOrganizer->playSound(soundName);
}

}  // namespace game
