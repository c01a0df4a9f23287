// The program run headless from its start to the title and through the title's
// menus by keys pushed into the platform's event queue, the way a player would.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/Menu.h"
#include "game/PlayState.h"
#include "game/Stages.h"
#include "game/TitleState.h"
#include "gx/GxG.h"
#include "gx/GxGame.h"
#include "main/ApplicationMain.h"
#include "program_run.h"
#include "save/SharedObject.h"
#include "scene/display/Application.h"

namespace {

namespace fs = std::filesystem;
using game::TitleState;
using gx::GxG;

// A key to press once the title is ready for it.
struct Press {
  SDL_Keycode key;
  SDL_Scancode scancode;
  // Which menu must be reading input first.
  game::Menu* TitleState::*menu;
};

const Press kEnterMain{SDLK_RETURN, SDL_SCANCODE_RETURN, &TitleState::menu};
const Press kEnterMode{SDLK_RETURN, SDL_SCANCODE_RETURN, &TitleState::modeSelectionMenu};
const Press kEnterStage{SDLK_RETURN, SDL_SCANCODE_RETURN, &TitleState::stageSelectionMenu};
const Press kDownMode{SDLK_DOWN, SDL_SCANCODE_DOWN, &TitleState::modeSelectionMenu};
const Press kUpMain{SDLK_UP, SDL_SCANCODE_UP, &TitleState::menu};
const Press kZMain{SDLK_z, SDL_SCANCODE_Z, &TitleState::menu};

void push(const Press& press, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.sym = press.key;
  event.key.keysym.scancode = press.scancode;
  SDL_PushEvent(&event);
}

class TitleRunTest : public program_test::ProgramRun {
 protected:
  TitleRunTest() : ProgramRun("title_run") {}

  // Runs the program, pressing the keys one after the other, each once its
  // menu reads input; the test ends the run once a stage was started, or
  // with exit code 1 after `maxFrames` frames (program_test::FrameLimit: frames
  // while a load is out do not count). The program's exit code.
  int run(std::vector<Press> keys, int maxFrames = 3000) {
    script = std::move(keys);
    ApplicationMain::onStep = [this, maxFrames](std::string_view name) {
      if (name != "game") return;
      scene::display::Application* app = ApplicationMain::application();
      app->stage()->set_frameRate(1000);  // no pacing in the test
      app->host().onRender.add([this, app, limit = program_test::FrameLimit(maxFrames)]() mutable {
        if (limit.reached()) app->quit(1);
        frames = limit.counted();
        // A key stays down for a few of the game's steps.
        if (held) {
          if (SDL_GetTicks() - pressedAt < 70) return;
          push(script[next - 1], false);
          held = false;
          return;
        }
        if (auto* play = dynamic_cast<game::PlayState*>(GxG::game->_state)) {
          stage = play->_stage->name;
          app->quit(0);
          return;
        }
        auto* title = dynamic_cast<TitleState*>(GxG::game->_state);
        if (title == nullptr || next >= script.size()) return;
        const game::Menu* menu = title->*script[next].menu;
        if (menu == nullptr || !menu->isWaitingInput || title->isFadingOut) return;
        push(script[next++], true);
        held = true;
        pressedAt = SDL_GetTicks();
      });
    };
    return ApplicationMain::create({"--window-hidden=true"});
  }

  int frames = 0;
  std::vector<Press> script;
  std::size_t next = 0;
  bool held = false;  // the last key is down
  Uint32 pressedAt = 0;
  std::string stage;
};

TEST_F(TitleRunTest, StartNormalOneReachesTheFirstStage) {
  EXPECT_EQ(run({kEnterMain, kEnterMode, kEnterStage}), 0);
  EXPECT_EQ(stage, "stage_1");
}

TEST_F(TitleRunTest, StartEndlessReachesTheEndlessStage) {
  EXPECT_EQ(run({kZMain, kDownMode, kEnterMode}), 0);
  EXPECT_EQ(stage, "endless_calmness");
}

// Up from "start" wraps to "quit": the title fades to black and the program
// ends by itself with exit code 0.
TEST_F(TitleRunTest, QuitEndsTheProgramWithZero) {
  EXPECT_EQ(run({kUpMain, kEnterMain}), 0);
  EXPECT_EQ(next, 2u);
  EXPECT_EQ(stage, "");
  EXPECT_LT(frames, 3000);
}

}  // namespace
