#pragma once
// The place through which stage play plays its sounds: sound effects by id
// and music by name. The organizer does not own the assets it maps; their
// loader does. This base plays no music: the organizer that loads the music
// tracks overrides playMusic.

#include <string>
#include <unordered_map>

namespace game {

// A sound effect that can be played by id.
class AbstractSoundAsset {
 public:
  virtual ~AbstractSoundAsset() = default;
  virtual void play() = 0;
};

class SoundOrganizer {
 public:
  virtual ~SoundOrganizer() = default;
  // Effect asset by sound id.
  std::unordered_map<std::string, AbstractSoundAsset*> soundMap;
  // Plays the effect of that id; an id not loaded plays nothing.
  void playSound(const std::string& id) {
    auto it = soundMap.find(id);
    if (it != soundMap.end() && it->second != nullptr) it->second->play();
  }
  // Starts the loaded music of that id, looped, replacing the music that plays.
  virtual void playMusic(const std::string& name) { (void)name; }
};

}  // namespace game
