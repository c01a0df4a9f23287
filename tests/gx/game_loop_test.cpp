// The game object's frame: steps per frame, the accumulator cap, the order of
// one step and one draw, and the frame-rate setters.

#include <functional>

#include "gx/GxBasic.h"
#include "gx/GxCamera.h"
#include "gx/game_support.h"
#include "gx/graphics/tile/GxDrawBaseItem.h"
#include "gx/system/frontEnds/CameraFrontEnd.h"
#include "gx/system/frontEnds/PluginFrontEnd.h"
#include "gx/system/frontEnds/VCRFrontEnd.h"
#include "scene/display/Graphics.h"

using namespace game_test;
using gx::GxG;

namespace {

class LoggingPlugin : public gx::GxBasic {
 public:
  explicit LoggingPlugin(Log& log) : log(log) {}
  void update(double) override { log.push_back("plugin.update"); }
  void draw() override {
    log.push_back("plugin.draw");
    if (onDraw) onDraw();
  }
  Log& log;
  std::function<void()> onDraw;
};

class LoggingCamera : public gx::GxCamera {
 public:
  explicit LoggingCamera(Log& log) : log(log) {}
  void update(double elapsed) override {
    log.push_back("camera.update");
    gx::GxCamera::update(elapsed);
  }
  Log& log;
};

// A draw item that logs when its camera renders it and paints a square that
// reaches out over the camera's left edge, so that it shows in the bounds of
// the camera's canvas.
class ProbeItem : public gx::graphics::tile::GxDrawBaseItem {
 public:
  static constexpr double kLeft = -40;
  explicit ProbeItem(Log& log) : GxDrawBaseItem(gx::graphics::tile::GxDrawItemType::TRIANGLES), log(log) {}
  void render(const gx::graphics::tile::GxDrawTarget& camera) override {
    log.push_back("camera.render");
    camera.graphics->beginFill(0x00FF00);
    camera.graphics->drawRect(kLeft, 100, 80, 40);
    camera.graphics->endFill();
    GxDrawBaseItem::render(camera);
  }
  Log& log;
};

// Appends the item to the camera's drawing order for this frame, as a sprite's
// draw would.
void queue(gx::GxCamera& camera, gx::graphics::tile::GxDrawBaseItem& item) {
  auto& stack = camera._drawStack;
  item.next = nullptr;
  if (stack._headOfDrawStack == nullptr) stack._headOfDrawStack = &item;
  if (stack._currentDrawItem != nullptr) stack._currentDrawItem->next = &item;
  stack._currentDrawItem = &item;
}

// What the camera's canvas holds: nothing, the background fill alone (one pixel
// beyond the view on every side), or the probe's square as well.
std::string canvasOf(gx::GxCamera& camera) {
  const scene::display::Graphics& g = camera.canvas->graphics();
  if (g.empty()) return "empty";
  const scene::geom::Rectangle b = g.bounds();
  if (b.x == ProbeItem::kLeft) return "background and probe";
  if (b.x == -1 && b.y == -1 && b.width == camera.get_width() + 2 && b.height == camera.get_height() + 2)
    return "background";
  return "something else";
}

class GameLoop : public GameFixture {};

TEST_F(GameLoop, OneStepAndOneDrawRunInOrder) {
  start();
  auto camera = std::make_unique<LoggingCamera>(log);
  GxG::cameras->reset(camera.get());
  ProbeItem probe(log);
  Log seen;  // the camera as the draw's stages find it
  gx::util::GxListener<> preDraw = [&] { seen.push_back("preDraw: " + canvasOf(*camera)); };
  gx::util::GxListener<> postDraw = [&] {
    seen.push_back("postDraw: " + canvasOf(*camera) + ", draw calls " +
                   std::to_string(gx::graphics::tile::GxDrawBaseItem::drawCalls));
  };
  GxG::signals->preDraw.add(preDraw);
  GxG::signals->postDraw.add(postDraw);
  LoggingPlugin plugin(log);
  plugin.onDraw = [&] {
    seen.push_back("plugin.draw: " + canvasOf(*camera) +
                   (camera->_drawStack._headOfDrawStack == nullptr ? ", no items" : ", old items") + ", draw calls " +
                   std::to_string(gx::graphics::tile::GxDrawBaseItem::drawCalls));
    queue(*camera, probe);
  };
  GxG::plugins->list.push_back(&plugin);
  logSignals();
  log.clear();
  frameAt(0);  // the accumulator starts with one step
  // Timers and tweens act before the state; the cameras follow after it. The
  // cameras render what the plugins and the state queued after both drew.
  EXPECT_EQ(log, (Log{"preUpdate", "input.update", "sound.update", "plugin.update", "A.update", "camera.update",
                      "postUpdate", "preDraw", "plugin.draw", "A.draw", "camera.render", "postDraw"}));
  EXPECT_DOUBLE_EQ(GxG::elapsed, 1.0 / 60);

  // A second frame: the last frame's picture stays until this draw has begun;
  // the camera is emptied and filled with its background before anything draws.
  // (The flash and fade laid over the rendered items show on real pixels in the
  // end-to-end test.)
  frameAt(17);
  EXPECT_EQ(seen, (Log{// the first frame, on a new camera
                       "preDraw: empty", "plugin.draw: background, no items, draw calls 0",
                       "postDraw: background and probe, draw calls 1",
                       // the second frame
                       "preDraw: background and probe", "plugin.draw: background, no items, draw calls 0",
                       "postDraw: background and probe, draw calls 1"}));

  GxG::plugins->list.pop_back();
  GxG::signals->preDraw.remove(preDraw);
  GxG::signals->postDraw.remove(postDraw);
  GxG::cameras->reset();  // the logging camera is removed before it goes
}

TEST_F(GameLoop, StepsPerFrameFollowTheDrawRateAndTheCap) {
  struct Case {
    int drawRate;
    std::vector<int> frameTimes;  // clock readings of successive frames
    std::vector<int> steps;       // steps run in each of them
    double accumulatorAfter;
  };
  const double step = 1000.0 / 60;
  const std::vector<Case> cases = {
      // An accumulator of exactly one step runs it and leaves nothing; a frame
      // 0 ms later runs none but still draws.
      {60, {0, 0}, {1, 0}, 0},
      {60, {0, 10, 20, 30}, {1, 0, 1, 0}, 30 - step},
      // 500 ms late: one step at 60 frames per second, three at 30; the rest
      // of the capped accumulator is carried over.
      {60, {0, 500}, {1, 1}, 2000.0 / 60 - 1 - step},
      {30, {0, 500}, {1, 3}, 2000.0 / 30 - 1 - 3 * step},
      {30, {0, 40}, {1, 2}, 40 - 2 * step},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("draw rate " + std::to_string(c.drawRate) + ", last frame at " + std::to_string(c.frameTimes.back()));
    start(c.drawRate);
    for (size_t i = 0; i < c.frameTimes.size(); ++i) {
      size_t mark = log.size();
      frameAt(c.frameTimes[i]);
      EXPECT_EQ(count("A.update", mark), c.steps[i]) << "frame " << i;
      EXPECT_EQ(count("A.draw", mark), 1) << "frame " << i;
    }
    EXPECT_NEAR(game->_accumulator, c.accumulatorAfter, 1e-9);
    TearDown();
    SetUp();
  }
}

TEST_F(GameLoop, AnInactiveStateIsNotSteppedButDrawnAndAnInvisibleOneNotDrawn) {
  start();
  logSignals();
  frameAt(0);
  state()->set_active(false);
  game->switchTo(std::make_unique<LoggingState>(log, "B"));
  log.clear();
  frameAt(17);
  // No signal, input, sound or pending switch, but the draw runs.
  EXPECT_EQ(log, (Log{"preDraw", "A.draw", "postDraw"}));

  state()->set_active(true);
  state()->set_visible(false);
  log.clear();
  frameAt(34);
  EXPECT_EQ(entries({"A.", "B.", "pre", "post"}), (Log{"A.destroy", "preStateCreate B", "B.create", "preUpdate",
                                                       "B.update", "postUpdate", "preDraw", "B.draw", "postDraw"}));
  state()->set_visible(false);
  log.clear();
  frameAt(51);
  EXPECT_EQ(count("preDraw"), 0);
  EXPECT_EQ(count("B.update"), 1);
}

// The pause-and-step switch: while paused, frames run neither step nor draw,
// except one per requested step and one that carries a requested switch.
TEST_F(GameLoop, ThePauseSwitchLetsThroughRequestedStepsAndSwitches) {
  start();
  frameAt(0);
  GxG::vcr->paused = true;
  log.clear();
  frameAt(17);
  frameAt(34);
  EXPECT_EQ(entries({"A.", "B."}), Log{});

  GxG::vcr->stepRequested = true;
  frameAt(51);
  EXPECT_EQ(entries({"A.", "B."}), (Log{"A.update", "A.draw"}));
  EXPECT_FALSE(GxG::vcr->stepRequested);
  log.clear();
  frameAt(68);
  EXPECT_EQ(entries({"A.", "B."}), Log{});

  game->switchTo(std::make_unique<LoggingState>(log, "B"));
  frameAt(85);
  EXPECT_EQ(entries({"A.", "B."}), (Log{"A.destroy", "B.create", "B.update", "B.draw"}));
  log.clear();
  frameAt(102);
  EXPECT_EQ(entries({"A.", "B."}), Log{});

  GxG::vcr->paused = false;
  frameAt(119);
  EXPECT_EQ(entries({"A.", "B."}), (Log{"B.update", "B.draw"}));
}

TEST_F(GameLoop, FrameRateSettersSetTheStepAndTheCapAndRefuseRatesBelowOne) {
  start();
  const double step = 1000.0 / 60;
  struct Case {
    int fps;
    double maxAccumulation;
  };
  for (const Case& c : std::vector<Case>{{60, 2000.0 / 60 - 1}, {30, 2000.0 / 30 - 1}, {120, step}}) {
    EXPECT_EQ(GxG::set_drawFramerate(c.fps), c.fps);
    EXPECT_EQ(GxG::drawFramerate, c.fps);
    EXPECT_DOUBLE_EQ(stage->get_frameRate(), c.fps);
    EXPECT_DOUBLE_EQ(game->_maxAccumulation, c.maxAccumulation) << c.fps;
  }
  GxG::set_drawFramerate(60);
  for (int refused : {0, -30}) {
    GxG::set_drawFramerate(refused);
    GxG::set_updateFramerate(refused);
    EXPECT_EQ(GxG::drawFramerate, 60);
    EXPECT_EQ(GxG::updateFramerate, 60);
    EXPECT_DOUBLE_EQ(game->_stepMS, step);
    EXPECT_DOUBLE_EQ(game->_maxAccumulation, 2000.0 / 60 - 1);
  }
  // A longer step raises the cap to one step.
  EXPECT_EQ(GxG::set_updateFramerate(30), 30);
  EXPECT_DOUBLE_EQ(game->_stepMS, 1000.0 / 30);
  EXPECT_DOUBLE_EQ(game->_stepSeconds, 1.0 / 30);
  EXPECT_DOUBLE_EQ(game->_maxAccumulation, 1000.0 / 30);
}

TEST_F(GameLoop, StartOnTheStageCreatesTheFirstStateBeforeTheFirstFrame) {
  start();
  // Reset, switch to the first state, then the first resize to the stage's size.
  EXPECT_EQ(log,
            (Log{"input.reset", "sound.destroy all", "input.reset", "sound.destroy", "A.create", "A.resize 640x480"}));
  // The default camera's display lies directly below the input container.
  EXPECT_EQ(game->getChildIndex(game->_inputContainer.get()), 1);
  ASSERT_TRUE(game->_focusLostScreen);
  EXPECT_FALSE(game->_focusLostScreen->get_visible());
  EXPECT_EQ(stage->get_scaleMode(), scene::display::StageScaleMode::NO_SCALE);
  EXPECT_EQ(stage->get_align(), scene::display::StageAlign::TOP_LEFT);
  EXPECT_EQ(GxG::game, game.get());
  EXPECT_EQ(GxG::width, 320);
  EXPECT_EQ(GxG::height, 240);
  EXPECT_TRUE(GxG::renderTile);
  EXPECT_FALSE(GxG::renderBlit);
}

}  // namespace
