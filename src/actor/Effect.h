#pragma once
// What the actors play and tell: effects played at a position, the one table
// of the shared effects, the table of event handlers and the play state's
// notices. Stage play builds the real effects into the table when a stage
// loads (game/Effects.h, whose Effects is this table with the operations that
// build and free the set), fills the event table and implements the notices;
// until it does, every shared effect is the null effect.

#include <array>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "gx/GxBasic.h"

namespace gx {
class GxState;
}

namespace bloc {
class Vector;
}

namespace actor {

class ActorArmy;

// An effect played at the absolute position of a vector (resolved through the
// vector's reference). A weak position is given back to the vector pool by
// the effect that reads it. An effect is an engine object so that the ones
// that count frames can be members of the play state; it draws nothing.
class Effect : public gx::GxBasic {
 public:
  virtual void emit(bloc::Vector& position) = 0;
  // Puts into the state what must be updated and drawn for the effect to show.
  virtual void addToState(gx::GxState& state) { (void)state; }
  // Ends at once whatever the effect shows or is about to show.
  virtual void killEffects() {}
  void draw() override {}
};

// The effect that does nothing: the default explosion of every actor.
class NullEffect final : public Effect {
 public:
  void emit(bloc::Vector&) override {}
};

// The shared effects, one slot per meaning. Stage play points them at its own
// effects when a stage loads; an unset one is the null effect, never null.
struct Effects {
  static NullEffect nullEffect;
  // The explosions of bullets (both sides) and of small enemies.
  static inline Effect* bulletDestructionEffect = &nullEffect;
  static inline Effect* smallEnemyDestructionEffect = &nullEffect;
  static inline Effect* bossDamageEffect = &nullEffect;
  static inline Effect* bossPreAppearanceEffect = &nullEffect;
  static inline Effect* bossPostAppearanceEffect = &nullEffect;
  static inline Effect* bossDestructionEffect = &nullEffect;
  static inline Effect* bulletHitEffect = &nullEffect;
  static inline Effect* bulletHitDamageEffect = &nullEffect;
  static inline Effect* playerDamageEffect = &nullEffect;
  // By the spare lives left after a hit (0 to 4).
  static inline std::array<Effect*, 5> playerLostEffects = {&nullEffect, &nullEffect, &nullEffect, &nullEffect,
                                                            &nullEffect};
  // By the new spare-life count minus 1 after an extra life (0 to 4).
  static inline std::array<Effect*, 5> playerExtendEffects = {&nullEffect, &nullEffect, &nullEffect, &nullEffect,
                                                              &nullEffect};

  // Kills every effect of playerLostEffects and playerExtendEffects.
  static void killPlayerLifeRelatedEffects();
  // Points every shared effect back at the null effect.
  static void clear();
};

// The handlers of the events an army's actors raise, by event name, each
// called with the event's name, its text arguments and the army of the actor
// that raised it. Stage play's EventManager is this table with the handlers
// it registers; the army holds it through this part.
class EventTable {
 public:
  using Handler = std::function<void(const std::string&, const std::vector<std::string>&, ActorArmy&)>;
  std::unordered_map<std::string, Handler> eventMap;
};

// What the armies tell the play state. A game state that is not a play state
// (the title's live background) does not implement it and gets no notices.
class IPlayState {
 public:
  virtual ~IPlayState() = default;
  // Ends the game after `delay` seconds.
  virtual void gameOver(double delay) = 0;
  virtual void clearStage() = 0;
  // The player's army, or null.
  virtual ActorArmy* playerArmy() = 0;
};

// Stops the engine's current music when there is one.
void stopMusic();

}  // namespace actor
