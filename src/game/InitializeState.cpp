/*
 * Does the base step and resets the parser before the title state is made; while no game object is
 * set, that title is destroyed as update returns.
 */
#include "game/InitializeState.h"

#include "bloc/parser/Parser.h"
#include "game/Settings.h"
#include "game/TitleState.h"
#include "gx/GxG.h"
#include "gx/GxGame.h"

namespace game {

void InitializeState::update(double elapsed) {
  gx::GxState::update(elapsed);
  bloc::parser::Parser::reset();
  auto title = std::make_unique<TitleState>();
  if (Settings::screenSize == ScreenSize::Size720x960 || Settings::screenSize == ScreenSize::Size720x1280)
    title->fadeInColor = 0xFF000000;
  if (gx::GxG::game != nullptr) gx::GxG::game->switchTo(std::move(title));
}

}  // namespace game
