// The title's main menu by gamepad alone: a virtual game controller's d-pad and
// left stick move the cursor down and back up. The pad is SDL's virtual game
// controller, so its state comes through the platform like a real one's. SDL
// drops a pad's presses while no window of the program has the keyboard focus,
// which a hidden window never gets (the game itself pauses without the focus):
// the test lets them through.
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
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

// One way of pushing the pad down or up, or letting it go (0).
struct PadMove {
  const char* name;
  std::function<void(SDL_Joystick*, int)> set;  // direction: 1 down, -1 up, 0 rest
  friend void PrintTo(const PadMove& move, std::ostream* out) { *out << move.name; }
};

void setDpad(SDL_Joystick* pad, int direction) {
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN, direction > 0);
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP, direction < 0);
}

void setLeftStick(SDL_Joystick* pad, int direction) {
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, direction > 0 ? 32767 : direction < 0 ? -32768 : 0);
}

class PadMenuTest : public program_test::ProgramRun, public ::testing::WithParamInterface<PadMove> {
 protected:
  PadMenuTest() : ProgramRun("pad_menu") {}
  void SetUp() override {
    ProgramRun::SetUp();
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  }
  void TearDown() override {
    ProgramRun::TearDown();
    SDL_ResetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS);
    if (pad != nullptr) SDL_JoystickClose(pad);
    if (padIndex >= 0) SDL_JoystickDetachVirtual(padIndex);
  }

  // Once the main menu reads input and the pad is listed: down (held a few
  // game steps, then let go), which must reach "settings"; then up, back to
  // "start". The loop runs a frame a millisecond; the game steps 60 times a second.
  static constexpr int HOLD_MS = 100, MOVE_MS = 300;
  int run(const PadMove& move) {
    ApplicationMain::onStep = [this, move](std::string_view name) {
      if (name != "game") return;
      scene::display::Application* app = ApplicationMain::application();
      app->stage()->set_frameRate(1000);
      padIndex = attachVirtualPad("Virtual test pad");
      pad = padIndex >= 0 ? SDL_JoystickOpen(padIndex) : nullptr;
      if (pad == nullptr) return app->quit(2);
      app->host().onRender.add([this, app, move, limit = program_test::FrameLimit(4000)]() mutable {
        ++frames;
        if (limit.reached()) app->quit(1);
        auto* title = dynamic_cast<TitleState*>(GxG::game->_state);
        if (title == nullptr || title->menu == nullptr || !title->menu->isWaitingInput) return;
        scene::ui::GameInput* devices = scene::ui::GameInput::current();
        if (devices == nullptr || devices->get_numDevices() == 0) return;
        const int since = frames - phaseFrame;
        switch (phase) {
          case 0:  // down
            startIndex = title->menu->currentIndex;
            move.set(pad, 1);
            next();
            return;
          case 1:
            if (since == HOLD_MS) move.set(pad, 0);
            if (since < MOVE_MS) return;
            downIndex = title->menu->currentIndex;
            move.set(pad, -1);
            next();
            return;
          case 2:  // up
            if (since == HOLD_MS) move.set(pad, 0);
            if (since < MOVE_MS) return;
            upIndex = title->menu->currentIndex;
            app->quit(0);
            return;
        }
      });
    };
    return ApplicationMain::create({"--window-hidden=true"});
  }

  void next() {
    phaseFrame = frames;
    ++phase;
  }

  SDL_Joystick* pad = nullptr;
  int padIndex = -1;
  int frames = 0;
  int phase = 0;
  int phaseFrame = 0;
  int startIndex = -1, downIndex = -1, upIndex = -1;
};

TEST_P(PadMenuTest, MovesTheTitleMenuDownAndUp) {
  EXPECT_EQ(run(GetParam()), 0);
  EXPECT_EQ(startIndex, 0) << "\"start\" chosen at first";
  EXPECT_EQ(downIndex, 1) << "down: \"settings\"";
  EXPECT_EQ(upIndex, 0) << "up: \"start\" again";
}

INSTANTIATE_TEST_SUITE_P(Pad, PadMenuTest,
                         ::testing::Values(PadMove{"Dpad", setDpad}, PadMove{"LeftStick", setLeftStick}),
                         [](const ::testing::TestParamInfo<PadMove>& info) { return std::string(info.param.name); });

}  // namespace
