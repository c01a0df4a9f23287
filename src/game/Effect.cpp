#include "game/Effect.h"

#include <cmath>

#include "game/GameState.h"
#include "game/SoundOrganizer.h"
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

void DelayEffect::emit(bloc::Vector& at) {
  remainingFrameCount = delayFrameCount;
  isOn = true;
  position.set(at);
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
  if (index >= effectList.size()) index = effectList.size() - 1;
  effectList[index]->emit(at);
}

std::minstd_rand& RandomEffect::generator() {
  static std::minstd_rand g{std::random_device{}()};
  return g;
}

void SoundEffect::emit(bloc::Vector& position) {
  if (position.isWeak()) bloc::Vector::release(&position);
  if (soundOrganizer != nullptr) soundOrganizer->playSound(soundName);
}

}  // namespace game
