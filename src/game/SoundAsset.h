#pragma once
// Sound effects and music tracks as the game uses them.
//
// An effect wraps engine sounds made once, when the asset is built, so that a
// play only starts a channel. Its restart gate keeps a sound that is played
// every frame from restarting every frame: with forceRestart, a playing sound
// restarts only after restartableFrameCount counted frames. A parallel effect
// has several voices and starts a further idle voice at most once per that many
// frames while any voice sounds.
//
// Volumes are the effect volume setting times the asset's own volume, set when
// the asset is built and by applyGlobalVolume, never by a play. A fade lowers
// the sound's volume to 0 and stops it; a play or a stop during the fade does
// not end it, and a faded effect stays silent until the volumes are applied
// again.

#include <memory>
#include <string>
#include <vector>

#include "gx/GxBasic.h"

namespace gx::system {
class GxSound;
}
namespace scene::media {
class Sound;
}

namespace game {

class AbstractSoundAsset : public gx::GxBasic {
 public:
  explicit AbstractSoundAsset(const std::string& path = "", bool forceRestart = false, int restartableFrameCount = 1,
                              double volume = 1.0);

  virtual void play() = 0;
  // An effect without engine sounds has nothing to stop, fade or adjust.
  virtual void stop() {}
  virtual void fadeOut(double duration) {}
  virtual void applyGlobalVolume() {}
  // Stops and rewinds every sound (the end of a fade).
  virtual void stopSound() { stop(); }

  double properVolume;
  bool forceRestart;
  int restartableFrameCount;
  int playingFrameCount = 0;

 protected:
  // Loads the file once into the platform's cache so a play never reads it.
  static void warmCache(const std::string& path);
  // A new engine sound of the path at the current effect volume.
  gx::system::GxSound* loadSound(const std::string& path, bool looped) const;
  double effectVolume() const;
  // Fades one sound to 0, then runs stopSound.
  void fadeSound(gx::system::GxSound* sound, double duration);
};

class SoundAsset : public AbstractSoundAsset {
 public:
  SoundAsset(const std::string& path, bool forceRestart = false, int restartableFrameCount = 1, double volume = 1.0,
             bool looped = false);
  ~SoundAsset() override;

  void play() override;
  void stop() override;
  void fadeOut(double duration) override;
  void applyGlobalVolume() override;
  void update(double elapsed) override;

  gx::system::GxSound* sound = nullptr;  // owned by the engine's sound list
};

class ParallelSoundAsset : public AbstractSoundAsset {
 public:
  ParallelSoundAsset(const std::string& path, const std::vector<std::string>& alternativeFileNames,
                     bool forceRestart = false, int restartableFrameCount = 1, double volume = 1.0,
                     bool looped = false);
  ~ParallelSoundAsset() override;

  void play() override;
  void stop() override;
  void fadeOut(double duration) override;
  void applyGlobalVolume() override;
  void update(double elapsed) override;

  std::vector<gx::system::GxSound*> sound;  // the voices, owned by the engine's sound list
};

// A music track, loaded (off the main thread) when the entry is built; null
// when the path names no track.
class MusicAsset {
 public:
  explicit MusicAsset(const std::string& path, double volume = 1.0);

  std::shared_ptr<scene::media::Sound> music;
  double volume;
};

// The asset path of a sound file name.
std::string soundPath(const std::string& fileName);

}  // namespace game
