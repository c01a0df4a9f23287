#pragma once
// The title screen. For now a plain screen that shows the logo in the middle
// of the game on the base state's fade in; the menus arrive later.

#include "game/GameState.h"

namespace gx {
class GxSprite;
}

namespace game {

class TitleState : public GameState {
 public:
  static inline const char* const LOGO = "assets/images/logotype.png";

  explicit TitleState(int maxSize = 0);
  void create() override;

  gx::GxSprite* logo = nullptr;
};

}  // namespace game
