#pragma once
// The settings screen: an overlay the title screen opens over itself. A
// vertical menu of the player's settings with their values beside them; up and
// down walk the items, left and right change the highlighted value at once.
// What the player sees or hears applies at once (language, volumes, full
// screen, frame rate); the screen size takes effect at the next start, and a
// notice says so while it differs from the running one. Nothing is written
// until "save_and_exit"; leaving without saving (also the cancel input) puts
// the saved values back and applies them.
//
// The screen lies in its own region of the world around (0, 3000) and is
// shown through a camera of its own with an opaque white background, added on
// top of the other cameras while the overlay is open. Every sound comes from
// the opening screen's sound organizer.
//
// "save and exit" plays the decision sound as it is chosen, and does not hold
// the game up while the save waits for the disk or for another copy of the
// game saving the same file: the screen goes on, its menu taking no input,
// until the save's outcome; once the save has waited a quarter of a second for
// the other copy, "saving" shows beside the row until then. When the settings
// cannot be written (a read-only storage folder, a full disk), "save and
// exit" keeps the screen open with the menu taking input again, plays the
// cursor sound a cancel plays, shows "could_not_save" beside the row and
// prints the reason on the standard error.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "gx/GxSubState.h"

namespace gx {
class GxCamera;
}

namespace game {

class GameState;
class Menu;
class NumberSprite;
class SavingSign;
class SoundOrganizer;
class TextSprite;
class UserInput;

// What left and right change: one item for each value row of the screen (its
// row in the screen's table), then Other.
enum class SettingsItem {
  Language,
  MusicVolume,
  SoundEffectVolume,
  Gamepad,
  HighSpeed,
  LowSpeed,
  Fullscreen,
  ScreenSize,
  FrameRate,
  Other
};

namespace detail {
// The sound organizer a screen holds, whether as a plain pointer, an owning
// pointer or a member.
template <class Held>
SoundOrganizer* organizerOf(Held& held) {
  if constexpr (std::is_pointer_v<Held>) {
    return held;
  } else if constexpr (std::is_same_v<Held, SoundOrganizer>) {
    return &held;
  } else {
    return held.get();
  }
}
}  // namespace detail

class SettingsSubState : public gx::GxSubState {
 public:
  // The centre of the screen's region of the world.
  static constexpr double CENTER_X = 0;
  static constexpr double CENTER_Y = 3000;

  explicit SettingsSubState(uint32_t bgColor = 0);
  ~SettingsSubState() override;

  // The opening screen (a game screen with a `soundOrganizer` and a
  // `resetTextSprites()` for its own texts); its organizer plays the sounds.
  template <class Parent>
  SettingsSubState* setParentState(Parent* state) {
    parentState = state;
    soundOrganizer = state != nullptr ? detail::organizerOf(state->soundOrganizer) : nullptr;
    resetParentTextSprites = [state] {
      if (state != nullptr) state->resetTextSprites();
    };
    return this;
  }
  SettingsSubState* setUserInput(UserInput* input);

  void create() override;
  void update(double elapsed) override;
  void destroy() override;

  void prepareUserInput();
  void addMainMenu();
  void addCamera();
  // The shown volumes into the settings, then every sound takes them.
  void updateVolume();
  // Assigns the gamepad button just pressed: 0 fire, 1 cancel, 2 focus, 3 pause.
  void setButtonId(int kind);
  // After a change of language: every text here and on the opening screen.
  void resetTextSprites();
  // Plays the cursor sound and closes.
  void resume();

  // A row of the main menu whose value left and right change: the value
  // beside it and the brackets around it, shown while the row is highlighted.
  struct ValueRow {
    TextSprite* text = nullptr;      // a worded value...
    NumberSprite* number = nullptr;  // ...or a number
    TextSprite* bracketLeft = nullptr;
    TextSprite* bracketRight = nullptr;
  };
  ValueRow& row(SettingsItem item) { return _rows[static_cast<std::size_t>(item)]; }
  // The gamepad buttons' numbers: 0 fire, 1 cancel, 2 focus, 3 pause.
  NumberSprite* buttonSprite(int kind) const;
  // This overlay's camera while it is listed; null before create and once
  // taken out of the list.
  gx::GxCamera* camera() const;

  UserInput* userInput = nullptr;
  GameState* parentState = nullptr;
  SoundOrganizer* soundOrganizer = nullptr;
  std::function<void()> resetParentTextSprites;
  SettingsItem currentItem = SettingsItem::Language;
  bool waitingInput = true;
  Menu* menu = nullptr;
  Menu* gamepadMenu = nullptr;
  int musicVolumeValue = 0;
  int soundEffectVolumeValue = 0;
  // Under the screen size while it differs from the running one.
  TextSprite* screenSizeRequiresRestartSprite = nullptr;
  // Beside "save_and_exit" after a save that failed.
  TextSprite* saveFailedSprite = nullptr;
  // Beside "save_and_exit" while a save waits for another copy of the game.
  SavingSign* savingSign = nullptr;

 private:
  // The main menu's rows, top down, with what each shows and what left and
  // right do there.
  struct RowLayout;
  static const std::vector<RowLayout>& rows();

  void playSound(const std::string& id);
  // Left (-1), right (1) or neither (0) this step.
  int horizontalInput() const;
  void changeValue(bool back);
  void startFullscreenSwitch();
  void enterGamepadAssignment();
  void acceptGamepadAssignment();
  void resetToDefault();
  void saveAndExit();
  void exitWithoutSaving();
  // The settings' values shown again, each row's and each button's.
  void showValues();
  // Takes the camera out of the list when it is still there.
  void removeCamera();

  std::array<ValueRow, static_cast<std::size_t>(SettingsItem::Other)> _rows{};
  // The command line's full-screen mode for this run as the screen opened, for a leaving without
  // saving to put back.
  std::optional<bool> _fullscreenForThisRunAtOpening;
  std::array<NumberSprite*, 4> _buttonSprites{};
  std::unique_ptr<gx::GxCamera> _camera;
  // Held while the screen lives: the outcome of a save that ends after the
  // screen has gone finds nothing to show.
  std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace game
