#pragma once
// The effects of stage play and the set of them that a stage uses.
//
// The kinds: lists that play all their members or one at random, a delay
// counted in frames, a sound, the silencing of the low frame-rate notice, and
// the particle effects (sparks and explosion animations) that own an emitter
// filled with every sprite they will ever show. Their base class lives in the
// actor layer so that actors can emit effects.
//
// The set: every effect of stage play, built once per stage load with its
// fixed images, particle counts, speeds, delays and sounds, and sorted into
// the effects drawn behind the actors (the player's life displays, the boss's
// pre-appearance spiral) and those drawn in front of them (explosions and
// sparks). Effects is the actor layer's table of shared effects with the
// operations that build and free the set: initialize points the table's slots
// at the set, release points them back at the null effect.
//
// Lifetime: the set belongs to the play state it was built for. That state
// holds the emitters and delays as members without owning them; release()
// (or the next initialize) frees the set, so call it only once that state
// has been destroyed, and before anything could emit the set again. A play
// state that goes calls releaseFor(itself): a state that never loaded its
// stage (the next stage still waiting behind a fade) leaves the set alone.

#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "actor/Effect.h"
#include "bloc/Vector.h"
#include "gx/effects/particles/GxParticle.h"
#include "gx/effects/particles/GxTypedEmitter.h"

namespace actor {
class IPlayState;
}

namespace gx {
class GxState;
}

namespace game {

class SoundOrganizer;

using actor::Effect;
using actor::NullEffect;

namespace effect_detail {

// An effect made of other effects, held by reference. The same effect may
// stand in several lists or several times in one.
class ListEffect : public Effect {
 public:
  explicit ListEffect(std::initializer_list<Effect*> effects) : effectList(effects) {}
  std::vector<Effect*> effectList;
  void addToState(gx::GxState& state) override;
  void killEffects() override;

 protected:
  // The position to hand to members: a weak position is read once into an
  // owned copy (and given back to the pool), so that every member sees it and
  // none releases it; any other position is passed on as it is.
  bloc::Vector& resolve(bloc::Vector& position);

 private:
  bloc::Vector _ownedPosition;
};

// Emits the wrapped effect a number of frame updates after its own emission.
// One emission is pending at most: emitting again restarts the count.
class DelayEffect : public Effect {
 public:
  DelayEffect(Effect* effect, int delayFrameCount) : effect(effect), delayFrameCount(delayFrameCount) {}
  Effect* effect;
  int delayFrameCount;
  int remainingFrameCount = 0;
  bool isOn = false;
  // Bare coordinates of the pending emission (a relative position is not
  // followed).
  bloc::Vector position;
  void update(double elapsed) override;
  void addToState(gx::GxState& state) override;
  void killEffects() override;
  void emit(bloc::Vector& position) override;
};

// Keeps the low frame-rate notice off for a while.
class IgnoreLowFpsEffect : public Effect {
 public:
  void emit(bloc::Vector& position) override;
};

// Effect animations run at this rate, once, from their first frame.
constexpr int ANIMATION_FRAME_RATE = 60;
// Loads an animated graphic (frame size 0: the default) into a particle and
// starts its animation "Default" over every frame.
void prepareAnimatedParticle(gx::effects::particles::GxParticle& particle, const std::string& graphic,
                             int frameWidth = 0, int frameHeight = 0);

// An effect that owns one emitter: an emission moves the emitter to the
// absolute position and launches free particles, fewer while the frame rate
// is low. The emitter never runs timed or burst emission of its own.
class EmitterEffect : public Effect {
 public:
  using Particle = gx::effects::particles::GxParticle;
  using Emitter = gx::effects::particles::GxTypedEmitter<Particle>;

  EmitterEffect();
  std::unique_ptr<Emitter> emitter;
  // Particles launched per emission before the frame-rate reduction.
  int quantityToEmit = 0;
  // What killEffects does to each existing particle.
  void (*killFunction)(Particle*) = nullptr;

  void addToState(gx::GxState& state) override;
  void emit(bloc::Vector& position) override;
  void killEffects() override;

  // How many of `quantity` particles to launch at a frame-rate ratio (frames
  // drawn / draw rate; above 1 counts as 1): 5 % fewer for every 0.01 below
  // 1, never fewer than 2; a single particle is never reduced.
  static int reducedQuantity(int quantity, double fpsRate);
};

}  // namespace effect_detail

// Sparks: particles of four image variants, each playing its animation of a
// fixed number of frames once and living exactly that long.
class ParticleEffect : public effect_detail::EmitterEffect {
 public:
  // frameCount: 15, 30, 60, 90 or 120; anything else throws
  // "[ERROR] invalid frames passed to ParticleEffect.".
  ParticleEffect(int quantity, int frameCount, int particleCount = 1024);
  static constexpr int PARTICLE_SIZE = 18;
};

// One explosion animation per emission, from particles that all show one
// animated image and die with its last frame.
class AnimationEffect : public effect_detail::EmitterEffect {
 public:
  using ParticleFactory = std::function<std::unique_ptr<Particle>()>;
  // frameWidth / frameHeight 0: square frames as tall as the image. Without
  // a factory the particles are plain.
  AnimationEffect(const std::string& graphic, int particleCount, int frameWidth = 0, int frameHeight = 0,
                  const ParticleFactory& particleFactory = nullptr);
};

// Emits every member, in list order, at the same position.
class CompositeEffect : public effect_detail::ListEffect {
 public:
  using ListEffect::ListEffect;
  void emit(bloc::Vector& position) override;
};

// Emits one member drawn at random; a member's chance is its share of the
// list (the null effect gives "nothing" a weight).
class RandomEffect : public effect_detail::ListEffect {
 public:
  using ListEffect::ListEffect;
  void emit(bloc::Vector& position) override;
  // The generator of every draw (the standard library's, not the engine's).
  static std::minstd_rand& generator();
};

// Plays a sound of the organizer by id; the position is not used.
class SoundEffect : public Effect {
 public:
  SoundEffect(std::string soundName, SoundOrganizer* soundOrganizer)
      : soundName(std::move(soundName)), soundOrganizer(soundOrganizer) {}
  std::string soundName;
  SoundOrganizer* soundOrganizer;
  void emit(bloc::Vector& position) override;
};

class Effects : public actor::Effects {
 public:
  Effects() = delete;

  // The set's effects by where they are drawn, in the order they were built.
  static inline std::vector<Effect*> frontEffectList;
  static inline std::vector<Effect*> backEffectList;

  // Builds the whole set (freeing the previous one) for a play state whose
  // sound organizer has loaded the "stage_sounds" category, and points the
  // table's slots at it. The life displays follow the first
  // living ship of playState's player army.
  static void initialize(actor::IPlayState* playState, SoundOrganizer* soundOrganizer);
  static void addBackEffectsToState(gx::GxState& state);
  static void addFrontEffectsToState(gx::GxState& state);
  // Ends everything shown or pending: front effects, then back effects.
  static void killAllEffects();
  // Frees the set; every slot goes back to the null effect.
  static void release();
  // release() when the set was built for owner; otherwise nothing.
  static void releaseFor(const actor::IPlayState* owner);

  // Every effect object of the set, in the order it was built.
  static const std::vector<std::unique_ptr<Effect>>& all() { return _owned; }

 private:
  template <class T, class... Args>
  static T* make(Args&&... args);

  static inline std::vector<std::unique_ptr<Effect>> _owned;
  static inline const actor::IPlayState* _owner = nullptr;
};

}  // namespace game
