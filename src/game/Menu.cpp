/*
 * Runs a list of text items under a cursor and filters the presses that may act on it. Each Menu
 * update first lets FreshInput forget what has gone up, then turns at most one fresh press into a
 * resume, a decision or a cursor move, and last counts down the activation delay. FreshInput
 * depends on that order: open records what is down, update prunes the record, and justPressed
 * checks new presses against it.
 */
#include "game/Menu.h"

#include <algorithm>
#include <cmath>

#include "gx/GxG.h"
#include "gx/animation/GxAnimationController.h"
#include "gx/input/GxGamepadManager.h"
#include "gx/input/GxKeyboard.h"

namespace game {

namespace {

using gx::GxG;
using gx::input::GxGamepad;
using gx::input::GxGamepadButton;
using gx::input::GxInputStatus;

// Calling an empty std::function throws, and resumeAction stays empty until addResumeAction sets
// it.
void run(const Menu::Action& action) {
  if (action) action();
}

// The gamepad's button for the logical control, or null while it has none.
const GxGamepadButton* buttonOf(const GxGamepad& pad, int logicalID) {
  if (pad.mapping == nullptr) return nullptr;
  const int raw = pad.mapping->getRawID(logicalID);
  // A raw id that is negative or past the gamepad's list means that the control has no button
  // here.
  if (raw < 0 || size_t(raw) >= pad.buttons().size()) return nullptr;
  return pad.buttons()[size_t(raw)].get();
}

// Down by its state or, when a reset has released its state since the last
// read, by the value read then: the next read presses it again.
bool isDown(const GxGamepad& pad, const GxGamepadButton& button) {
  // The absolute value lets an axis pushed the negative way count too: with a dead zone of 0.15, a
  // value of -0.6 is down.
  return button.hasState(GxInputStatus::PRESSED) || std::abs(button.value) > pad.get_deadZone();
}

// Every connected gamepad.
template <class Visit>
void forEachPad(Visit visit) {
  if (GxG::gamepads == nullptr) return;
  for (const auto& pad : GxG::gamepads->gamepads())
    if (pad != nullptr) visit(*pad);
}

// The gamepad of this id and its button of this raw id, while both are there.
const GxGamepadButton* buttonOf(int padID, int rawID, const GxGamepad** pad) {
  if (GxG::gamepads == nullptr) return nullptr;
  const auto& pads = GxG::gamepads->gamepads();
  // The id serves as the index into the manager's list, which can have empty slots.
  if (padID < 0 || size_t(padID) >= pads.size() || pads[size_t(padID)] == nullptr) return nullptr;
  *pad = pads[size_t(padID)].get();
  const auto& buttons = (*pad)->buttons();
  return rawID >= 0 && size_t(rawID) < buttons.size() ? buttons[size_t(rawID)].get() : nullptr;
}

}  // namespace

void FreshInput::open() {
  // Opening again starts a new record, so entries from an earlier opening do not linger.
  _heldKeys.clear();
  _heldButtons.clear();
  for (UserInput::Action action : UserInput::actions()) {
    // A hold of 0 is taken as not down. A key mapped to two actions is listed twice, and update
    // drops both entries together.
    if (_input != nullptr && GxG::keys != nullptr)
      for (int key : _input->keys(action))
        if (std::uint64_t hold = GxG::keys->holdOf(key)) _heldKeys.emplace_back(key, hold);
    for (int control : UserInput::gamepadControls(action))
      forEachPad([&](const GxGamepad& pad) {
        const GxGamepadButton* button = buttonOf(pad, control);
        if (button != nullptr && isDown(pad, *button)) _heldButtons.emplace_back(pad.id, button->ID);
      });
  }
}

void FreshInput::update() {
  std::erase_if(_heldKeys, [](const std::pair<int, std::uint64_t>& held) {
    // Any other hold number, 0 included, shows that the key went up since the opening, even if it
    // was pressed again between two updates.
    return GxG::keys == nullptr || GxG::keys->holdOf(held.first) != held.second;
  });
  std::erase_if(_heldButtons, [](const std::pair<int, int>& held) {
    const GxGamepad* pad = nullptr;
    const GxGamepadButton* button = buttonOf(held.first, held.second, &pad);
    // A button that can no longer be found, such as one of a removed gamepad, leaves the record as
    // well.
    return button == nullptr || !isDown(*pad, *button);
  });
}

bool FreshInput::justPressed(UserInput::Action action) const {
  if (_input != nullptr && GxG::keys != nullptr) {
    for (int key : _input->keys(action)) {
      if (!GxG::keys->checkStatus(key, GxInputStatus::JUST_PRESSED) || GxG::keys->heldFromBeforeFocus(key)) continue;
      const std::uint64_t hold = GxG::keys->holdOf(key);
      // The hold is compared along with the key, so a new press of a recorded key counts even
      // while its old entry is still listed.
      const bool heldBack = std::any_of(_heldKeys.begin(), _heldKeys.end(),
                                        [&](const auto& held) { return held.first == key && held.second == hold; });
      if (!heldBack) return true;
    }
  }
  // The visitor cannot end the walk early, so the answer is gathered in a flag over all controls
  // and gamepads.
  bool pressed = false;
  for (int control : UserInput::gamepadControls(action))
    forEachPad([&](const GxGamepad& pad) {
      const GxGamepadButton* button = buttonOf(pad, control);
      if (button != nullptr && button->hasState(GxInputStatus::JUST_PRESSED) && !button->heldFromBeforeFocus &&
          std::find(_heldButtons.begin(), _heldButtons.end(), std::pair(pad.id, button->ID)) == _heldButtons.end())
        pressed = true;
    });
  return pressed;
}

const Menu::Action Menu::EMPTY_FUNCTION = [] {};

Menu::Menu(UserInput* userInput, double baseX, double baseY, Action cursorMoveCallback, bool centered, bool horizontal)
    : gx::group::GxTypedGroup<TextSprite>(0),
      userInput(userInput),
      baseX(baseX),
      baseY(baseY),
      centered(centered),
      horizontal(horizontal),
      cursorMoveCallback(cursorMoveCallback ? std::move(cursorMoveCallback) : EMPTY_FUNCTION),
      input(userInput) {
  // The delay starts at its default of 3, so a new menu begins to read input without a call to
  // activate.
  input.open();
}

void Menu::addOption(const std::string& name, double spacing, Action decisionAction, Action selectionAction,
                     Objects connectedObjects) {
  auto sprite = std::make_unique<TextSprite>(name);
  if (centered) sprite->centered();
  addOptionSprite(std::move(sprite), spacing, std::move(decisionAction), std::move(selectionAction),
                  std::move(connectedObjects));
}

void Menu::addOptionSprite(std::unique_ptr<TextSprite> sprite, double spacing, Action decisionAction,
                           Action selectionAction, Objects connectedObjects) {
  sprite->set_antialiasing(true);
  double x = baseX;
  double y = baseY;
  // Later items are placed from the last one: with a base y of 100 and a spacing of 40, a vertical
  // menu puts them at 100, 140 and 180. The first item's own spacing is not used.
  if (!spriteArray.empty()) {
    const TextSprite* previous = spriteArray.back();
    if (horizontal) {
      x = previous->get_x() + spacing;
    } else {
      y = previous->get_y() + spacing;
    }
  }
  sprite->setPosition(x, y);
  TextSprite* item = add(std::move(sprite));
  // The group owns the sprite and this array keeps a plain pointer. The four arrays grow together,
  // so one index reaches an item's sprite, actions and connected objects.
  spriteArray.push_back(item);
  decisionActionArray.push_back(decisionAction ? std::move(decisionAction) : EMPTY_FUNCTION);
  selectionActionArray.push_back(selectionAction ? std::move(selectionAction) : EMPTY_FUNCTION);
  connectedObjectsArray.push_back(std::move(connectedObjects));
  // The cursor starts at 0, so the first item is highlighted at once; its connected objects are
  // not switched until setIndex runs.
  if (spriteArray.size() == 1 && item->animation) item->animation->set_frameIndex(1);
}

void Menu::addResumeAction(Action action, bool byPauseButton) {
  allowResume = true;
  allowResumeByPauseButton = byPauseButton;
  resumeAction = std::move(action);
}

void Menu::activate(int delay) {
  activationDelayDuration = delay;
  input.open();
}

void Menu::deactivate() {
  isWaitingInput = false;
  // Clearing the flag alone would let a countdown in progress turn input on again.
  activationDelayDuration = 0;
}

void Menu::setActivationState(int index, bool active) {
  // The index must name an existing item; no range check is made here.
  TextSprite* item = spriteArray[size_t(index)];
  if (item->animation) item->animation->set_frameIndex(active ? 1 : 0);
  const Objects& objects = connectedObjectsArray[size_t(index)];
  if (!objects) return;
  for (Togglable* object : *objects) {
    if (object == nullptr) continue;
    if (active) {
      object->activate();
    } else {
      object->deactivate();
    }
  }
}

void Menu::setIndex(int index) {
  const int count = int(spriteArray.size());
  if (index >= 0 && index < count) {
    // The old item goes off before the new one comes on, so an object connected to both, or a call
    // with the current index, ends up active.
    setActivationState(currentIndex, false);
    currentIndex = index;
    setActivationState(index, true);
    return;
  }
  for (int i = 0; i < count; ++i) setActivationState(i, false);
}

void Menu::setCursor(int index) {
  setIndex(index);
  // After an index outside the items the cursor has not moved, so the action of the item still
  // under it runs. The test covers a menu without items.
  if (currentIndex < int(selectionActionArray.size())) run(selectionActionArray[size_t(currentIndex)]);
}

void Menu::moveCursor(int index) {
  setCursor(index);
  run(cursorMoveCallback);
}

void Menu::resetTextSprites() {
  for (TextSprite* item : spriteArray) item->resetGraphic();
}

void Menu::handleInput() {
  const int count = int(spriteArray.size());
  if (count == 0 || userInput == nullptr) return;
  using Asked = UserInput::Action;
  auto pressed = [this](Asked action) { return input.justPressed(action); };
  // The order sets the priority: resume beats a decision, and a decision beats a move, when
  // several are pressed in one step.
  if ((allowResume && pressed(Asked::Cancel)) || (allowResumeByPauseButton && pressed(Asked::Pause))) {
    run(resumeAction);
  } else if (pressed(Asked::Decide)) {
    // Cleared before the action runs, so whatever the action sets on the menu stands.
    isWaitingInput = false;
    run(decisionActionArray[size_t(currentIndex)]);
  } else if (pressed(Asked::Up)) {
    // Adding count - 1 keeps the remainder from going negative: with 4 items, up from 0 gives 3 %
    // 4 = 3, the last item.
    moveCursor((currentIndex + count - 1) % count);
  } else if (pressed(Asked::Down)) {
    moveCursor((currentIndex + 1) % count);
  }
}

void Menu::update(double elapsed) {
  // Runs even while the menu is not reading input, so a key released during the delay is noticed.
  input.update();
  if (isWaitingInput) handleInput();
  // Counted after the input is handled: with a delay of 3, the third update sets the flag and the
  // fourth is the first to read a press.
  if (activationDelayDuration > 0 && --activationDelayDuration == 0) isWaitingInput = true;
  gx::group::GxTypedGroup<TextSprite>::update(elapsed);
}

}  // namespace game
