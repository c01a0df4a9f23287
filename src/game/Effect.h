#pragma once
// The effects of stage play that hold no sprites of their own: lists that
// play all their members or one at random, a delay counted in frames, a
// sound, and the silencing of the low frame-rate notice. The base classes
// live in the actor layer so that actors can emit effects.

#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "actor/Effect.h"
#include "bloc/Vector.h"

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

}  // namespace effect_detail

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

}  // namespace game
