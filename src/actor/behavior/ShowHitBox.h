#pragma once
// While the player brakes, the spot that bullets must hit is shown at the
// centre of the ship, which turns translucent; the display fades in and out
// over ten frames. One per ship: it keeps the fade level.

#include <cstdint>
#include <memory>

#include "actor/BasicSprite.h"
#include "actor/behavior/Behavior.h"

namespace gx {
class GxState;
}

namespace actor {
class UserInputState;
}

namespace actor::behavior {

namespace show_hit_box {

// A sprite that keeps itself centred on another sprite's hit box when drawn.
class DependentSprite final : public game::BasicSprite {
 public:
  DependentSprite();
  // Hides itself once the reference is hidden; moves only while the
  // reference is active.
  void update(double elapsed) override;
  void draw() override;
  void setReference(game::BasicSprite& sprite) { referenceSprite = &sprite; }

  game::BasicSprite* referenceSprite;

 private:
  // The reference until a real one is set.
  std::unique_ptr<game::BasicSprite> _placeholder;
};

}  // namespace show_hit_box

class ShowHitBox final : public Behavior {
 public:
  // The hit-box sprite becomes a member of the state, which owns it.
  ShowHitBox(gx::GxState& state, UserInputState& userInput);
  void run(ActorSprite& actor) override;

  UserInputState& userInput;
  show_hit_box::DependentSprite* hitBoxSprite;
  int32_t fadeMaxLevel = 10;
  int32_t fadeLevel = 0;

  static constexpr const char* IMAGE = "assets/images/player_hitbox.png";
  // The ship's opacity with the hit box fully shown is 1 minus this.
  static constexpr double SHIP_FADE = 0.7;
};

}  // namespace actor::behavior
