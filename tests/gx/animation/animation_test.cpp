// Frame animation: direct frame selection, timelines (frame rate, looping, reversed, finishing),
// playing rules, the callbacks, copying and pre-rotated frames.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "gx/animation/GxAnimationController.h"
#include "gx/graphics/GxGraphic.h"
#include "gx/graphics/frames/GxTileFrames.h"
#include "gx/graphics/graphics_support.h"

using graphics_test::gradient;
using gx::animation::GxAnimation;
using gx::animation::GxAnimationController;
using gx::animation::IGxAnimatedSprite;
using gx::graphics::GxGraphic;
using gx::graphics::frames::GxFrame;
using gx::graphics::frames::GxFramesCollection;
using gx::graphics::frames::GxTileFrames;
using gx::math::GxPoint;

namespace {

// A sprite showing frames of an n-frame strip.
class FakeSprite : public IGxAnimatedSprite {
 public:
  // The n x 1 picture is cut into 1 x 1 tiles, so each pixel becomes one frame. With n = 0 the
  // collection stays null and the sprite reports 0 frames.
  explicit FakeSprite(int n) {
    if (n > 0) {
      GxGraphic* g = GxGraphic::createGraphic(gradient(n, 1), std::nullopt);
      collection = GxTileFrames::fromGraphic(g, GxPoint::get(1, 1));
    }
  }
  int get_numFrames() const override { return collection ? collection->get_numFrames() : 0; }
  GxFramesCollection* get_frames() const override { return collection; }
  // Null stands for the first frame when there is a collection. The counter rises on every call,
  // even for the frame already shown, so a count of 0 proves that the controller made no call.
  void set_frame(GxFrame* frame) override {
    if (frame == nullptr && collection) frame = collection->frames[0];
    shown = frame;
    ++frameChanges;
  }
  double get_angle() const override { return angle; }
  double get_bakedRotationAngle() const override { return baked; }
  void markDirty() override { ++dirty; }

  // The number of the frame shown, or -1.
  int shownIndex() const {
    // Frames are matched by pointer. The result is also -1 for a sprite on which no frame was set
    // yet.
    if (!collection || !shown) return -1;
    for (size_t i = 0; i < collection->frames.size(); ++i)
      if (collection->frames[i] == shown) return int(i);
    return -1;
  }

  GxFramesCollection* collection = nullptr;
  GxFrame* shown = nullptr;
  int frameChanges = 0;
  double angle = 0;
  double baked = 0;
  int dirty = 0;
};

class Animation : public graphics_test::GraphicsTest {};

TEST_F(Animation, FrameIndexWrapsAndAlwaysNamesTheFrameShown) {
  FakeSprite sprite(3);
  GxAnimationController anim(&sprite);
  EXPECT_EQ(anim.get_frameIndex(), -1);
  // Past the end the index wraps by remainder: with 3 frames, 7 is stored as 1 and 3 as 0.
  // Negative indices do not count back from the end: -1 gives 0, not 2.
  const struct {
    int index, stored, shown;
  } cases[] = {{7, 1, 1}, {2, 2, 2}, {3, 0, 0}, {-1, 0, 0}, {-5, 0, 0}, {-3, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(anim.set_frameIndex(c.index), c.stored);
    EXPECT_EQ(anim.get_frameIndex(), c.stored);
    EXPECT_EQ(sprite.shownIndex(), c.shown);
  }
  FakeSprite none(0);
  GxAnimationController empty(&none);
  // Without frames the index stays -1 and the sprite's set_frame is not reached.
  EXPECT_EQ(empty.set_frameIndex(2), -1);
  EXPECT_EQ(none.frameChanges, 0);
}

TEST_F(Animation, FrameCallbackGetsNamePositionAndIndex) {
  FakeSprite sprite(4);
  GxAnimationController anim(&sprite);
  std::vector<std::string> calls;
  anim.callback = [&](const std::optional<std::string>& name, int frameNumber, int frameIndex) {
    calls.push_back(name.value_or("null") + " " + std::to_string(frameNumber) + " " + std::to_string(frameIndex));
  };
  // No animation plays yet, so the callback gets no name and position 0. The index it gets is the
  // stored 0, not the -2 passed in.
  anim.set_frameIndex(-2);
  anim.add("walk", {3, 1}, 10);
  anim.play("walk");
  // At 10 frames a second the delay is 0.1 s, so 0.15 s makes one step, from position 0 (sprite
  // frame 3) to position 1 (sprite frame 1). The call for position 0 came from play.
  anim.update(0.15);
  EXPECT_EQ(calls, (std::vector<std::string>{"null 0 0", "walk 0 3", "walk 1 1"}));
}

TEST_F(Animation, AddLeavesOutFramesTheSpriteLacksWithoutTouchingTheCallersList) {
  FakeSprite sprite(3);
  GxAnimationController anim(&sprite);
  std::vector<int> frames{0, 5, 1, -1};
  anim.add("a", frames);
  EXPECT_EQ(frames, (std::vector<int>{0, 5, 1, -1}));
  ASSERT_NE(anim.getByName("a"), nullptr);
  // Of the 3-frame sprite's list only 5 is dropped; -1 is below the frame count and stays.
  EXPECT_EQ(anim.getByName("a")->frames, (std::vector<int>{0, 1, -1}));
  EXPECT_EQ(anim.getByName("a")->get_frameRate(), 30);
  // No index of this list exists in the sprite, so no animation is stored under the name.
  anim.add("b", {7, 9});
  EXPECT_EQ(anim.getByName("b"), nullptr);
  anim.play("nothing");
  EXPECT_EQ(anim.get_name(), std::nullopt);
}

struct StepCase {
  const char* what;
  int frames;
  int rate;
  bool looped;
  bool reversed;
  // Counted in the playing direction: with 3 frames reversed, start 0 is position 2 and start 2 is
  // position 0.
  int startFrame;
  std::vector<double> updates;
  int curFrame;
  bool finished;
  // Counted from before play, so calls made while the animation starts are included.
  int finishCalls;
};

TEST_F(Animation, TimelinesStepByDelayLoopReverseAndFinishOnce) {
  // A step needs more than one delay, so 0.1 s at rate 10 moves nothing, while 0.35 s makes three
  // steps: 0, 1, 2 and back to 0 when looped. Played once, the step past the last position
  // finishes the animation there, and the later 1.0 s brings no second callback. Rate 0 counts as
  // finished even though it is looped, and its callback is expected twice.
  const StepCase cases[] = {
      {"two steps in one update", 4, 10, true, false, 0, {0.25}, 2, false, 0},
      {"exactly one delay does not step", 4, 10, true, false, 0, {0.1}, 0, false, 0},
      {"looped wraps to the start", 3, 10, true, false, 0, {0.35}, 0, false, 0},
      {"once stops at the end", 3, 10, false, false, 0, {0.15, 0.1, 0.1, 0.1, 1.0}, 2, true, 1},
      {"reversed starts at the end", 3, 10, false, true, 0, {}, 2, false, 0},
      {"reversed once stops at the start", 3, 10, false, true, 0, {0.35, 1.0}, 0, true, 1},
      {"reversed looped wraps to the end", 3, 10, true, true, 2, {0.15}, 2, false, 0},
      {"start past the end clamps", 3, 10, true, false, 7, {}, 2, false, 0},
      {"rate 0 finishes at once", 3, 0, true, false, 0, {1.0}, 0, true, 2},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSprite sprite(c.frames);
    GxAnimationController anim(&sprite);
    int finishes = 0;
    // Set before play, because an animation of rate 0 has no later step that would finish it.
    anim.finishCallback = [&](const std::string& name) {
      EXPECT_EQ(name, "a");
      ++finishes;
    };
    std::vector<int> frames;
    // The list is 0, 1, 2 and so on, so a position in the animation equals the sprite's frame
    // index. The checks below compare both with the same expected number.
    for (int i = 0; i < c.frames; ++i) frames.push_back(i);
    anim.add("a", frames, c.rate, c.looped);
    anim.play("a", false, c.reversed, c.startFrame);
    for (double dt : c.updates) anim.update(dt);
    GxAnimation* a = anim.getByName("a");
    EXPECT_EQ(a->get_curFrame(), c.curFrame);
    EXPECT_EQ(a->finished, c.finished);
    EXPECT_EQ(finishes, c.finishCalls);
    EXPECT_EQ(anim.get_frameIndex(), c.curFrame);
    EXPECT_EQ(sprite.shownIndex(), c.curFrame);
  }
}

TEST_F(Animation, TimeLeftOverIsKeptForTheNextStep) {
  FakeSprite sprite(4);
  GxAnimationController anim(&sprite);
  anim.add("a", {0, 1, 2, 3}, 10);
  anim.play("a");
  anim.update(0.25);
  // Two steps use 0.2 s of the 0.25 s and 0.05 s stays in the timer. The next 0.06 s makes 0.11 s,
  // more than one delay, so position 3 is reached; had the rest been dropped, 0.06 s would not
  // step.
  EXPECT_NEAR(anim.getByName("a")->_frameTimer, 0.05, 1e-9);
  anim.update(0.06);
  EXPECT_EQ(anim.getByName("a")->get_curFrame(), 3);
}

TEST_F(Animation, PlayingTheRunningAnimationAgainOnlyRestartsWhenForcedOrFinished) {
  FakeSprite sprite(3);
  GxAnimationController anim(&sprite);
  anim.add("a", {0, 1, 2}, 10, false);
  anim.play("a");
  anim.update(0.15);
  // Unforced, this leaves the unfinished animation at position 1 instead of going back to 0.
  anim.play("a");
  EXPECT_EQ(anim.getByName("a")->get_curFrame(), 1);
  anim.play("a", true, false, 2);
  EXPECT_EQ(anim.getByName("a")->get_curFrame(), 2);
  // Position 2 is the last one, so this step finishes the animation. That is what lets the
  // unforced play below start again from 0.
  anim.update(0.15);
  EXPECT_TRUE(anim.getByName("a")->finished);
  anim.play("a");
  EXPECT_EQ(anim.getByName("a")->get_curFrame(), 0);
  EXPECT_FALSE(anim.getByName("a")->finished);
  anim.getByName("a")->stop();
  EXPECT_TRUE(anim.getByName("a")->paused);
  EXPECT_EQ(anim.getByName("a")->get_curFrame(), 0);
  // Playing no name clears the current animation.
  anim.play(std::nullopt);
  EXPECT_EQ(anim.get_name(), std::nullopt);
}

TEST_F(Animation, RandomStartStaysInsideTheList) {
  FakeSprite sprite(5);
  GxAnimationController anim(&sprite);
  anim.add("a", {0, 1, 2, 3, 4}, 10);
  std::vector<bool> seen(5, false);
  for (int i = 0; i < 200; ++i) {
    // A start frame of -1 asks for a random position. The play must be forced, since the animation
    // is still running from the round before and would otherwise keep its position.
    anim.play("a", true, false, -1);
    int f = anim.getByName("a")->get_curFrame();
    // These two stop the test at once on a bad position, before it is used to index the vector.
    ASSERT_GE(f, 0);
    ASSERT_LE(f, 4);
    seen[size_t(f)] = true;
  }
  // With even odds, 200 draws miss one of the 5 positions with a chance of about 2 in 10^19, so
  // this does not fail by bad luck.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 5);
}

TEST_F(Animation, ChangingFlipsMarksTheSpriteDirty) {
  FakeSprite sprite(2);
  GxAnimationController anim(&sprite);
  anim.add("plain", {0, 1});
  anim.add("mirrored", {0, 1}, 30, true, true);
  anim.play("plain");
  // The counts add up over the whole test. An unflipped first animation marks nothing; after that
  // each play that starts or leaves a flipped animation adds one, and so does playing the flipped
  // one again.
  EXPECT_EQ(sprite.dirty, 0);
  anim.play("mirrored");
  EXPECT_EQ(sprite.dirty, 1);
  EXPECT_TRUE(anim.getByName("plain")->finished);  // the old one was stopped
  anim.play("mirrored");                           // the same one again, still flipped
  EXPECT_EQ(sprite.dirty, 2);
  anim.play("plain");
  EXPECT_EQ(sprite.dirty, 3);
}

TEST_F(Animation, CopyFromTakesTheAnimationsAndWhatPlays) {
  FakeSprite source(4), target(2);
  GxAnimationController from(&source), to(&target);
  from.add("long", {0, 3, 1}, 12, false, true);
  from.add("short", {1, 0}, 5);
  from.play("long");
  // This animation exists only in the target and must be gone afterwards: copying replaces the
  // list, it does not merge.
  to.add("mine", {0});
  EXPECT_EQ(to.copyFrom(&from), &to);
  EXPECT_EQ(to.getByName("mine"), nullptr);
  ASSERT_NE(to.getByName("long"), nullptr);
  // The copy is filtered by the target's own frame count: it has 2 frames, so 3 drops out of {0,
  // 3, 1}.
  EXPECT_EQ(to.getByName("long")->frames, (std::vector<int>{0, 1}));
  EXPECT_EQ(to.getByName("long")->get_frameRate(), 12);
  EXPECT_FALSE(to.getByName("long")->looped);
  EXPECT_TRUE(to.getByName("long")->flipX);
  EXPECT_EQ(to.getByName("short")->frames, (std::vector<int>{1, 0}));
  EXPECT_EQ(to.get_name(), "long");
  EXPECT_EQ(to.get_frameIndex(), 0);
}

TEST_F(Animation, PrerotatedFramesFollowTheAngle) {
  FakeSprite sprite(36);
  sprite.baked = 10;
  GxAnimationController anim(&sprite);
  anim.createPrerotated();
  ASSERT_NE(anim._prerotated, nullptr);
  // One rotation for each baked step: 360 / 10 = 36, which is also the number of frames of the
  // sprite.
  EXPECT_EQ(anim._prerotated->rotations, 36);
  EXPECT_EQ(anim._prerotated->name, "prerotated_animation");
  EXPECT_EQ(sprite.frameChanges, 0);  // angle 0 selects frame 0, which it already has
  // The angle is brought into one turn and rounded to the nearest step of 10 degrees, halves
  // upwards: 4.9 gives 0 and 5 gives 1. 355 is 35.5 steps, rounds to 36 and wraps to 0; -15 is
  // 345, or 34.5 steps, and gives 35. Infinity selects frame 0.
  const struct {
    double angle;
    int frame;
  } cases[] = {{4.9, 0}, {5, 1}, {355, 0}, {-5, 0}, {-15, 35}, {725, 1}, {INFINITY, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    sprite.angle = c.angle;
    // No time passes: the sprite's angle alone selects the frame.
    anim.update(0);
    EXPECT_EQ(anim._prerotated->get_curIndex(), c.frame);
  }
  // The last case left frame 0, so this is a real change, and it must reach the controller's own
  // index too.
  sprite.angle = 5;
  anim.update(0);
  EXPECT_EQ(anim.get_frameIndex(), 1);
  EXPECT_THROW(anim._prerotated->set_angle(NAN), std::runtime_error);
  // EXPECT_THROW checks only the type of the exception, so a second call is needed to read its
  // message.
  try {
    anim._prerotated->set_angle(NAN);
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "angle must not be NaN");
  }
}

TEST_F(Animation, ClearingFromAFinishCallbackIsSafe) {
  FakeSprite sprite(3);
  GxAnimationController anim(&sprite);
  anim.add("a", {0, 1, 2}, 10, false);
  // The callback runs inside update, so the list is emptied while the animation that finished is
  // still being stepped. The controller must not touch that animation after the callback returns.
  anim.finishCallback = [&](const std::string&) { anim.clearAnimations(); };
  anim.play("a");
  anim.update(1.0);
  EXPECT_EQ(anim.get_name(), std::nullopt);
  EXPECT_TRUE(anim.animations().empty());
  // With nothing left to play, a further update must be accepted as well.
  anim.update(1.0);
  anim.destroy();
  EXPECT_EQ(anim._sprite, nullptr);
}

}  // namespace
