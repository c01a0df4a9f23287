#include "game/TitleState.h"

#include "game/Settings.h"
#include "gx/GxG.h"
#include "gx/GxSprite.h"

namespace game {

TitleState::TitleState(int maxSize) : GameState(maxSize) {}

void TitleState::create() {
  auto sprite = std::make_unique<gx::GxSprite>();
  sprite->loadGraphic(std::string(LOGO));
  sprite->set_antialiasing(Settings::antialiasing);
  sprite->setPosition((gx::GxG::width - sprite->get_width()) / 2, (gx::GxG::height - sprite->get_height()) / 2);
  logo = add(std::move(sprite));
  GameState::create();
}

}  // namespace game
