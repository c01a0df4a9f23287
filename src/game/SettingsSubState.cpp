#include "game/SettingsSubState.h"

#include <algorithm>

#include "game/GameState.h"
#include "game/Menu.h"
#include "game/NumberSprite.h"
#include "game/Settings.h"
#include "game/SoundOrganizer.h"
#include "game/TextSprite.h"
#include "game/UserInput.h"
#include "gx/GxCamera.h"
#include "gx/GxG.h"
#include "gx/input/GxGamepadManager.h"
#include "gx/system/frontEnds/CameraFrontEnd.h"

namespace game {

namespace {

using gx::GxG;

constexpr double VALUE_X = 190;
// The main menu's first row, and the gamepad buttons' first row below it.
constexpr double FIRST_ROW_Y = 2570;
constexpr double FIRST_BUTTON_Y = 2778;

// A volume factor in whole percent. The small margin keeps a factor that was
// made from a whole percent (0.29 is 28.999... x 100) on that percent.
int percentOf(double volume) { return static_cast<int>(volume * 100 + 1e-9); }

double factorOf(int percent) { return std::clamp(percent * 0.01, 0.0, 1.0); }

const char* fullscreenText() { return Settings::fullscreen ? "yes" : "no"; }

// What a row of the main menu shows beside it, and what choosing it does.
enum class Shown { Nothing, Word, Number, Percent };
enum class Choice { Value, Gamepad, Reset, Save, Leave };

// One row of the main menu, top down: its text, its distance below the row
// above, what left and right change there (Other for a row that is chosen),
// what it shows and where its brackets stand, and what choosing it does (a
// value row takes input again).
struct RowLayout {
  const char* name;
  double dy;
  SettingsItem item;
  Shown shown;
  Choice choice = Choice::Value;
  double bracketLeftX = 105;
  double bracketRightX = 215;
};

// The gap above "moving_speed_high" leaves room for the gamepad buttons.
const RowLayout ROWS[] = {
    {"language", 0, SettingsItem::Language, Shown::Word},
    {"music_volume", 66, SettingsItem::MusicVolume, Shown::Percent, Choice::Value, 108, 218},
    {"sound_effect_volume", 46, SettingsItem::SoundEffectVolume, Shown::Percent, Choice::Value, 108, 218},
    {"gamepad_settings", 46, SettingsItem::Other, Shown::Nothing, Choice::Gamepad},
    {"moving_speed_high", 270, SettingsItem::HighSpeed, Shown::Number},
    {"moving_speed_low", 46, SettingsItem::LowSpeed, Shown::Number},
    {"fullscreen", 66, SettingsItem::Fullscreen, Shown::Word},
    {"screen_size", 46, SettingsItem::ScreenSize, Shown::Word, Choice::Value, 75, 245},
    {"frame_rate", 46, SettingsItem::FrameRate, Shown::Number},
    {"reset_to_default", 96, SettingsItem::Other, Shown::Nothing, Choice::Reset},
    {"save_and_exit", 46, SettingsItem::Other, Shown::Nothing, Choice::Save},
    {"exit_without_saving", 46, SettingsItem::Other, Shown::Nothing, Choice::Leave},
};

// The gamepad buttons in the order of their kinds, 40 pixels apart.
const char* const BUTTONS[] = {"button_fire", "button_cancel", "button_focus", "button_pause"};
constexpr double BUTTON_DY = 40;

int& buttonSetting(int kind) {
  switch (kind) {
    case 0: return Settings::fireButtonID;
    case 1: return Settings::cancelButtonID;
    case 2: return Settings::focusButtonID;
    default: return Settings::pauseButtonID;
  }
}

// The text a worded row shows now.
std::string wordOf(SettingsItem item) {
  switch (item) {
    case SettingsItem::Fullscreen: return fullscreenText();
    case SettingsItem::ScreenSize: return Settings::getScreenSizeString(Settings::screenSizeAfterRestart);
    default: return "language_code";
  }
}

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
  addMainMenu();
  addCamera();
  closeCallback = [this] { removeCamera(); };
  prepareUserInput();
}

void SettingsSubState::prepareUserInput() { userInput = add(std::make_unique<UserInput>()); }

void SettingsSubState::addMainMenu() {
  auto cursorSound = [this] { playSound("cursor_move_sound"); };
  auto mainMenu = std::make_unique<Menu>(userInput, -250, FIRST_ROW_Y, cursorSound);
  menu = mainMenu.get();
  auto reactivate = [this] { menu->activate(); };
  using Objects = std::vector<Togglable*>;

  // The first row starts highlighted: its value and brackets too.
  auto look = [](Togglable& t, bool highlighted) {
    if (highlighted) {
      t.activate();
    } else {
      t.deactivate();
    }
  };
  auto text = [this, &look](const std::string& name, double x, double y, bool highlighted) {
    auto sprite = std::make_unique<TextSprite>(name);
    look(*sprite, highlighted);
    sprite->centered();
    sprite->setPosition(x, y);
    return add(std::move(sprite));
  };
  auto bracket = [this, &look](const char* name, double x, double y, bool highlighted) {
    auto sprite = std::make_unique<TextSprite>(name);
    sprite->hideIfInactive();
    look(*sprite, highlighted);
    sprite->setPosition(x, y);
    return add(std::move(sprite));
  };
  auto number = [this](double y) {
    auto sprite = std::make_unique<NumberSprite>();
    sprite->deactivate();
    sprite->setPosition(VALUE_X, y);
    return add(std::move(sprite));
  };

  double y = FIRST_ROW_Y - ROWS[0].dy;
  for (const RowLayout& layout : ROWS) {
    y += layout.dy;
    const bool first = &layout == &ROWS[0];
    Objects connected;
    if (layout.shown != Shown::Nothing) {
      ValueRow& r = row(layout.item);
      if (layout.shown == Shown::Word) {
        r.text = text(wordOf(layout.item), VALUE_X, y, first);
        connected.push_back(r.text);
      } else {
        r.number = number(y);
        connected.push_back(r.number);
      }
      r.bracketLeft = bracket("less_than", layout.bracketLeftX, y, first);
      r.bracketRight = bracket("more_than", layout.bracketRightX, y, first);
      connected.insert(connected.end(), {r.bracketLeft, r.bracketRight});
    }
    if (layout.item == SettingsItem::ScreenSize) {
      screenSizeRequiresRestartSprite = text("reboot_required", VALUE_X, y + 25, false);
      connected.push_back(screenSizeRequiresRestartSprite);
    }
    Menu::Action chosen;
    switch (layout.choice) {
      case Choice::Value: chosen = reactivate; break;
      case Choice::Gamepad: chosen = [this] { enterGamepadAssignment(); }; break;
      case Choice::Reset: chosen = [this] { resetToDefault(); }; break;
      case Choice::Save:
        chosen = [this] { saveAndExit(); };
        saveFailedSprite = text("could_not_save", VALUE_X, y, false);
        saveFailedSprite->set_visible(false);
        break;
      case Choice::Leave: chosen = [this] { exitWithoutSaving(); }; break;
    }
    const SettingsItem item = layout.item;
    menu->addOption(
        layout.name, layout.dy, chosen, [this, item] { currentItem = item; },
        connected.empty() ? Menu::Objects() : Menu::Objects(connected));
  }
  menu->addResumeAction([this] { exitWithoutSaving(); });

  // The button assignment, below "gamepad_settings".
  auto padMenu = std::make_unique<Menu>(userInput, -190, FIRST_BUTTON_Y, cursorSound);
  gamepadMenu = padMenu.get();
  gamepadMenu->deactivate();
  auto padReactivate = [this] { gamepadMenu->activate(); };
  for (int kind = 0; kind < 4; ++kind) {
    _buttonSprites[static_cast<std::size_t>(kind)] = number(FIRST_BUTTON_Y + kind * BUTTON_DY);
    gamepadMenu->addOption(BUTTONS[kind], kind == 0 ? 0 : BUTTON_DY, padReactivate, nullptr,
                           Objects{_buttonSprites[static_cast<std::size_t>(kind)]});
  }
  gamepadMenu->addOption("ok_narrow", BUTTON_DY, [this] { acceptGamepadAssignment(); });
  showValues();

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
  _camera->bgColor = 0xFFFFFFFF;
  _camera->scroll->set(CENTER_X - _camera->get_width() / 2.0, CENTER_Y - _camera->get_height() / 2.0);
  if (GxG::cameras != nullptr) GxG::cameras->add(_camera.get());
}

gx::GxCamera* SettingsSubState::camera() const {
  if (_camera == nullptr || GxG::cameras == nullptr) return nullptr;
  const auto& list = GxG::cameras->list;
  return std::find(list.begin(), list.end(), _camera.get()) != list.end() ? _camera.get() : nullptr;
}

void SettingsSubState::removeCamera() {
  if (gx::GxCamera* listed = camera()) GxG::cameras->remove(listed, true);
}

NumberSprite* SettingsSubState::buttonSprite(int kind) const {
  return kind >= 0 && kind < 4 ? _buttonSprites[static_cast<std::size_t>(kind)] : nullptr;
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
  if (userInput->is(UserInput::Action::Left, gx::input::GxInputStatus::JUST_PRESSED)) return -1;
  if (userInput->is(UserInput::Action::Right, gx::input::GxInputStatus::JUST_PRESSED)) return 1;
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
      showValues();
      updateVolume();
      playSound("cursor_move_sound");
      break;
    case SettingsItem::SoundEffectVolume:
      if (!stepVolume(soundEffectVolumeValue)) break;
      showValues();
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
      showValues();
      playSound("cursor_move_sound");
      break;
    }
    case SettingsItem::Fullscreen: startFullscreenSwitch(); break;
    case SettingsItem::ScreenSize:
      Settings::shiftScreenSize(back);
      showValues();
      playSound("cursor_move_sound");
      break;
    case SettingsItem::FrameRate:
      Settings::framerate = Settings::framerate == 60 ? 30 : 60;
      GxG::set_drawFramerate(Settings::framerate);
      showValues();
      playSound("cursor_move_sound");
      break;
    case SettingsItem::Gamepad:
    case SettingsItem::Other: break;
  }
}

void SettingsSubState::startFullscreenSwitch() {
  Settings::fullscreen = !Settings::fullscreen;
  showValues();
  playSound("cursor_move_sound");
  // No input until the display has changed behind black.
  waitingInput = false;
  menu->deactivate();
  gx::GxCamera* own = camera();
  if (own == nullptr) return;
  own->fade(
      0xFF000000, 0.3, false,
      [this, own] {
        own->fill(0xFF000000, false);
        GxG::set_fullscreen(Settings::fullscreen);
        waitingInput = true;
        menu->activate();
        own->fade(0xFF000000, 0.2, true, nullptr, true);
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
  if (id < 0 || buttonSprite(kind) == nullptr) return;
  buttonSetting(kind) = id;
  showValues();
  playSound("cursor_move_sound");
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

void SettingsSubState::showValues() {
  for (std::size_t i = 0; i < _rows.size(); ++i) {
    const auto item = static_cast<SettingsItem>(i);
    ValueRow& r = _rows[i];
    if (r.text != nullptr) r.text->resetGraphic(wordOf(item));
    if (r.number == nullptr) continue;
    switch (item) {
      case SettingsItem::MusicVolume: r.number->setValue(musicVolumeValue, true, true); break;
      case SettingsItem::SoundEffectVolume: r.number->setValue(soundEffectVolumeValue, true, true); break;
      case SettingsItem::HighSpeed: r.number->setValue(Settings::highSpeed, true); break;
      case SettingsItem::LowSpeed: r.number->setValue(Settings::lowSpeed, true); break;
      default: r.number->setValue(Settings::framerate, true); break;
    }
  }
  for (int kind = 0; kind < 4; ++kind) buttonSprite(kind)->setValue(buttonSetting(kind), true);
  screenSizeRequiresRestartSprite->set_visible(Settings::screenSize != Settings::screenSizeAfterRestart);
}

void SettingsSubState::resetToDefault() {
  playSound("cursor_move_sound");
  Settings::resetToDefault();
  musicVolumeValue = percentOf(Settings::musicVolume);
  soundEffectVolumeValue = percentOf(Settings::soundEffectVolume);
  showValues();
  GxG::set_fullscreen(Settings::fullscreen);
  GxG::set_drawFramerate(Settings::framerate);
  if (soundOrganizer != nullptr) soundOrganizer->applyGlobalVolume();
  menu->activate();
  if (gx::GxCamera* own = camera()) own->flash(0xC0FFFFFF, 0.5, nullptr, true);
}

void SettingsSubState::resetTextSprites() {
  menu->resetTextSprites();
  gamepadMenu->resetTextSprites();
  showValues();
  screenSizeRequiresRestartSprite->resetGraphic();
  saveFailedSprite->resetGraphic();
  if (resetParentTextSprites) resetParentTextSprites();
}

void SettingsSubState::saveAndExit() {
  if (!Settings::flush()) {
    // Not written (the reason is on the standard error): the player is told,
    // stays on the screen and may try again or leave.
    saveFailedSprite->set_visible(true);
    playSound("cursor_move_sound");
    menu->activate();
    return;
  }
  playSound("decision_sound");
  close();
}

void SettingsSubState::exitWithoutSaving() {
  const std::string shown = Settings::languageCode;
  // The saved language comes back only when the slot holds one; otherwise
  // the language chosen here stays for the run.
  Settings::load();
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
