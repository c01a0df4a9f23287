#pragma once
// "saving", shown beside a screen's choice while its save waits for another
// copy of the game that is saving the same file (holding the slot's lock):
// once the save has waited a quarter of a second of the game for a lock, the
// sign shows until the save's outcome comes. A save that ends sooner, or that
// waits for nothing, shows nothing. The sign counts the game's time in its
// update, as a member of its screen.

#include "game/TextSprite.h"

namespace game {

class SavingSign : public TextSprite {
 public:
  // Seconds of the game a save waits for a lock before the sign shows.
  static constexpr double DELAY = 0.25;

  // The text "saving" in its highlighted look, which reads at a glance beside
  // the highlighted row; hidden.
  SavingSign();

  // A save was asked for.
  void begin();
  // Its outcome came: hidden again.
  void end();

  void update(double elapsed) override;

 private:
  bool _pending = false;
  // The game's seconds the save has waited for a lock so far.
  double _waited = 0;
};

}  // namespace game
