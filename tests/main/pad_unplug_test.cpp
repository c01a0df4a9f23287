// The program with a gamepad that is plugged in, then pulled out while the
// title reads input: the program keeps running and the keyboard keeps working. The pad is SDL's virtual game
// controller, so its events come through the platform's event queue like a real one's.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "game/Menu.h"
#include "game/TitleState.h"
#include "gx/GxG.h"
#include "gx/GxGame.h"
#include "main/ApplicationMain.h"
#include "main/program_run.h"
#include "scene/display/Application.h"
#include "scene/ui/GameInput.h"
#include "support/virtual_pad.h"

namespace {

using game::TitleState;
using gx::GxG;

class PadUnplugTest : public program_test::ProgramRun {
 protected:
  PadUnplugTest() : ProgramRun("pad_unplug") {}
  void TearDown() override {
    ProgramRun::TearDown();
    if (pad != nullptr) SDL_JoystickClose(pad);
    if (padIndex >= 0) SDL_JoystickDetachVirtual(padIndex);
  }

  bool plugIn() {
    padIndex = attachVirtualPad("Virtual test pad");
    if (padIndex < 0) return false;
    pad = SDL_JoystickOpen(padIndex);
    return pad != nullptr;
  }

  void pullOut() {
    SDL_JoystickClose(pad);
    pad = nullptr;
    SDL_JoystickDetachVirtual(padIndex);
    padIndex = -1;
  }

  // The steps of the run, one a frame once the main menu reads input: the pad
  // is seen by the platform, pulled out, and a while later the keyboard's down
  // moves the cursor to "settings"; then the test ends the run.
  int run() {
    ApplicationMain::onStep = [this](std::string_view name) {
      if (name != "game") return;
      scene::display::Application* app = ApplicationMain::application();
      app->stage()->set_frameRate(1000);
      plugged = plugIn();
      app->host().onRender.add([this, app, limit = program_test::FrameLimit(4000)]() mutable {
        ++frames;
        if (limit.reached()) app->quit(1);
        auto* title = dynamic_cast<TitleState*>(GxG::game->_state);
        if (title == nullptr || title->menu == nullptr || !title->menu->isWaitingInput) return;
        scene::ui::GameInput* devices = scene::ui::GameInput::current();
        switch (phase) {
          case 0:  // the pad is listed; out it goes
            if (!plugged) return app->quit(2);
            if (devices == nullptr || devices->get_numDevices() == 0) {
              if (limit.counted() > 600) app->quit(3);
              return;
            }
            padSeen = true;
            pullOut();
            phaseFrame = frames;
            phase = 1;
            return;
          case 1:  // a while after the pad went, the keyboard's down
            if (frames - phaseFrame < 20) return;
            padGone = devices != nullptr && devices->get_numDevices() == 0;
            program_test::pushKey(SDLK_DOWN, SDL_SCANCODE_DOWN, true);
            program_test::pushKey(SDLK_DOWN, SDL_SCANCODE_DOWN, false);
            phaseFrame = frames;
            phase = 2;
            return;
          case 2:
            if (title->menu->currentIndex == 1) {
              keyboardMoved = true;
              app->quit(0);
            } else if (frames - phaseFrame > 300) {
              app->quit(4);
            }
            return;
        }
      });
    };
    return ApplicationMain::create({"--window-hidden=true"});
  }

  SDL_Joystick* pad = nullptr;
  int padIndex = -1;
  bool plugged = false;
  int frames = 0;
  int phase = 0;
  int phaseFrame = 0;
  bool padSeen = false;
  bool padGone = false;
  bool keyboardMoved = false;
};

TEST_F(PadUnplugTest, TheKeyboardKeepsWorkingAfterThePadIsPulledOut) {
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(plugged);
  EXPECT_TRUE(padSeen);
  EXPECT_TRUE(padGone);
  EXPECT_TRUE(keyboardMoved);
}

}  // namespace
