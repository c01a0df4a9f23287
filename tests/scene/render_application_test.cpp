/*
 * Runs a whole application on a hidden window and checks what comes out: the exit code, the events
 * seen and the pixels drawn. Listeners and a queued key press are set up before exec(), which runs
 * frames until the render callback quits; the results are examined afterwards.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "render_support.h"
#include "scene/Lib.h"
#include "scene/display/Application.h"
#include "scene/display/Sprite.h"
#include "scene/events/KeyboardEvent.h"
#include "scene/events/MouseEvent.h"
#include "scene/media/AudioDevice.h"

using namespace scene::display;
using scene::events::Event;

TEST(StageApplication, WindowFramesDriveTheStage) {
  hostkit::app::WindowAttributes attributes;
  attributes.width = 64;
  attributes.height = 48;
  attributes.hidden = true;
  attributes.frameRate = 0;  // no pacing in the test
  attributes.context.background = 0x336699;
  std::unique_ptr<Application> app;
  try {
    app = std::make_unique<Application>();
    app->createWindow(attributes);
  } catch (const std::exception& e) {
    // A machine that cannot open the window reports the test as skipped, not failed.
    GTEST_SKIP() << "no window: " << e.what();
  }
  // Drops any device an earlier test left open, so the null check after exec() speaks for this run
  // alone.
  scene::media::AudioDevice::shutdown();
  auto stage = app->stage();
  ASSERT_TRUE(stage);
  EXPECT_EQ(stage->get_stageWidth(), 64);
  EXPECT_EQ(stage->get_stageHeight(), 48);
  EXPECT_EQ(stage->get_contextType(), "opengl");
  ASSERT_TRUE(scene::Lib::get_current());
  EXPECT_EQ(scene::Lib::get_current()->get_parent(), stage.get());
  EXPECT_EQ(stage->getChildIndex(scene::Lib::get_current().get()), 0);

  auto square = std::make_shared<Sprite>();
  square->graphics().beginFill(0xFF0000);
  square->graphics().drawRect(0, 0, 10, 10);
  square->graphics().endFill();
  scene::Lib::get_current()->addChild(square);

  int frames = 0;
  unsigned key = 0;
  stage->addEventListener(Event::ENTER_FRAME, [&](Event&) { ++frames; });
  stage->addEventListener(scene::events::KeyboardEvent::KEY_DOWN,
                          [&](Event& e) { key = static_cast<scene::events::KeyboardEvent&>(e).keyCode; });
  std::shared_ptr<BitmapData> frame;
  app->host().onRender.add([&] {
    frame = app->renderer().readPixels(0, 0, 64, 48);
    // The second frame quits with 3, which exec() hands back; a count of exactly 2 then shows that
    // no further frame began.
    if (frames >= 2) app->quit(3);
  });
  SDL_Event down{};
  down.type = SDL_KEYDOWN;
  down.key.keysym.sym = SDLK_a;
  down.key.keysym.scancode = SDL_SCANCODE_A;
  SDL_PushEvent(&down);
  EXPECT_EQ(app->exec(), 3);
  EXPECT_EQ(frames, 2);
  EXPECT_EQ(key, 65u);
  // Frames that play no sound open no sound output.
  EXPECT_EQ(scene::media::AudioDevice::current(), nullptr);
  ASSERT_TRUE(frame);
  EXPECT_TRUE(scene_test::near(scene_test::px(*frame, 5, 5), {255, 0, 0, 255}));
  EXPECT_TRUE(scene_test::near(scene_test::px(*frame, 30, 30), {0x33, 0x66, 0x99, 255}));

  // The stage's frame rate paces the loop.
  stage->set_frameRate(10);
  EXPECT_DOUBLE_EQ(app->host().frameRate(), 10);
  // The test still holds the stage here, so the current root has to be cleared by the
  // application's destruction.
  app.reset();
  EXPECT_FALSE(scene::Lib::get_current());
}
