#pragma once

#include <vector>

#include "gx/animation/GxBaseAnimation.h"

namespace gx::animation {

// A named list of frame indices played at a frame rate, forwards or reversed, looped or once.
// A new animation is finished and paused until it is played.
class GxAnimation : public GxBaseAnimation {
 public:
  GxAnimation(GxAnimationController* parent, std::string name, std::vector<int> frames, int frameRate = 0,
              bool looped = true, bool flipX = false, bool flipY = false);

  // Seconds per frame: 1 / frame rate, or 0 when the rate is 0 or below.
  double delay = 0;
  bool finished = true;
  bool paused = true;
  bool looped = true;
  bool reversed = false;
  bool flipX = false;
  bool flipY = false;
  std::vector<int> frames;
  double _frameTimer = 0;

  int get_frameRate() const { return _frameRate; }
  int set_frameRate(int value);
  int get_curFrame() const { return _curFrame; }
  int set_curFrame(int frame);
  int get_numFrames() const { return int(frames.size()); }

  void play(bool force = false, bool reversed = false, int frame = 0);
  void restart();
  void stop();
  void update(double elapsed);
  void destroy() override;

 private:
  int randomPosition(int last) const;

  int _frameRate = 0;
  int _curFrame = 0;
};

}  // namespace gx::animation
