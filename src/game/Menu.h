#pragma once
// The game's menu control: text items walked with up and down (wrapping at
// both ends) and chosen with the decision input, from the keyboard or any
// gamepad. The item under the cursor shows its highlighted look together with
// the texts and numbers connected to it. The cancel input (and, when allowed,
// the pause input) runs the resume action. After activation the menu waits a
// few frames before it reads input, so the press that opened it does not count.
//
// A decision leaves the menu idle until its screen activates it again. A menu
// with no items ignores input.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/TextSprite.h"
#include "gx/group/GxTypedGroup.h"

namespace game {

class UserInput;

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

  // Input is read once `delay` more updates have passed.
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

 private:
  void handleInput();
};

}  // namespace game
