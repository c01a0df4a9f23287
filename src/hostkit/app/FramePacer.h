#pragma once
// When the event loop's frames are due. Deadlines follow one another at exactly the frame
// period, so small delays (timer granularity, a slow frame) are made up at the next frames and
// the average rate stays the frame rate; a frame more than one period late starts a new
// schedule from its own start instead of rushing to catch up. Times are in milliseconds.
namespace hostkit::app {

class FramePacer {
 public:
  // Frames per second; 0 or less: every frame is due at once.
  void setFrameRate(double framesPerSecond) { frameRate_ = framesPerSecond; }
  double frameRate() const { return frameRate_; }

  // The first frame is due at `now`.
  void reset(double now) { nextFrameAt_ = now; }
  // Milliseconds from `now` until the next frame is due; 0 when it is due.
  double remaining(double now) const {
    if (frameRate_ <= 0 || now >= nextFrameAt_) return 0;
    return nextFrameAt_ - now;
  }
  // A frame starts at `now` (when it was due or later): schedules the next one.
  void frameStarted(double now) {
    if (frameRate_ <= 0) {
      nextFrameAt_ = now;
      return;
    }
    const double period = 1000.0 / frameRate_;
    if (now - nextFrameAt_ > period) nextFrameAt_ = now;
    nextFrameAt_ += period;
  }
  double nextFrameAt() const { return nextFrameAt_; }

 private:
  double frameRate_ = 60;
  double nextFrameAt_ = 0;
};

}  // namespace hostkit::app
