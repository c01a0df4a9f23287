#pragma once
// When the event loop's frames are due. Deadlines follow one another at exactly the frame
// period, so small delays (timer granularity, a slow frame) are made up at the next frames and
// the average rate stays the frame rate; a frame more than one period late starts a new
// schedule from its own start instead of rushing to catch up. Times are in milliseconds.
namespace hostkit::app {

class FramePacer {
 public:
  // Frames per second; 0 or less: every frame is due at once. A lower rate takes effect after the
  // frame already scheduled; a higher one at once: the next frame is due one new period after the
  // last one's deadline (a window that gets its focus back at 10 frames a second goes on at 60
  // within a 60th of a second, not when the slow frame would have come).
  void setFrameRate(double framesPerSecond) {
    if (_frameRate > 0 && framesPerSecond > _frameRate) _nextFrameAt -= 1000.0 / _frameRate - 1000.0 / framesPerSecond;
    _frameRate = framesPerSecond;
  }
  double frameRate() const { return _frameRate; }

  // The first frame is due at `now`.
  void reset(double now) { _nextFrameAt = now; }
  // Milliseconds from `now` until the next frame is due; 0 when it is due.
  double remaining(double now) const {
    if (_frameRate <= 0 || now >= _nextFrameAt) return 0;
    return _nextFrameAt - now;
  }
  // A frame starts at `now` (when it was due or later): schedules the next one.
  void frameStarted(double now) {
    if (_frameRate <= 0) {
      _nextFrameAt = now;
      return;
    }
    const double period = 1000.0 / _frameRate;
    if (now - _nextFrameAt > period) _nextFrameAt = now;
    _nextFrameAt += period;
  }
  double nextFrameAt() const { return _nextFrameAt; }

 private:
  double _frameRate = 60;
  double _nextFrameAt = 0;
};

}  // namespace hostkit::app
