// The credit pages over the title: the wait after opening and after each turn,
// turning and closing with decision or cancel, and the global keys the overlay
// takes itself.

#include "game/CreditsSubState.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/Settings.h"
#include "game/TitleState.h"
#include "game/UserInput.h"
#include "game_world.h"
#include "gx/GxSprite.h"
#include "gx/graphics/GxGraphic.h"
#include "gx/input/GxKey.h"
#include "settings_screen_support.h"

namespace {

using game::CreditsSubState;
using game::Settings;
using game_test::TitleHost;
using gx::GxG;
using gx::input::GxKey;

class CreditsPagesTest : public game_test::GameWorld {
 protected:
  void SetUp() override {
    GameWorld::SetUp();
    start([] { return std::make_unique<TitleHost>(); });
    frame();
    host = current<TitleHost>();
    ASSERT_NE(host, nullptr);
    auto overlay = std::make_unique<CreditsSubState>();
    overlay->setParentState(host)->setUserInput(host->userInput);
    pages = overlay.get();
    host->openSubState(std::move(overlay));
    frame();  // created at the end of this step
  }

  void key(int code, bool down, bool alt = false) { stage->dispatchKey(down, game_test::keyCodes(code, alt)); }
  // Pressed for one step, then released for `after` steps.
  void press(int code, int after = 1) {
    key(code, true);
    frame();
    key(code, false);
    frames(after);
  }
  std::string page() const { return *pages->creditsSprite->get_graphic()->key; }

  TitleHost* host = nullptr;
  CreditsSubState* pages = nullptr;
};

TEST_F(CreditsPagesTest, PressesTurnThePagesAfterTheWaitAndTheLastCloses) {
  EXPECT_EQ(page(), "assets/images/credits_screen_1.png");
  // Centred on the world origin.
  EXPECT_EQ(pages->creditsSprite->get_x(), -pages->creditsSprite->get_width() / 2);
  EXPECT_EQ(pages->creditsSprite->get_y(), -pages->creditsSprite->get_height() / 2);

  // A press during the ten waiting updates is lost, not kept.
  press(GxKey::Z, 9);
  EXPECT_EQ(pages->currentPageNumber, 1);
  EXPECT_EQ(pages->remainingWaitFrameCount, 0);
  EXPECT_TRUE(host->sounds.empty());

  // Cancel turns the page too; it does not close.
  press(GxKey::X);
  EXPECT_EQ(pages->currentPageNumber, 2);
  EXPECT_EQ(page(), "assets/images/credits_screen_2.png");
  EXPECT_EQ(host->sounds, std::vector<std::string>{"cursor_move_sound"});
  EXPECT_EQ(host->subState, pages);

  press(GxKey::Z, 3);  // within the new wait
  EXPECT_EQ(host->subState, pages);
  frames(7);
  press(GxKey::Z);
  EXPECT_EQ(host->subState, nullptr);
  EXPECT_EQ(host->sounds, (std::vector<std::string>{"cursor_move_sound", "cursor_move_sound"}));
}

TEST_F(CreditsPagesTest, GlobalKeysActDuringTheWait) {
  const bool fullscreen = Settings::fullscreen;
  press(GxKey::F11);
  press(GxKey::F12);
  EXPECT_EQ(Settings::fullscreen, fullscreen);  // without ALT nothing
  EXPECT_FALSE(host->isFadingOut);

  key(GxKey::ALT, true, true);
  key(GxKey::F11, true, true);
  frame();
  key(GxKey::F11, false, true);
  EXPECT_EQ(Settings::fullscreen, !fullscreen);
  EXPECT_EQ(pages->currentPageNumber, 1);
  EXPECT_EQ(pages->remainingWaitFrameCount, 5);  // counting on

  // ALT+F12, twice: the title fades out for 0.5 s and no wait; the first
  // request's new title is let go of when the second replaces it.
  for (int i = 0; i < 2; ++i) {
    key(GxKey::F12, true, true);
    frame();
    key(GxKey::F12, false, true);
    frame();
  }
  key(GxKey::ALT, false);
  EXPECT_TRUE(host->isFadingOut);
  EXPECT_EQ(host->fadeOutDuration, 0.5);
  EXPECT_EQ(host->transitionWaitDuration, 0);
  for (int i = 0; i < 60 && current<game::TitleState>() == nullptr; ++i) frame();
  EXPECT_NE(current<game::TitleState>(), nullptr);
}

}  // namespace
