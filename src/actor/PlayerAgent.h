#pragma once
// The two actors whose damage rules differ: the player's ship, which counts
// hits against a stock of spare lives, earns extra lives from kills and is
// invincible for a while after each hit; and a boss, which only loses health
// and is ended by its behaviour, never by damage.

#include <cstdint>
#include <functional>

#include "actor/ActorSprite.h"

namespace actor {

class PlayerAgent : public Agent {
 public:
  PlayerAgent();

  // Kills earn extra lives.
  bool extendable = true;
  // Spare lives given by resetContents.
  int32_t initialLifeStock = 3;
  // Called at every hit, the last one included.
  std::function<void()> onDied;
  // Spare lives, at most MAX_LIFE_STOCK; below 0 the ship is gone.
  int32_t lifeStock = 0;
  int32_t remainingInvincibilityFrameCount = 0;

  // Invincibility countdown and extra lives, then the actor's update.
  void update(double elapsed) override;
  ActorSprite* resetContents() override;
  // One hit whatever the damage; true when it removed the ship. A ship that
  // is gone or invincible takes no hit.
  bool receiveDamage(double damage) override;
  // Adds spare lives up to the maximum; nothing for a ship that is gone.
  void extend(int32_t value = 1);

  static constexpr int32_t MAX_LIFE_STOCK = 5;
  static constexpr int32_t KILLS_PER_EXTEND = 30;
  static constexpr int32_t INVINCIBILITY_FRAMES = 300;

 private:
  void resetShip();
};

class BossSprite : public ActorSprite {
 public:
  BossSprite() { isBoss = true; }
  // Lowers health; never kills.
  bool receiveDamage(double damage) override {
    health -= damage;
    return false;
  }
};

}  // namespace actor
