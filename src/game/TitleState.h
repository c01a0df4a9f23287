#pragma once
// The title screen: the logo over the live demonstration, and three vertical
// menus that slide in and out sideways: the main menu (start, settings,
// credits, quit), the mode menu (normal, endless, back) with its label and the
// stage menu (1 to 4, back) with its label. Focusing an item restarts the ship
// behind the menus with a pattern of that item, so the background previews the
// choice. The main menu comes alive once the patterns are parsed and the title
// music is loaded.
//
// Stages 3 and 4 are listed but cannot be started from here. Cancel goes back
// one menu (not from the main menu). "quit" fades to black and ends the program.

#include <memory>
#include <string>
#include <vector>

#include "game/BulletHellDemonstrationState.h"

namespace gx {
class GxSprite;
class GxSubState;
}  // namespace gx

namespace game {

class Menu;
class TextSprite;
class UserInput;

class TitleState : public BulletHellDemonstrationState {
 public:
  static inline const char* const LOGO = "assets/images/logotype.png";
  static constexpr double AGENT_POSITION_Y = -70;
  static constexpr double LOGO_CENTRE_Y = -370;
  static constexpr double MENU_TOP = 210;
  // Where the centre of a menu that left the screen stands.
  static constexpr double MENU_OFFSCREEN = 500;

  explicit TitleState(int maxSize = 0);

  // The images of the title's first frame with its logo, in the settings' screen size and
  // language: the background, the logo and the main menu's items.
  static std::vector<std::string> imagesShownFirst();
  ~TitleState() override;

  void create() override;
  void startState() override;
  void onLoadedBloc() override { menuActivationIndicator = true; }
  void update(double elapsed) override;

  void initializeMenus(actor::Agent* agent, UserInput* userInput);
  // Reloads every text of the screen in the current language.
  void resetTextSprites();

  Menu* menu = nullptr;
  Menu* stageSelectionMenu = nullptr;
  TextSprite* stageTextSprite = nullptr;
  Menu* modeSelectionMenu = nullptr;
  TextSprite* modeTextSprite = nullptr;
  bool menuActivationIndicator = false;
  gx::GxSprite* logo = nullptr;

 private:
  void playSound(const std::string& id);
  // The leaving menu stops reading input and slides out to its centre; the
  // coming one focuses its first item and slides in to the middle.
  void switchMenus(Menu& leaving, double leavingCentre, Menu& coming);
  void showModeMenu();
  void showMainMenu();
  void showStageMenu();
  void backToModeMenu();
  // The settings screen or the credits over the title, which freezes until it
  // closes; the main menu reads input again three frames after.
  void openOverlay(std::unique_ptr<gx::GxSubState> overlay);
  // The title fades out, then the play state of the stage starts.
  void startPlay(const std::string& stageName);
  void quit();
};

}  // namespace game
