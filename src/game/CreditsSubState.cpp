/*
 * Turns through the numbered images on one sprite, which create makes and setGraphic reloads. Each
 * update refreshes the input, then counts down the wait or acts on a press, and handles the global
 * keys last. setUserInput must come before create, which builds its input reader from that
 * pointer.
 */
#include "game/CreditsSubState.h"

#include "game/GameState.h"
#include "game/Settings.h"
#include "game/SoundOrganizer.h"
#include "game/UserInput.h"
#include "gx/GxSprite.h"

namespace game {

CreditsSubState::CreditsSubState(uint32_t bgColor) : gx::GxSubState(bgColor) {}

std::string CreditsSubState::pagePath(int number) {
  return "assets/images/credits_screen_" + std::to_string(number) + ".png";
}

CreditsSubState* CreditsSubState::setUserInput(UserInput* input) {
  userInput = input;
  return this;
}

void CreditsSubState::create() {
  gx::GxSubState::create();
  _input = FreshInput(userInput);
  _input.open();
  auto sprite = std::make_unique<gx::GxSprite>(0, 0);
  creditsSprite = sprite.get();
  setGraphic();
  // Centred after loading, since the size comes from the image.
  creditsSprite->setPosition(-creditsSprite->get_width() / 2, -creditsSprite->get_height() / 2);
  if (Settings::antialiasing) creditsSprite->set_antialiasing(true);
  add(std::move(sprite));
  // Closing gets its sound here, so the last-page branch in update plays none itself.
  closeCallback = [this] { playCursorSound(); };
}

void CreditsSubState::setGraphic(int number) {
  if (creditsSprite != nullptr) creditsSprite->loadGraphic(pagePath(number));
}

void CreditsSubState::playCursorSound() {
  if (soundOrganizer != nullptr) soundOrganizer->playSound("cursor_move_sound");
}

bool CreditsSubState::pageInput() const {
  return _input.justPressed(UserInput::Action::Decide) || _input.justPressed(UserInput::Action::Cancel);
}

void CreditsSubState::update(double) {
  // The page is a still image: the members need no update.
  _input.update();
  // From 10, ten updates only count down and the eleventh is the first to look for a press.
  if (remainingWaitFrameCount > 0) {
    --remainingWaitFrameCount;
  } else if (pageInput()) {
    if (currentPageNumber >= maxPageNumber) {
      close();
    } else {
      ++currentPageNumber;
      setGraphic(currentPageNumber);
      playCursorSound();
      remainingWaitFrameCount = 10;
    }
  }
  if (parentState != nullptr) GameState::handleGlobalKeys(*parentState);
}

}  // namespace game
