#include "game/Menu.h"

#include "game/UserInput.h"
#include "gx/animation/GxAnimationController.h"

namespace game {

namespace {

void run(const Menu::Action& action) {
  if (action) action();
}

}  // namespace

const Menu::Action Menu::EMPTY_FUNCTION = [] {};

Menu::Menu(UserInput* userInput, double baseX, double baseY, Action cursorMoveCallback, bool centered, bool horizontal)
    : gx::group::GxTypedGroup<TextSprite>(0),
      userInput(userInput),
      baseX(baseX),
      baseY(baseY),
      centered(centered),
      horizontal(horizontal),
      cursorMoveCallback(cursorMoveCallback ? std::move(cursorMoveCallback) : EMPTY_FUNCTION) {}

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
  spriteArray.push_back(item);
  decisionActionArray.push_back(decisionAction ? std::move(decisionAction) : EMPTY_FUNCTION);
  selectionActionArray.push_back(selectionAction ? std::move(selectionAction) : EMPTY_FUNCTION);
  connectedObjectsArray.push_back(std::move(connectedObjects));
  if (spriteArray.size() == 1 && item->animation) item->animation->set_frameIndex(1);
}

void Menu::addResumeAction(Action action, bool byPauseButton) {
  allowResume = true;
  allowResumeByPauseButton = byPauseButton;
  resumeAction = std::move(action);
}

void Menu::activate(int delay) { activationDelayDuration = delay; }

void Menu::deactivate() {
  isWaitingInput = false;
  activationDelayDuration = 0;
}

void Menu::setActivationState(int index, bool active) {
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
    setActivationState(currentIndex, false);
    currentIndex = index;
    setActivationState(index, true);
    return;
  }
  for (int i = 0; i < count; ++i) setActivationState(i, false);
}

void Menu::setCursor(int index) {
  setIndex(index);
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
  auto pressed = [this](Asked action) { return userInput->is(action, gx::input::GxInputStatus::JUST_PRESSED); };
  if ((allowResume && pressed(Asked::Cancel)) || (allowResumeByPauseButton && pressed(Asked::Pause))) {
    run(resumeAction);
  } else if (pressed(Asked::Decide)) {
    isWaitingInput = false;
    run(decisionActionArray[size_t(currentIndex)]);
  } else if (pressed(Asked::Up)) {
    moveCursor((currentIndex + count - 1) % count);
  } else if (pressed(Asked::Down)) {
    moveCursor((currentIndex + 1) % count);
  }
}

void Menu::update(double elapsed) {
  if (isWaitingInput) handleInput();
  if (activationDelayDuration > 0 && --activationDelayDuration == 0) isWaitingInput = true;
  gx::group::GxTypedGroup<TextSprite>::update(elapsed);
}

}  // namespace game
