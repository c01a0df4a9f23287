/*
 * Runs a whole GxGame that opens with GxSplash and follows it from the first logo part to the
 * hand-over to FirstState. The game's timer and the silent audio device read the same counter,
 * which runTo() raises while it sends frames to the stage. The test checks the logo's state at
 * chosen times, and that the settings the splash changes, such as key input and the camera colour,
 * are back afterwards.
 */
#include "gx/system/GxSplash.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "gx/GxG.h"
#include "gx/GxGame.h"
#include "gx/input/GxKeyboard.h"
#include "gx/system/frontEnds/CameraFrontEnd.h"
#include "save/SharedObject.h"
#include "scene/Lib.h"
#include "scene/display/Stage.h"
#include "scene/media/AudioDevice.h"
#include "scene/ui/KeyTable.h"
#include "support/embedded_assets.h"

namespace gx::system {
namespace {

class FirstState : public GxState {};

// A game that shows the splash before its first state, on a 720 x 960 stage,
// driven frame by frame with a clock of the test's.
class SplashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::useEmbeddedAssets();
    scene::media::AudioDevice::openSilent([this] { return double(now); });
    storage = std::filesystem::temp_directory_path() / ("kestrune_splash_" + std::to_string(::getpid()));
    std::filesystem::create_directories(storage);
    save::SharedObject::setStorageDirectory(storage.string() + "/");
    // A static that a previous game may have left set; TearDown clears it too.
    GxSplash::nextState = nullptr;
    GxG::initStatics();
    stage = std::make_shared<scene::display::Stage>(720, 960);
    scene::Lib::attach(stage);
    game = std::make_shared<GxGame>(
        720, 960, [] { return std::make_unique<FirstState>(); }, 1.0, 60, 60, false);
    // Replaced before the game joins the stage, so that its frames run on the test's clock from
    // the start.
    game->getTimer = [this] { return now; };
    scene::Lib::get_current()->addChild(game);
  }
  void TearDown() override {
    // Taken apart in reverse: the game leaves the stage and is released while the GxG statics and
    // the stage still exist.
    scene::Lib::get_current()->removeChild(game.get());
    game.reset();
    GxG::release();
    GxSplash::nextState = nullptr;
    scene::Lib::detach();
    scene::media::AudioDevice::shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(storage, ignored);
  }

  // Frames of 16 ms up to the clock reading ms.
  void runTo(int ms) {
    while (now < ms) {
      // The last step is shortened to land exactly on ms: from 0, runTo(20) gives frames at 16 and
      // 20. A target already reached gives no frame.
      now = std::min(now + 16, ms);
      stage->enterFrame();
    }
  }

  // Null once another state has taken over.
  GxSplash* splash() const { return dynamic_cast<GxSplash*>(game->_state); }

  std::filesystem::path storage;
  std::shared_ptr<scene::display::Stage> stage;
  std::shared_ptr<GxGame> game;
  int now = 0;
};

TEST_F(SplashTest, BuildsTheLogoPieceByPieceThenHandsOverAndRestoresTheSettings) {
  ASSERT_NE(splash(), nullptr);
  GxSplash* s = splash();
  EXPECT_EQ(GxG::cameras->get_bgColor(), 0xFF000000u);
  EXPECT_FALSE(GxG::fixedTimestep);
  EXPECT_FALSE(GxG::autoPause);
  EXPECT_FALSE(GxG::keys->enabled);  // no key reaches the game while the splash shows
  stage->dispatchKey(true, scene::ui::KeyCodes{.charCode = 0, .keyCode = input::GxKey::SPACE});
  runTo(20);
  EXPECT_FALSE(GxG::keys->pressed.SPACE());
  stage->dispatchKey(false, scene::ui::KeyCodes{.charCode = 0, .keyCode = input::GxKey::SPACE});
  EXPECT_EQ(s->_curPart, 0);
  EXPECT_EQ(s->_text->get_text(), "Gx");
  EXPECT_EQ(s->_text->get_textColor(), 0xFFFFFFu);
  EXPECT_TRUE(s->_gfx->empty());
  // Centred 20 pixels above the middle; the name 80 below the logo's centre, across the stage.
  EXPECT_EQ(s->_sprite->get_x(), 360);
  // 960 / 2 - 20 = 460 for the logo, and 460 + 80 = 540 for the name.
  EXPECT_EQ(s->_sprite->get_y(), 460);
  EXPECT_EQ(s->_text->get_y(), 540);
  EXPECT_EQ(s->_text->get_width(), 720);
  // The sprite hangs on the stage itself, not inside the game, so removing the state alone would
  // not take it away.
  EXPECT_EQ(s->_sprite->get_parent(), stage.get());

  // A colour found nowhere else in the test, so finding it on the cameras at the end proves that
  // the stored value was put back.
  s->_cachedBgColor = 0xFF123456u;  // as if the cameras had that colour before
  runTo(60);
  EXPECT_EQ(s->_curPart, 1);
  EXPECT_EQ(s->_text->get_textColor(), 0x00B922u);
  EXPECT_FALSE(s->_gfx->empty());
  runTo(700);
  EXPECT_EQ(s->_curPart, 5);
  EXPECT_EQ(s->_text->get_textColor(), 0x04CDFBu);
  // Drawn around the sprite's origin, from -50 to 50, so that the sprite's position is the logo's
  // centre.
  scene::geom::Rectangle logo = s->_gfx->bounds();
  EXPECT_EQ(logo.x, -50);
  EXPECT_EQ(logo.width, 100);
  // Caught in the middle of the fade-out, hence an alpha strictly between 0 and 1.
  runTo(2200);
  EXPECT_LT(s->_sprite->get_alpha(), 1);
  EXPECT_GT(s->_sprite->get_alpha(), 0);

  // The state has changed by now, so s must not be used from here on.
  runTo(4000);
  EXPECT_NE(dynamic_cast<FirstState*>(game->_state), nullptr);
  EXPECT_TRUE(GxG::fixedTimestep);
  EXPECT_TRUE(GxG::autoPause);
  EXPECT_TRUE(GxG::keys->enabled);
  // The same key press that was ignored during the splash must now arrive.
  stage->dispatchKey(true, scene::ui::KeyCodes{.charCode = 0, .keyCode = input::GxKey::SPACE});
  runTo(4020);
  EXPECT_TRUE(GxG::keys->pressed.SPACE());
  EXPECT_EQ(GxG::cameras->get_bgColor(), 0xFF123456u);
  // Looks for a text field of the splash left behind on the stage.
  for (int i = 0; i < stage->get_numChildren(); ++i)
    EXPECT_EQ(dynamic_cast<scene::text::TextField*>(stage->getChildAt(i).get()), nullptr);
}

}  // namespace
}  // namespace gx::system
