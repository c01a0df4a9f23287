#pragma once
// The one place through which a screen or stage play uses sound: effects by
// sound id, loaded by category from assets/data/sounds.yaml, and music by id
// from assets/data/music.yaml, decoded on a background worker. Each state owns
// one organizer and adds its soundGroup to its members, so that the effects
// count their frames. Music plays on into the next state; effects do not.
//
// Utility::loadingMusic is true while any music load is still running: loads
// that overlap are counted, and the flag clears after the last, not at the
// first completion. Screens wait for the flag before they play a track, so a
// flag cleared by an earlier, shorter load would let a screen play a track
// whose own load is still running (a race between the workers). A load always
// completes, also when an id is missing from music.yaml or a track does not
// decode (that entry then has no track); an organizer gone before its load
// completes only misses the entries.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/SoundAsset.h"
#include "gx/group/GxTypedGroup.h"

namespace game {

class SoundOrganizer {
 public:
  // The data files (asset ids).
  static inline std::string soundsFile = "assets/data/sounds.yaml";
  static inline std::string musicFile = "assets/data/music.yaml";

  // forceMusic: music is loaded and played even while the player has it off.
  explicit SoundOrganizer(bool forceMusic = false);
  virtual ~SoundOrganizer();
  SoundOrganizer(const SoundOrganizer&) = delete;
  SoundOrganizer& operator=(const SoundOrganizer&) = delete;

  // Builds the effects of one category; throws "Invalid sound category: <name>"
  // when sounds.yaml has no such mapping.
  void loadSounds(const std::string& category, bool looped = false);
  // Loads the named tracks on a background worker into musicMap.
  void startLoadingMusic(const std::vector<std::string>& names);
  // Plays a loaded track as the engine's music, from its start. An id not
  // loaded does nothing; an entry without a track stops the music.
  virtual void playMusic(const std::string& name);
  // Effects and this organizer's music take the current volume settings.
  void applyGlobalVolume();
  void playSound(const std::string& id);
  void fadeOutSound(const std::string& id, double duration);
  void pauseMusic();
  void stopSounds();

  bool musicEnabled() const;
  // Music loads started and not yet completed, over every organizer.
  static int pendingMusicLoads() { return _pendingMusicLoads; }

  // Owns the effects, in creation order.
  gx::group::GxTypedGroup<AbstractSoundAsset> soundGroup;
  std::unordered_map<std::string, AbstractSoundAsset*> soundMap;
  std::unordered_map<std::string, std::shared_ptr<MusicAsset>> musicMap;
  std::shared_ptr<MusicAsset> playingMusic;
  bool forceMusic;

 private:
  AbstractSoundAsset* find(const std::string& id) const;
  static inline int _pendingMusicLoads = 0;
  // Lets a music completion know whether its organizer still exists.
  std::shared_ptr<SoundOrganizer*> _self;
};

}  // namespace game
