/*
 * Turns time or an angle into a frame index. A plain animation counts elapsed time in update,
 * moves its position through set_curFrame, and set_curIndex passes the resulting index to the
 * controller if the animation is its current one. A pre-rotated animation derives the index from
 * the sprite's angle instead and passes it on without that test.
 */
#include "gx/animation/GxAnimation.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "gx/GxG.h"
#include "gx/animation/GxAnimationController.h"
#include "gx/animation/GxPrerotatedAnimation.h"

namespace gx::animation {

int GxBaseAnimation::set_curIndex(int value) {
  _curIndex = value;
  if (parent != nullptr && parent->_curAnim == this) parent->set_frameIndex(value);
  return value;
}

void GxBaseAnimation::destroy() {
  parent = nullptr;
  name.clear();
}

GxAnimation::GxAnimation(GxAnimationController* parent, std::string name, std::vector<int> frames, int frameRate,
                         bool looped, bool flipX, bool flipY)
    : GxBaseAnimation(parent, std::move(name)), looped(looped), flipX(flipX), flipY(flipY), frames(std::move(frames)) {
  set_frameRate(frameRate);
}

int GxAnimation::set_frameRate(int value) {
  // A rate of 0 or below leaves the delay at 0, which update treats as standing still.
  delay = 0;
  _frameRate = value;
  if (value > 0) delay = 1.0 / value;
  return value;
}

int GxAnimation::randomPosition(int last) const {
  if (last <= 0) return 0;
  return GxG::random != nullptr ? GxG::random->int_(0, last) : 0;
}

int GxAnimation::set_curFrame(int frame) {
  int last = int(frames.size()) - 1;
  // Counts in playing direction, so one test finds the end both ways. With 4 frames, stepping
  // forwards to 4 gives 4, and stepping reversed to -1 gives 3 - (-1) = 4; both exceed 3 and
  // finish a single run.
  int directed = reversed ? last - frame : frame;
  if (directed < 0) {
    _curFrame = randomPosition(last);
  } else if (!looped && directed > last) {
    finished = true;
    _curFrame = reversed ? 0 : std::max(last, 0);
  } else {
    _curFrame = frame;
  }
  set_curIndex(_curFrame >= 0 && _curFrame < int(frames.size()) ? frames[size_t(_curFrame)] : 0);
  // The parent is tested again because the frame callback run by set_curIndex may have cleared the
  // animations, which sets it to null.
  if (finished && parent != nullptr && parent->finishCallback) parent->finishCallback(name);
  return frame;
}

void GxAnimation::play(bool force, bool reversed, int frame) {
  paused = false;
  // An animation already running in this direction is only unpaused: its position and timer stay
  // and the frame argument is ignored.
  if (!force && !finished && reversed == this->reversed) {
    finished = false;
    return;
  }
  this->reversed = reversed;
  _frameTimer = 0;
  finished = delay == 0;
  int last = int(frames.size()) - 1;
  int position;
  if (frame < 0) {
    position = randomPosition(last);
  } else {
    // A start frame past the end is clamped, and reversed play counts it from the end: with 4
    // frames, frame 1 starts at position 2.
    int m = std::min(frame, last);
    position = reversed ? last - m : m;
  }
  set_curFrame(position);
  if (finished && parent != nullptr && parent->finishCallback) parent->finishCallback(name);
}

void GxAnimation::restart() { play(true, reversed, 0); }

void GxAnimation::stop() {
  // Marking it finished makes the next play start afresh even without force.
  finished = true;
  paused = true;
}

void GxAnimation::update(double elapsed) {
  if (delay == 0 || finished || paused) return;
  _frameTimer += elapsed;
  // One long step can pass several frames: at 10 frames a second, 0.25 seconds advance two frames
  // and leave about 0.05 on the timer.
  while (_frameTimer > delay && !finished) {
    _frameTimer -= delay;
    int last = int(frames.size()) - 1;
    if (reversed) {
      if (looped && _curFrame == 0)
        set_curFrame(last);
      else
        set_curFrame(_curFrame - 1);
    } else {
      if (looped && _curFrame == last)
        set_curFrame(0);
      else
        set_curFrame(_curFrame + 1);
    }
  }
}

void GxAnimation::destroy() {
  frames.clear();
  GxBaseAnimation::destroy();
}

GxPrerotatedAnimation::GxPrerotatedAnimation(GxAnimationController* parent, double baked)
    : GxBaseAnimation(parent, NAME), baked(baked) {
  double r = std::floor(360.0 / baked + 0.5);
  // Only a step above 0 and up to 720 degrees gives whole rotations; anything else is one frame.
  rotations = baked > 0 && r >= 1 ? int(r) : 1;
}

double GxPrerotatedAnimation::set_angle(double value) {
  if (std::isnan(value)) throw std::runtime_error("angle must not be NaN");
  // An infinite angle has no direction: it keeps frame 0.
  int h = std::isfinite(value) ? int(std::floor(std::fmod(value, 360.0))) : 0;
  while (h < 0) h += 360;
  // Rounds to the nearest baked frame, and the modulo wraps the top of the circle: with a step of
  // 22.5 degrees there are 16 rotations, and 350 degrees gives 16, which becomes frame 0.
  int r = baked > 0 ? int(std::floor(h / baked + 0.5)) : 0;
  r %= rotations;
  if (r != _curIndex) set_curIndex(r);
  _angle = value;
  return value;
}

int GxPrerotatedAnimation::set_curIndex(int value) {
  _curIndex = value;
  // The base's test against _curAnim could not pass here, since that pointer holds plain
  // animations only.
  if (parent != nullptr) parent->set_frameIndex(value);
  return value;
}

}  // namespace gx::animation
