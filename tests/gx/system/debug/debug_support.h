#pragma once
// Shared set-up of the debugger tests: the embedded assets with the debugger's
// font registered, the engine's class-wide parts, and a 640 x 480 stage whose
// root clip holds what a test puts up. Pointer and key input go in through the
// stage's platform entries.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gx/GxG.h"
#include "gx/system/GxAssets.h"
#include "gx/system/debug/Tooltip.h"
#include "gx/system/debug/Window.h"
#include "scene/Lib.h"
#include "scene/display/Stage.h"
#include "scene/events/KeyboardEvent.h"
#include "support/embedded_assets.h"

namespace debug_test {

// The embedded assets as the default library, and the engine's fonts
// registered under their family names, as the start-up does.
inline void registerAssetsAndFont() {
  test_support::useEmbeddedAssets();
  gx::system::GxAssets::registerFonts();
}

class DebugTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerAssetsAndFont();
    gx::GxG::initStatics();
    stage = std::make_shared<scene::display::Stage>(640, 480);
    root = scene::Lib::attach(stage);
    gx::system::debug::Window::WINDOW_AMOUNT = 0;
  }

  void TearDown() override {
    gx::system::debug::Tooltip::_tooltips.clear();
    gx::system::debug::Tooltip::_container.reset();
    root->removeChildren();
    scene::Lib::detach();
    stage.reset();
  }

  // A frame: every "enterFrame" listener runs.
  void frame() { stage->enterFrame(); }
  void move(double x, double y) { stage->mouseMove(x, y); }
  void press(double x, double y) { stage->mouseButton(x, y, 0, true); }
  void release(double x, double y) { stage->mouseButton(x, y, 0, false); }
  void key(bool down, int code) {
    scene::events::KeyboardEvent e(down ? scene::events::KeyboardEvent::KEY_DOWN : scene::events::KeyboardEvent::KEY_UP,
                                   true, false, 0, code);
    stage->dispatchEvent(e);
  }

  std::shared_ptr<scene::display::Stage> stage;
  std::shared_ptr<scene::display::MovieClip> root;
};

}  // namespace debug_test
