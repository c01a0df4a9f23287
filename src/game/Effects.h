#pragma once
// Every effect of stage play, built once per stage load with its fixed
// images, particle counts, speeds, delays and sounds, and sorted into the
// effects drawn behind the actors (the player's life displays, the boss's
// pre-appearance spiral) and those drawn in front of them (explosions and
// sparks). The actor layer's shared effect table points at this set while it
// lives.
//
// Lifetime: the set belongs to the play state it was built for. That state
// holds the emitters and delays as members without owning them; release()
// (or the next initialize) frees the set, so call it only once that state
// has been destroyed, and before anything could emit the set again. A play
// state that goes calls releaseFor(itself): a state that never loaded its
// stage (the next stage still waiting behind a fade) leaves the set alone.

#include <array>
#include <memory>
#include <vector>

#include "game/Effect.h"

namespace actor {
class IPlayState;
}

namespace gx {
class GxState;
}

namespace game {

class SoundOrganizer;

class Effects {
 public:
  Effects() = delete;

  // Null until the first initialize; every initialize replaces them all.
  static inline Effect* nullEffect = nullptr;
  static inline RandomEffect* bulletDestructionEffect = nullptr;
  static inline CompositeEffect* smallEnemyDestructionEffect = nullptr;
  static inline CompositeEffect* bossDamageEffect = nullptr;
  static inline SoundEffect* bulletHitEffect = nullptr;
  static inline SoundEffect* bulletHitDamageEffect = nullptr;
  // By the lives left after a hit (0 to 4).
  static inline std::array<CompositeEffect*, 5> playerLostEffects{};
  // By the new life count minus 1 (0 to 4).
  static inline std::array<effect_detail::DelayEffect*, 5> playerExtendEffects{};
  static inline CompositeEffect* playerDamageEffect = nullptr;
  static inline CompositeEffect* bossPreAppearanceEffect = nullptr;
  static inline CompositeEffect* bossPostAppearanceEffect = nullptr;
  static inline CompositeEffect* bossDestructionEffect = nullptr;
  static inline std::vector<Effect*> frontEffectList;
  static inline std::vector<Effect*> backEffectList;

  // Builds the whole set (freeing the previous one) for a play state whose
  // sound organizer has loaded the "stage_sounds" category, and points the
  // actor layer's shared effects at it. The life displays follow the first
  // living ship of playState's player army.
  static void initialize(actor::IPlayState* playState, SoundOrganizer* soundOrganizer);
  static void addBackEffectsToState(gx::GxState& state);
  static void addFrontEffectsToState(gx::GxState& state);
  // Ends everything shown or pending: front effects, then back effects.
  static void killAllEffects();
  static void killPlayerLifeRelatedEffects();
  // Frees the set; the statics go back to null and the actor layer's shared
  // effects to its null effect.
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
