#include "game/SettingsSubState.h"

#include <algorithm>

#include "game/GameState.h"
#include "game/InputChecks.h"
#include "game/Menu.h"
#include "game/NumberSprite.h"
#include "game/Settings.h"
#include "game/SoundOrganizer.h"
#include "game/TextSprite.h"
#include "game/UserInput.h"
#include "gx/GxCamera.h"
#include "gx/GxG.h"
#include "gx/input/GxGamepadManager.h"
#include "gx/input/GxKeyboard.h"
#include "gx/system/frontEnds/CameraFrontEnd.h"

namespace game {

namespace {

using input::keyJustPressed;
using input::padJustPressed;

using gx::GxG;

constexpr double VALUE_X = 190;

// A volume factor in whole percent. The small margin keeps a factor that was
// made from a whole percent (0.29 is 28.999... x 100) on that percent.
int percentOf(double volume) { return static_cast<int>(volume * 100 + 1e-9); }

double factorOf(int percent) { return std::clamp(percent * 0.01, 0.0, 1.0); }

const char* fullscreenText() { return Settings::fullscreen ? "yes" : "no"; }

}  // namespace

SettingsSubState::SettingsSubState(uint32_t bgColor) : gx::GxSubState(bgColor) {}

SettingsSubState::~SettingsSubState() { removeCamera(); }

SettingsSubState* SettingsSubState::setUserInput(UserInput* input) {
  userInput = input;
  return this;
}

void SettingsSubState::create() {
  musicVolumeValue = percentOf(Settings::musicVolume);
  soundEffectVolumeValue = percentOf(Settings::soundEffectVolume);
  _openingLanguage = Settings::languageCode;
  addMainMenu();
  addCamera();
  closeCallback = [this] { removeCamera(); };
  prepareUserInput();
}

void SettingsSubState::prepareUserInput() { userInput = add(std::make_unique<UserInput>()); }

void SettingsSubState::addMainMenu() {
  auto cursorSound = [this] { playSound("cursor_move_sound"); };
  auto mainMenu = std::make_unique<Menu>(userInput, -250, 2570, cursorSound);
  menu = mainMenu.get();
  auto reactivate = [this] { menu->activate(); };
  auto select = [this](SettingsItem item) { return [this, item] { currentItem = item; }; };

  // A value text centred on the value column; the first row's starts highlighted.
  auto valueText = [this](const std::string& name, double y, bool highlighted) {
    auto text = std::make_unique<TextSprite>(name);
    if (highlighted) {
      text->activate();
    } else {
      text->deactivate();
    }
    text->centered();
    text->setPosition(VALUE_X, y);
    return add(std::move(text));
  };
  auto bracket = [this](const char* name, double x, double y, bool highlighted) {
    auto text = std::make_unique<TextSprite>(name);
    text->hideIfInactive();
    if (highlighted) {
      text->activate();
    } else {
      text->deactivate();
    }
    text->setPosition(x, y);
    return add(std::move(text));
  };
  auto volume = [this](int value, double y) {
    auto number = std::make_unique<NumberSprite>(1);
    number->setPosition(VALUE_X, y);
    number->setValue(value, true, true);
    number->deactivate();
    return add(std::move(number));
  };
  auto number = [this](int value, double y) {
    auto sprite = std::make_unique<NumberSprite>();
    sprite->deactivate();
    sprite->setPosition(VALUE_X, y);
    sprite->setValue(value, true);
    return add(std::move(sprite));
  };
  using Objects = std::vector<Togglable*>;

  languageSprite = valueText("language_code", 2570, true);
  multiLanguageSprites.push_back(languageSprite);
  languageBracketLeftSprite = bracket("less_than", 105, 2570, true);
  languageBracketRightSprite = bracket("more_than", 215, 2570, true);
  menu->addOption("language", 0, reactivate, select(SettingsItem::Language),
                  Objects{languageSprite, languageBracketLeftSprite, languageBracketRightSprite});

  musicVolumeSprite = volume(musicVolumeValue, 2636);
  musicVolumeBracketLeftSprite = bracket("less_than", 108, 2636, false);
  musicVolumeBracketRightSprite = bracket("more_than", 218, 2636, false);
  menu->addOption("music_volume", 66, reactivate, select(SettingsItem::MusicVolume),
                  Objects{musicVolumeSprite, musicVolumeBracketLeftSprite, musicVolumeBracketRightSprite});

  soundEffectVolumeSprite = volume(soundEffectVolumeValue, 2682);
  soundEffectVolumeBracketLeftSprite = bracket("less_than", 108, 2682, false);
  soundEffectVolumeBracketRightSprite = bracket("more_than", 218, 2682, false);
  menu->addOption(
      "sound_effect_volume", 46, reactivate, select(SettingsItem::SoundEffectVolume),
      Objects{soundEffectVolumeSprite, soundEffectVolumeBracketLeftSprite, soundEffectVolumeBracketRightSprite});

  menu->addOption(
      "gamepad_settings", 46, [this] { enterGamepadAssignment(); }, select(SettingsItem::Other));

  // The button assignment, below "gamepad_settings".
  auto padMenu = std::make_unique<Menu>(userInput, -190, 2778, cursorSound);
  gamepadMenu = padMenu.get();
  gamepadMenu->deactivate();
  auto padReactivate = [this] { gamepadMenu->activate(); };
  fireButtonSprite = number(Settings::fireButtonID, 2778);
  gamepadMenu->addOption("button_fire", 0, padReactivate, nullptr, Objects{fireButtonSprite});
  cancelButtonSprite = number(Settings::cancelButtonID, 2818);
  gamepadMenu->addOption("button_cancel", 40, padReactivate, nullptr, Objects{cancelButtonSprite});
  focusButtonSprite = number(Settings::focusButtonID, 2858);
  gamepadMenu->addOption("button_focus", 40, padReactivate, nullptr, Objects{focusButtonSprite});
  pauseButtonSprite = number(Settings::pauseButtonID, 2898);
  gamepadMenu->addOption("button_pause", 40, padReactivate, nullptr, Objects{pauseButtonSprite});
  gamepadMenu->addOption("ok_narrow", 40, [this] { acceptGamepadAssignment(); });

  highSpeedSprite = number(Settings::highSpeed, 2998);
  highSpeedBracketLeftSprite = bracket("less_than", 105, 2998, false);
  highSpeedBracketRightSprite = bracket("more_than", 215, 2998, false);
  menu->addOption("moving_speed_high", 270, reactivate, select(SettingsItem::HighSpeed),
                  Objects{highSpeedSprite, highSpeedBracketLeftSprite, highSpeedBracketRightSprite});

  lowSpeedSprite = number(Settings::lowSpeed, 3044);
  lowSpeedBracketLeftSprite = bracket("less_than", 105, 3044, false);
  lowSpeedBracketRightSprite = bracket("more_than", 215, 3044, false);
  menu->addOption("moving_speed_low", 46, reactivate, select(SettingsItem::LowSpeed),
                  Objects{lowSpeedSprite, lowSpeedBracketLeftSprite, lowSpeedBracketRightSprite});

  fullscreenSprite = valueText(fullscreenText(), 3110, false);
  multiLanguageSprites.push_back(fullscreenSprite);
  fullscreenBracketLeftSprite = bracket("less_than", 105, 3110, false);
  fullscreenBracketRightSprite = bracket("more_than", 215, 3110, false);
  menu->addOption("fullscreen", 66, reactivate, select(SettingsItem::Fullscreen),
                  Objects{fullscreenSprite, fullscreenBracketLeftSprite, fullscreenBracketRightSprite});

  screenSizeSprite = valueText(Settings::getScreenSizeString(Settings::screenSizeAfterRestart), 3156, false);
  multiLanguageSprites.push_back(screenSizeSprite);
  screenSizeBracketLeftSprite = bracket("less_than", 75, 3156, false);
  screenSizeBracketRightSprite = bracket("more_than", 245, 3156, false);
  screenSizeRequiresRestartSprite = valueText("reboot_required", 3181, false);
  screenSizeRequiresRestartSprite->set_visible(Settings::screenSize != Settings::screenSizeAfterRestart);
  multiLanguageSprites.push_back(screenSizeRequiresRestartSprite);
  menu->addOption("screen_size", 46, reactivate, select(SettingsItem::ScreenSize),
                  Objects{screenSizeSprite, screenSizeBracketLeftSprite, screenSizeBracketRightSprite,
                          screenSizeRequiresRestartSprite});

  frameRateSprite = number(Settings::framerate, 3202);
  frameRateBracketLeftSprite = bracket("less_than", 105, 3202, false);
  frameRateBracketRightSprite = bracket("more_than", 215, 3202, false);
  menu->addOption("frame_rate", 46, reactivate, select(SettingsItem::FrameRate),
                  Objects{frameRateSprite, frameRateBracketLeftSprite, frameRateBracketRightSprite});

  menu->addOption(
      "reset_to_default", 96, [this] { resetToDefault(); }, select(SettingsItem::Other));
  menu->addOption("save_and_exit", 46, [this] { saveAndExit(); });
  menu->addResumeAction([this] { exitWithoutSaving(); });
  menu->addOption(
      "exit_without_saving", 46, [this] { exitWithoutSaving(); }, select(SettingsItem::Other));

  gamepadMenu->setIndex(-1);
  add(std::move(mainMenu));
  add(std::move(padMenu));

  auto version = std::make_unique<TextSprite>("version");
  version->activate();
  version->setPosition(CENTER_X + 340 - version->get_width(), CENTER_Y + 460 - version->get_height());
  add(std::move(version));
}

void SettingsSubState::addCamera() {
  _camera = std::make_unique<gx::GxCamera>();
  camera = _camera.get();
  camera->bgColor = 0xFFFFFFFF;
  camera->scroll->set(CENTER_X - camera->get_width() / 2.0, CENTER_Y - camera->get_height() / 2.0);
  if (GxG::cameras != nullptr) GxG::cameras->add(camera);
}

void SettingsSubState::removeCamera() {
  if (camera == nullptr) return;
  if (GxG::cameras != nullptr) {
    auto& list = GxG::cameras->list;
    if (std::find(list.begin(), list.end(), camera) != list.end()) GxG::cameras->remove(camera, true);
  }
  camera = nullptr;
}

void SettingsSubState::destroy() {
  removeCamera();
  gx::GxSubState::destroy();
}

void SettingsSubState::playSound(const std::string& id) {
  if (soundOrganizer != nullptr) soundOrganizer->playSound(id);
}

void SettingsSubState::update(double elapsed) {
  gx::GxSubState::update(elapsed);
  if (soundOrganizer != nullptr) soundOrganizer->soundGroup.update(elapsed);
  if (!waitingInput) return;
  if (currentItem == SettingsItem::Gamepad) {
    if (GxG::gamepads != nullptr && GxG::gamepads->anyInput()) setButtonId(gamepadMenu->currentIndex);
    return;
  }
  const int direction = horizontalInput();
  if (direction != 0) changeValue(direction < 0);
}

int SettingsSubState::horizontalInput() const {
  if (userInput == nullptr) return 0;
  if (keyJustPressed(userInput->leftKeys) || padJustPressed(UserInput::DPAD_LEFT) ||
      padJustPressed(UserInput::LEFT_STICK_DIGITAL_LEFT))
    return -1;
  if (keyJustPressed(userInput->rightKeys) || padJustPressed(UserInput::DPAD_RIGHT) ||
      padJustPressed(UserInput::LEFT_STICK_DIGITAL_RIGHT))
    return 1;
  return 0;
}

void SettingsSubState::changeValue(bool back) {
  // A volume steps by 5 within 0..100; a press that would leave it does nothing.
  auto stepVolume = [back](int& value) {
    if (back && value >= 5) {
      value -= 5;
      return true;
    }
    if (!back && value <= 95) {
      value += 5;
      return true;
    }
    return false;
  };
  switch (currentItem) {
    case SettingsItem::Language:
      Settings::shiftLanguage(back);
      resetTextSprites();
      playSound("cursor_move_sound");
      break;
    case SettingsItem::MusicVolume:
      if (!stepVolume(musicVolumeValue)) break;
      musicVolumeSprite->setValue(musicVolumeValue, true, true);
      updateVolume();
      playSound("cursor_move_sound");
      break;
    case SettingsItem::SoundEffectVolume:
      if (!stepVolume(soundEffectVolumeValue)) break;
      soundEffectVolumeSprite->setValue(soundEffectVolumeValue, true, true);
      updateVolume();
      // Heard at the new volume.
      playSound("decision_sound");
      break;
    case SettingsItem::HighSpeed:
    case SettingsItem::LowSpeed: {
      const bool high = currentItem == SettingsItem::HighSpeed;
      int& speed = high ? Settings::highSpeed : Settings::lowSpeed;
      if (back && speed > 1) --speed;
      if (!back && speed < 15) ++speed;
      (high ? highSpeedSprite : lowSpeedSprite)->setValue(speed, true);
      playSound("cursor_move_sound");
      break;
    }
    case SettingsItem::Fullscreen: startFullscreenSwitch(); break;
    case SettingsItem::ScreenSize:
      Settings::shiftScreenSize(back);
      showScreenSize();
      playSound("cursor_move_sound");
      break;
    case SettingsItem::FrameRate:
      Settings::framerate = Settings::framerate == 60 ? 30 : 60;
      GxG::set_drawFramerate(Settings::framerate);
      frameRateSprite->setValue(Settings::framerate, true);
      playSound("cursor_move_sound");
      break;
    case SettingsItem::Gamepad:
    case SettingsItem::Other: break;
  }
}

void SettingsSubState::startFullscreenSwitch() {
  Settings::fullscreen = !Settings::fullscreen;
  fullscreenSprite->resetGraphic(fullscreenText());
  playSound("cursor_move_sound");
  // No input until the display has changed behind black.
  waitingInput = false;
  menu->deactivate();
  if (camera == nullptr) return;
  camera->fade(
      0xFF000000, 0.3, false,
      [this] {
        camera->fill(0xFF000000, false);
        GxG::set_fullscreen(Settings::fullscreen);
        waitingInput = true;
        menu->activate();
        camera->fade(0xFF000000, 0.2, true, nullptr, true);
      },
      true);
}

void SettingsSubState::enterGamepadAssignment() {
  currentItem = SettingsItem::Gamepad;
  playSound("cursor_move_sound");
  menu->deactivate();
  menu->setIndex(-1);
  gamepadMenu->activate();
  gamepadMenu->setIndex(0);
}

void SettingsSubState::setButtonId(int kind) {
  if (GxG::gamepads == nullptr || GxG::gamepads->lastActive == nullptr) return;
  const int id = UserInput::gamepadJustPressedIntID();
  if (id < 0) return;
  NumberSprite* sprite = buttonSprite(kind);
  if (sprite == nullptr) return;
  (kind == 0   ? Settings::fireButtonID
   : kind == 1 ? Settings::cancelButtonID
   : kind == 2 ? Settings::focusButtonID
               : Settings::pauseButtonID) = id;
  sprite->setValue(id, true);
  playSound("cursor_move_sound");
}

NumberSprite* SettingsSubState::buttonSprite(int kind) const {
  switch (kind) {
    case 0: return fireButtonSprite;
    case 1: return cancelButtonSprite;
    case 2: return focusButtonSprite;
    case 3: return pauseButtonSprite;
    default: return nullptr;
  }
}

void SettingsSubState::acceptGamepadAssignment() {
  // Fire and cancel on one button would leave no way to cancel.
  if (Settings::fireButtonID == Settings::cancelButtonID) {
    gamepadMenu->activate();
    return;
  }
  currentItem = SettingsItem::Other;
  menu->activate();
  menu->setIndex(3);
  gamepadMenu->deactivate();
  gamepadMenu->setIndex(-1);
  playSound("cursor_move_sound");
}

void SettingsSubState::updateVolume() {
  Settings::set_musicVolume(factorOf(musicVolumeValue));
  Settings::soundEffectVolume = factorOf(soundEffectVolumeValue);
  if (soundOrganizer != nullptr) soundOrganizer->applyGlobalVolume();
}

void SettingsSubState::showNumbers() {
  musicVolumeValue = percentOf(Settings::musicVolume);
  soundEffectVolumeValue = percentOf(Settings::soundEffectVolume);
  musicVolumeSprite->setValue(musicVolumeValue, true, true);
  soundEffectVolumeSprite->setValue(soundEffectVolumeValue, true, true);
  fireButtonSprite->setValue(Settings::fireButtonID, true);
  cancelButtonSprite->setValue(Settings::cancelButtonID, true);
  focusButtonSprite->setValue(Settings::focusButtonID, true);
  pauseButtonSprite->setValue(Settings::pauseButtonID, true);
  highSpeedSprite->setValue(Settings::highSpeed, true);
  lowSpeedSprite->setValue(Settings::lowSpeed, true);
}

void SettingsSubState::showFullscreen() { fullscreenSprite->resetGraphic(fullscreenText()); }

void SettingsSubState::showScreenSize() {
  screenSizeSprite->resetGraphic(Settings::getScreenSizeString(Settings::screenSizeAfterRestart));
  screenSizeRequiresRestartSprite->set_visible(Settings::screenSize != Settings::screenSizeAfterRestart);
}

void SettingsSubState::resetToDefault() {
  playSound("cursor_move_sound");
  Settings::resetToDefault();
  showNumbers();
  showFullscreen();
  showScreenSize();
  frameRateSprite->setValue(Settings::framerate, true);
  GxG::set_fullscreen(Settings::fullscreen);
  GxG::set_drawFramerate(Settings::framerate);
  if (soundOrganizer != nullptr) soundOrganizer->applyGlobalVolume();
  menu->activate();
  if (camera != nullptr) camera->flash(0xC0FFFFFF, 0.5, nullptr, true);
}

void SettingsSubState::resetTextSprites() {
  menu->resetTextSprites();
  gamepadMenu->resetTextSprites();
  // The value texts reload the value they show now, not the one they were made with.
  for (TextSprite* text : multiLanguageSprites) {
    if (text == fullscreenSprite) {
      text->resetGraphic(fullscreenText());
    } else if (text == screenSizeSprite) {
      text->resetGraphic(Settings::getScreenSizeString(Settings::screenSizeAfterRestart));
    } else {
      text->resetGraphic();
    }
  }
  if (resetParentTextSprites) resetParentTextSprites();
}

void SettingsSubState::saveAndExit() {
  if (!Settings::flush()) {
    // Not written: the player stays on the screen and may try again or leave.
    menu->activate();
    return;
  }
  playSound("decision_sound");
  close();
}

void SettingsSubState::exitWithoutSaving() {
  const std::string shown = Settings::languageCode;
  Settings::load();
  // The language the screen opened with, also when the slot holds none.
  Settings::languageCode = _openingLanguage;
  if (Settings::languageCode != shown) resetTextSprites();
  GxG::set_fullscreen(Settings::fullscreen);
  GxG::set_drawFramerate(Settings::framerate);
  if (soundOrganizer != nullptr) soundOrganizer->applyGlobalVolume();
  resume();
}

void SettingsSubState::resume() {
  playSound("cursor_move_sound");
  close();
}

}  // namespace game
