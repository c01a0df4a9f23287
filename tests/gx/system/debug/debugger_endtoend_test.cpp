// The debugger opened over a small game running on a real (hidden) window:
// the "Tools" window is drawn over the game's picture, and a click that goes
// in through the platform's event queue picks a tool.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "debug_support.h"
#include "gx/GxG.h"
#include "gx/GxGame.h"
#include "gx/GxSprite.h"
#include "gx/GxState.h"
#include "gx/system/debug/GxDebugger.h"
#include "gx/system/debug/Tooltip.h"
#include "gx/system/debug/interaction/Interaction.h"
#include "gx/system/debug/interaction/tools/Pointer.h"
#include "gx/system/frontEnds/DebuggerFrontEnd.h"
#include "save/SharedObject.h"
#include "scene/Lib.h"
#include "scene/display/Application.h"
#include "scene/render_support.h"
#include "support/hidden_window.h"

namespace {

using gx::GxG;
using scene_test::near;
using scene_test::px;
using scene_test::Rgba;

constexpr int kWidth = 320, kHeight = 240;

class BlueState : public gx::GxState {
 public:
  void create() override {
    set_bgColor(0xFF0000FF);
    add(std::make_unique<gx::GxSprite>(200, 40))->makeGraphic(16, 16, 0xFFFF0000);
  }
};

class DebuggerEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    debug_test::registerAssetsAndFont();
    auto window = test_support::openHiddenWindow("kestrune_debugger", kWidth, kHeight);
    storage = window.storage;
    app = std::move(window.app);
    if (!app) GTEST_SKIP() << "no window: " << window.error;
  }

  void TearDown() override {
    if (tools) tools->destroy();
    tools.reset();
    if (debugger) scene::Lib::get_current()->removeChild(debugger.get());
    debugger.reset();
    gx::system::debug::Tooltip::_tooltips.clear();
    gx::system::debug::Tooltip::_container.reset();
    if (game) {
      GxG::debugger->visible = false;
      scene::Lib::get_current()->removeChild(game.get());
      game.reset();
      GxG::release();
    }
    app.reset();
    std::error_code ignored;
    std::filesystem::remove_all(storage, ignored);
  }

  // The debugger as a test would open it: its root above the game, the
  // tooltips inside it, the "Tools" window, and the front end shown.
  void openDebugger() {
    debugger = std::make_shared<gx::system::debug::GxDebugger>();
    scene::Lib::get_current()->addChild(debugger);
    tools = std::make_shared<gx::system::debug::interaction::Interaction>(debugger);
    debugger->addChild(tools);
    debugger->addChild(gx::system::debug::Tooltip::_container);
    GxG::debugger->visible = true;
    GxG::debugger->visibilityChanged.dispatch();
  }

  static void pushClick(int x, int y) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = x;
    motion.motion.y = y;
    SDL_PushEvent(&motion);
    for (Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
      SDL_Event button{};
      button.type = type;
      button.button.button = SDL_BUTTON_LEFT;
      button.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      button.button.x = x;
      button.button.y = y;
      SDL_PushEvent(&button);
    }
  }

  std::filesystem::path storage;
  std::unique_ptr<scene::display::Application> app;
  std::shared_ptr<gx::GxGame> game;
  std::shared_ptr<gx::system::debug::GxDebugger> debugger;
  std::shared_ptr<gx::system::debug::interaction::Interaction> tools;
};

TEST_F(DebuggerEndToEnd, ToolsWindowIsDrawnOverTheGameAndTakesClicks) {
  GxG::initStatics();
  int clock = 0;
  game = std::make_shared<gx::GxGame>(
      kWidth, kHeight, [] { return std::make_unique<BlueState>(); }, 1.0, 60, 60, true);
  game->getTimer = [&] { return clock; };
  scene::Lib::get_current()->addChild(game);
  app->stage()->set_frameRate(0);

  int frames = 0;
  std::shared_ptr<scene::display::BitmapData> before, after;
  app->host().onRender.add([&] {
    clock += 17;
    ++frames;
    if (frames == 3) {
      before = app->renderer().readPixels(0, 0, kWidth, kHeight);
      openDebugger();
    }
    if (frames == 6) {
      after = app->renderer().readPixels(0, 0, kWidth, kHeight);
      pushClick(17, 125);  // the Pointer's button: window at (2, 100), button at (10, 20)
    }
    if (frames == 9 || frames > 60) app->quit(0);
  });
  EXPECT_EQ(app->exec(), 0);
  ASSERT_TRUE(before && after);

  const Rgba blue{0, 0, 255, 255};
  // Before: only the game.
  EXPECT_TRUE(near(px(*before, 58, 103), blue));
  EXPECT_TRUE(near(px(*before, 55, 150), blue));
  // After: the window is 60 x 60 at (2, 100): a dark title bar (0xBB000000),
  // a grey body (0xDD5F5F5F) and a black line under it, over the blue game.
  EXPECT_TRUE(near(px(*after, 58, 103), {0, 0, 68, 255}, 2));
  EXPECT_TRUE(near(px(*after, 55, 150), {82, 82, 116, 255}, 2));
  EXPECT_TRUE(near(px(*after, 30, 160), {0, 0, 0, 255}, 1));
  EXPECT_TRUE(near(px(*after, 30, 163), blue));
  EXPECT_TRUE(near(px(*after, 66, 130), blue));
  // The game goes on drawing beside it.
  EXPECT_TRUE(near(px(*after, 208, 48), {255, 0, 0, 255}));
  // The title "Tools" is written in light text right of the icon.
  int lightTitle = 0, lightIcon = 0;
  for (int y = 100; y < 115; ++y) {
    for (int x = 20; x < 55; ++x) lightTitle += px(*after, x, y).r > 120;
    for (int x = 7; x < 18; ++x) lightIcon += px(*after, x, y).r > 120;
  }
  EXPECT_GT(lightTitle, 20);
  EXPECT_GT(lightIcon, 5);

  // The click went in through the platform's queue and picked the Pointer.
  ASSERT_NE(tools->activeTool, nullptr);
  EXPECT_EQ(tools->activeTool->getName(), "Pointer");
}

}  // namespace
