#pragma once
// The game's shared values: a frame counter, the music loader's flag, the
// current screen's frame-rate counter, the boss's home position and the
// frame-rate watchdog. The watchdog compares the measured rate with the draw
// rate during play; when a game set to 60 frames per second keeps drawing too
// slowly it switches to 30 for good: it lowers the engine's draw rate, saves the
// new rate and shows a notice that fades out.
//
// Regaining the window focus restarts the counter's measurement, and so does the
// system continuing the process after it stopped it (SIGCONT on POSIX): the
// frames that were not drawn while the window was in the background or the
// process did not run never count as a slow game. Nothing else restarts it: a
// game that draws slowly, however slowly, is measured as slow.
//
// A continue is counted by whichever thread the system hands the signal to, so
// the count may change on either side of the draws around the stop: before the
// draw of a frame that took its time before the stop, or only after the first
// draws that follow it. Two rules keep a stop out of the measure either way: the
// counter starts its measurement again at the draw that sees a continue and at
// the one after it; and a slow check of the watchdog counts only once a second
// (the counter's span) has passed after it with no continue, since one that
// comes meanwhile may end a stop that check measured.

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "gx/GxBasic.h"

namespace bloc {
class Vector;
}

namespace game {

class TextSprite;

// Times in seconds, oldest first, that leave the list once older than a given
// time. What left is skipped, and dropped at once when it fills half the list,
// so that the list keeps its storage from frame to frame.
class TimeList {
 public:
  // Room for `room` times before the list grows.
  explicit TimeList(std::size_t room) { _times.reserve(room); }
  void add(double time) { _times.push_back(time); }
  // `count` times `time`, and nothing else.
  void fill(std::size_t count, double time);
  void clear() { fill(0, 0); }
  // Takes the times before `limit` out; how many went.
  std::size_t dropBefore(double limit);
  std::size_t size() const { return _times.size() - _first; }

 private:
  std::vector<double> _times;
  std::size_t _first = 0;
};

// Counts the frames drawn in the last second. Draws nothing; it measures in
// draw() while it is visible.
class FramerateCounter : public gx::GxBasic {
 public:
  // `trace` would choose the report hook traceFps starts with, a tracing one
  // or a silent one; both do nothing, so the flag changes nothing (and no
  // caller gives it). A hook set later reports.
  explicit FramerateCounter(bool trace = false);

  // Starts measuring from a full second at the draw rate.
  FramerateCounter* reset();
  // Stops measuring and reports the draw rate.
  void stop();
  void draw() override;

  int fps = 0;
  // fps / draw rate.
  double fpsRate = 0;
  // Report hook after every measurement.
  std::function<void()> traceFps;

 private:
  // Room for a second of frames at four times the fastest draw rate, twice over: drawing never
  // grows the list.
  TimeList _times{512};
  // The system's continues after a stop that this counter has seen, and whether the next draw
  // starts the measurement again (the draw that saw one may have taken its time before the stop).
  unsigned long _resumesSeen = 0;
  bool _restartAtNextDraw = false;
};

class Utility {
 public:
  Utility() = delete;

  static inline int frameCount = 0;
  static inline bool loadingMusic = false;
  // The counter of the current screen (owned by the screen), or the one made
  // at start-up.
  static inline FramerateCounter* framerateCounter = nullptr;
  static inline bloc::Vector* bossInitialPosition = nullptr;
  // The current watchdog step: the check, or a step that does nothing.
  static inline std::function<void(TextSprite*)> checkAndUpdateFramerate;
  static inline int framerateChangeRemainingFrameCount = 120;

  // Start-up: the counter, the watchdog, the boss home position (0, -330);
  // listens for the window regaining focus.
  static void initialize();
  // Shut-down: undoes initialize.
  static void release();
  // Arms the watchdog while the frame rate setting is 60, else disarms it.
  static void resetCheckAndUpdateFramerateFunction();
  // A screen that owned the current counter is going away.
  static void forgetCounter(FramerateCounter* counter);

 private:
  static void checkFramerate(TextSprite* notice);
  // One slow check counted: the count-down, or the switch once it has run out. True when it
  // switched.
  static bool countSlowCheck(TextSprite* notice);
  static void onFocusGained();
  static inline std::unique_ptr<FramerateCounter> _startupCounter;
  // The watchdog's slow checks not counted yet (the game's clock at each), and the system's
  // continues it has seen.
  static inline TimeList _slowChecks{512};
  static inline unsigned long _resumesChecked = 0;
};

}  // namespace game
