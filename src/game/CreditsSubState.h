#pragma once
// The credit pages over the title screen: page images shown one after the
// other, centred on the title's view. A decision or cancel press turns to the
// next page and on the last page closes the overlay, with the cursor sound
// either way; presses in the first ten updates after opening or turning are
// lost, and a key or button that was down when the pages opened turns none
// until it has gone up (see FreshInput). The title behind stays drawn but is
// not updated, so the overlay takes the global keys (ALT+F12, ALT+F11) itself.

#include <cstdint>
#include <functional>
#include <string>

#include "game/Menu.h"
#include "game/SettingsSubState.h"
#include "gx/GxSubState.h"

namespace gx {
class GxSprite;
}

namespace game {

class GameState;
class SoundOrganizer;
class UserInput;

class CreditsSubState : public gx::GxSubState {
 public:
  explicit CreditsSubState(uint32_t bgColor = 0);

  // The page image of page `number` (from 1).
  static std::string pagePath(int number);

  // The title screen: its organizer plays the sounds, its fade is the one
  // ALT+F12 runs.
  template <class Parent>
  CreditsSubState* setParentState(Parent* state) {
    parentState = state;
    soundOrganizer = state != nullptr ? detail::organizerOf(state->soundOrganizer) : nullptr;
    return this;
  }
  CreditsSubState* setUserInput(UserInput* input);

  void create() override;
  void update(double elapsed) override;
  // Shows page `number`; the sprite keeps its position.
  void setGraphic(int number = 1);

  UserInput* userInput = nullptr;
  GameState* parentState = nullptr;
  SoundOrganizer* soundOrganizer = nullptr;
  gx::GxSprite* creditsSprite = nullptr;
  int currentPageNumber = 1;
  int maxPageNumber = 2;
  int remainingWaitFrameCount = 10;

 private:
  void playCursorSound();
  bool pageInput() const;

  FreshInput _input;
};

}  // namespace game
