#pragma once
// A small sound front end (GxG.sound): the volume and mute settings read from
// the engine's save slot, the hot-key lists, and the entry points the game loop
// calls. It plays nothing yet; the full front end with music, sound groups and
// pausing on focus loss replaces it in place, behind the same operations.

#include <vector>

namespace gx::system::frontEnds {

class SoundFrontEnd {
 public:
  // Reads "volume" and "mute" from the data of GxG.save when present.
  SoundFrontEnd();
  virtual ~SoundFrontEnd() = default;
  SoundFrontEnd(const SoundFrontEnd&) = delete;
  SoundFrontEnd& operator=(const SoundFrontEnd&) = delete;

  // Once per step, after the input managers.
  virtual void update(double elapsed);
  // Destroys the sounds that are not persistent, or all of them when forced.
  virtual void destroy(bool forceDestroy = false);
  // Pauses what plays and remembers what was paused already.
  virtual void onFocusLost();
  // Resumes what onFocusLost paused.
  virtual void onFocus();

  // Hot keys (key codes); empty lists turn them off.
  std::vector<int> muteKeys;
  std::vector<int> volumeUpKeys;
  std::vector<int> volumeDownKeys;
  double volume = 1;
  bool muted = false;
};

}  // namespace gx::system::frontEnds
