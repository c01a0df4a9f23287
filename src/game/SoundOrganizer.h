#pragma once
// The place through which stage play plays its sounds: sound effects by id.
// The organizer does not own the assets it maps; their loader does.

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
};

}  // namespace game
