#include "game/SettingsSubState.h"

#include <algorithm>

#include "game/GameState.h"
#include "game/Menu.h"
#include "game/NumberSprite.h"
#include "game/SavingSign.h"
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

// A volume steps by 5 within 0..100; a press that would leave it does nothing.
bool stepVolume(int& value, bool back) {
  if (back && value >= 5) {
    value -= 5;
    return true;
  }
  if (!back && value <= 95) {
    value += 5;
    return true;
  }
  return false;
}

// A speed steps by 1 within 1..15; at an end the row is shown and heard all the same.
void stepSpeed(int& speed, bool back) {
  if (back && speed > 1) --speed;
  if (!back && speed < 15) ++speed;
}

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

}  // namespace

// One row of the main menu, top down: its text, its distance below the row
// above, what left and right change there (Other for a row that is chosen),
// what it shows and where its brackets stand, and what choosing it does (a
// value row takes input again). A value row also says what it shows (the
// name of a text image, or a number) and what left (back) and right do: the
// value changed, shown and applied, and the sound heard.
struct SettingsSubState::RowLayout {
  enum class Shown { Nothing, Word, Number, Percent };
  enum class Choice { Value, Gamepad, Reset, Save, Leave };

  const char* name;
  double dy;
  SettingsItem item;
  Shown shown = Shown::Nothing;
  Choice choice = Choice::Value;
  double bracketLeftX = 105;
  double bracketRightX = 215;
  std::string (*word)() = nullptr;
  int (*number)(const SettingsSubState& screen) = nullptr;
  void (*change)(SettingsSubState& screen, bool back) = nullptr;
};

const std::vector<SettingsSubState::RowLayout>& SettingsSubState::rows() {
  using Shown = RowLayout::Shown;
  using Choice = RowLayout::Choice;
  using Screen = SettingsSubState;
  static const std::string cursor = "cursor_move_sound";
  // The gap above "moving_speed_high" leaves room for the gamepad buttons.
  static const std::vector<RowLayout> layout = {
      {.name = "language",
       .dy = 0,
       .item = SettingsItem::Language,
       .shown = Shown::Word,
       .word = [] { return std::string("language_code"); },
       .change =
           [](Screen& screen, bool back) {
             Settings::shiftLanguage(back);
             screen.resetTextSprites();
             screen.playSound(cursor);
           }},
      {.name = "music_volume",
       .dy = 66,
       .item = SettingsItem::MusicVolume,
       .shown = Shown::Percent,
       .bracketLeftX = 108,
       .bracketRightX = 218,
       .number = [](const Screen& screen) { return screen.musicVolumeValue; },
       .change =
           [](Screen& screen, bool back) {
             if (!stepVolume(screen.musicVolumeValue, back)) return;
             screen.showValues();
             screen.updateVolume();
             screen.playSound(cursor);
           }},
      {.name = "sound_effect_volume",
       .dy = 46,
       .item = SettingsItem::SoundEffectVolume,
       .shown = Shown::Percent,
       .bracketLeftX = 108,
       .bracketRightX = 218,
       .number = [](const Screen& screen) { return screen.soundEffectVolumeValue; },
       .change =
           [](Screen& screen, bool back) {
             if (!stepVolume(screen.soundEffectVolumeValue, back)) return;
             screen.showValues();
             screen.updateVolume();
             // Heard at the new volume.
             screen.playSound("decision_sound");
           }},
      {.name = "gamepad_settings", .dy = 46, .item = SettingsItem::Other, .choice = Choice::Gamepad},
      {.name = "moving_speed_high",
       .dy = 270,
       .item = SettingsItem::HighSpeed,
       .shown = Shown::Number,
       .number = [](const Screen&) { return Settings::highSpeed; },
       .change =
           [](Screen& screen, bool back) {
             stepSpeed(Settings::highSpeed, back);
             screen.showValues();
             screen.playSound(cursor);
           }},
      {.name = "moving_speed_low",
       .dy = 46,
       .item = SettingsItem::LowSpeed,
       .shown = Shown::Number,
       .number = [](const Screen&) { return Settings::lowSpeed; },
       .change =
           [](Screen& screen, bool back) {
             stepSpeed(Settings::lowSpeed, back);
             screen.showValues();
             screen.playSound(cursor);
           }},
      {.name = "fullscreen",
       .dy = 66,
       .item = SettingsItem::Fullscreen,
       .shown = Shown::Word,
       .word = [] { return std::string(Settings::fullscreenInForce() ? "yes" : "no"); },
       .change = [](Screen& screen, bool) { screen.startFullscreenSwitch(); }},
      {.name = "screen_size",
       .dy = 46,
       .item = SettingsItem::ScreenSize,
       .shown = Shown::Word,
       .bracketLeftX = 75,
       .bracketRightX = 245,
       .word = [] { return Settings::getScreenSizeString(Settings::screenSizeAfterRestart); },
       .change =
           [](Screen& screen, bool back) {
             Settings::shiftScreenSize(back);
             screen.showValues();
             screen.playSound(cursor);
           }},
      {.name = "frame_rate",
       .dy = 46,
       .item = SettingsItem::FrameRate,
       .shown = Shown::Number,
       .number = [](const Screen&) { return Settings::framerate; },
       .change =
           [](Screen& screen, bool) {
             Settings::framerate = Settings::framerate == 60 ? 30 : 60;
             GxG::set_drawFramerate(Settings::framerate);
             screen.showValues();
             screen.playSound(cursor);
           }},
      {.name = "reset_to_default", .dy = 96, .item = SettingsItem::Other, .choice = Choice::Reset},
      {.name = "save_and_exit", .dy = 46, .item = SettingsItem::Other, .choice = Choice::Save},
      {.name = "exit_without_saving", .dy = 46, .item = SettingsItem::Other, .choice = Choice::Leave},
  };
  return layout;
}

SettingsSubState::SettingsSubState(uint32_t bgColor) : gx::GxSubState(bgColor) {}

SettingsSubState::~SettingsSubState() { removeCamera(); }

SettingsSubState* SettingsSubState::setUserInput(UserInput* input) {
  userInput = input;
  return this;
}

void SettingsSubState::create() {
  _fullscreenForThisRunAtOpening = Settings::fullscreenForThisRun;
  musicVolumeValue = percentOf(Settings::musicVolume);
  soundEffectVolumeValue = percentOf(Settings::soundEffectVolume);
  // The menus read the screen's own input mapping.
  prepareUserInput();
  addMainMenu();
  addCamera();
  closeCallback = [this] { removeCamera(); };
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

  using Shown = RowLayout::Shown;
  using Choice = RowLayout::Choice;
  double y = FIRST_ROW_Y - rows().front().dy;
  for (const RowLayout& layout : rows()) {
    y += layout.dy;
    const bool first = &layout == &rows().front();
    Objects connected;
    if (layout.shown != Shown::Nothing) {
      ValueRow& r = row(layout.item);
      if (layout.shown == Shown::Word) {
        r.text = text(layout.word(), VALUE_X, y, first);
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
        {
          auto sign = std::make_unique<SavingSign>();
          sign->centered();
          sign->setPosition(VALUE_X, y);
          savingSign = add(std::move(sign));
        }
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

// Through the main menu's presses: a key held into the screen changes no value until it has gone up.
int SettingsSubState::horizontalInput() const {
  if (userInput == nullptr) return 0;
  if (menu->input.justPressed(UserInput::Action::Left)) return -1;
  if (menu->input.justPressed(UserInput::Action::Right)) return 1;
  return 0;
}

void SettingsSubState::changeValue(bool back) {
  for (const RowLayout& layout : rows())
    if (layout.item == currentItem && layout.change != nullptr) layout.change(*this, back);
}

void SettingsSubState::startFullscreenSwitch() {
  Settings::chooseFullscreen(!Settings::fullscreenInForce());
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
  for (const RowLayout& layout : rows()) {
    if (layout.shown == RowLayout::Shown::Nothing) continue;
    ValueRow& r = row(layout.item);
    if (r.text != nullptr) r.text->resetGraphic(layout.word());
    if (r.number != nullptr) r.number->setValue(layout.number(*this), true, layout.shown == RowLayout::Shown::Percent);
  }
  for (int kind = 0; kind < 4; ++kind) buttonSprite(kind)->setValue(buttonSetting(kind), true);
  screenSizeRequiresRestartSprite->set_visible(Settings::screenSize != Settings::screenSizeAfterRestart);
}

void SettingsSubState::resetToDefault() {
  playSound("cursor_move_sound");
  Settings::resetToDefault();
  Settings::fullscreenForThisRun.reset();  // the default mode is in force now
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
  savingSign->resetGraphic();
  if (resetParentTextSprites) resetParentTextSprites();
}

void SettingsSubState::saveAndExit() {
  // Heard as the player decides, however long the save then takes.
  playSound("decision_sound");
  // A failure told before is of the try before.
  saveFailedSprite->set_visible(false);
  // The screen goes on, its menu taking no input, while the save waits (for
  // another copy of the game saving the same file, say; past a moment the
  // sign beside the row says so); its outcome comes at the start of a later
  // frame.
  savingSign->begin();
  Settings::save([this, alive = std::weak_ptr<int>(_alive)](bool written) {
    if (alive.expired()) return;
    savingSign->end();
    if (!written) {
      // Not written (the reason is on the standard error): the player is
      // told, stays on the screen and may try again or leave.
      saveFailedSprite->set_visible(true);
      playSound("cursor_move_sound");
      menu->activate();
      return;
    }
    close();
  });
}

void SettingsSubState::exitWithoutSaving() {
  const std::string shown = Settings::languageCode;
  // The saved language comes back only when the slot holds one; otherwise
  // the language chosen here stays for the run.
  Settings::load();
  if (Settings::languageCode != shown) resetTextSprites();
  // The mode the command line gave at the opening is in force again, as the setting would be.
  Settings::fullscreenForThisRun = _fullscreenForThisRunAtOpening;
  GxG::set_fullscreen(Settings::fullscreenInForce());
  GxG::set_drawFramerate(Settings::framerate);
  if (soundOrganizer != nullptr) soundOrganizer->applyGlobalVolume();
  resume();
}

void SettingsSubState::resume() {
  playSound("cursor_move_sound");
  close();
}

}  // namespace game
