#pragma once
// The game's menu control: text items walked with up and down (wrapping at
// both ends) and chosen with the decision input, from the keyboard or any
// gamepad. The item under the cursor shows its highlighted look together with
// the texts and numbers connected to it. The cancel input (and, when allowed,
// the pause input) runs the resume action. After activation the menu waits a
// few frames before it reads input, so the press that opened it does not count;
// and a key or button that was down when it was made or activated chooses and
// moves nothing until it has gone up (see FreshInput).
//
// A decision leaves the menu idle until its screen activates it again. A menu
// with no items ignores input.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/TextSprite.h"
#include "game/UserInput.h"
#include "gx/group/GxTypedGroup.h"

namespace game {

// The presses a screen that chooses (a menu, a question, a page) takes: a key
// or gamepad button that was already down when the screen opened answers
// nothing there until it has gone up; after that its presses count as usual.
// Opening a screen over another one resets the inputs, so that a key held
// through it reads released and its next auto-repeat reads as a fresh press:
// that press is the key held from before, not the player's answer. The key's
// hold as the platform reports it (the key manager's holdOf) tells the two
// apart; a gamepad button counts as down while its control is, and as up once
// a step has read it up. A key held through a loss of the window's focus is
// pressed anew by its next key-down when the focus comes back: that too is the
// key held from before (the key manager's heldFromBeforeFocus), whenever the
// screen opened, and answers nothing until it has gone up; so is a gamepad
// button held through it, which the first read after the loss presses again
// (its heldFromBeforeFocus).
class FreshInput {
 public:
  // Without a mapping only the gamepads count.
  explicit FreshInput(const UserInput* input = nullptr) : _input(input) {}

  // What is down now is held back.
  void open();
  // Once a step, before the screen reads input: what was held back and has
  // gone up since counts again.
  void update();
  // The action was just pressed in this step by a key or button not held back.
  bool justPressed(UserInput::Action action) const;

 private:
  const UserInput* _input;
  // Key codes held back, each with the hold it was in at the opening.
  std::vector<std::pair<int, std::uint64_t>> _heldKeys;
  // Gamepad buttons held back: the gamepad's id and the button's raw id.
  std::vector<std::pair<int, int>> _heldButtons;
};

class Menu : public gx::group::GxTypedGroup<TextSprite> {
 public:
  using Action = std::function<void()>;
  using Objects = std::optional<std::vector<Togglable*>>;

  static const Action EMPTY_FUNCTION;

  // An empty cursor-move callback is the same as none.
  Menu(UserInput* userInput, double baseX, double baseY, Action cursorMoveCallback, bool centered = false,
       bool horizontal = false);

  // A new text item (centred when the menu is), placed `spacing` pixels after
  // the previous one.
  void addOption(const std::string& name, double spacing, Action decisionAction = nullptr,
                 Action selectionAction = nullptr, Objects connectedObjects = std::nullopt);
  void addOptionSprite(std::unique_ptr<TextSprite> sprite, double spacing, Action decisionAction = nullptr,
                       Action selectionAction = nullptr, Objects connectedObjects = std::nullopt);
  void addResumeAction(Action action, bool allowResumeByPauseButton = false);

  // Input is read once `delay` more updates have passed; what is down now is
  // held back (the constructor does the same).
  void activate(int delay = 3);
  // No input until the next activate.
  void deactivate();

  void setActivationState(int index, bool active);
  // Highlights item `index`; an index outside the items shows every item in
  // its normal look and keeps the cursor.
  void setIndex(int index);
  // setIndex, then the item's selection action.
  void setCursor(int index);
  // setCursor, then the cursor-move callback.
  void moveCursor(int index);
  // After a change of language.
  void resetTextSprites();

  void update(double elapsed) override;

  int currentIndex = 0;
  bool isWaitingInput = false;
  UserInput* userInput;
  int activationDelayDuration = 3;
  std::vector<TextSprite*> spriteArray;
  std::vector<Action> decisionActionArray;
  std::vector<Action> selectionActionArray;
  std::vector<Objects> connectedObjectsArray;
  bool allowResume = false;
  bool allowResumeByPauseButton = false;
  double baseX;
  double baseY;
  bool centered;
  bool horizontal;
  Action cursorMoveCallback;
  Action resumeAction;
  // The presses the menu takes; a screen's other choices there (the values
  // of the settings' rows) read them too.
  FreshInput input;

 private:
  void handleInput();
};

}  // namespace game
