#pragma once
// A stand-in for the title screen that the overlays open over: a game screen
// with a sound organizer whose "cursor_move_sound" and "decision_sound" log
// their plays, and a count of its text reloads.

#include <memory>
#include <string>
#include <vector>

#include "game/GameState.h"
#include "game/SoundAsset.h"
#include "game/SoundOrganizer.h"

namespace game_test {

// An effect that only logs that it was played.
class LoggedSound : public game::AbstractSoundAsset {
 public:
  LoggedSound(std::string id, std::vector<std::string>* log) : id(std::move(id)), log(log) {}
  void play() override { log->push_back(id); }
  std::string id;
  std::vector<std::string>* log;
};

class TitleHost : public game::GameState {
 public:
  void create() override {
    game::GameState::create();
    soundOrganizer = std::make_unique<game::SoundOrganizer>();
    for (const char* id : {"cursor_move_sound", "decision_sound"})
      soundOrganizer->soundMap[id] = soundOrganizer->soundGroup.add(std::make_unique<LoggedSound>(id, &sounds));
  }
  void resetTextSprites() { ++textResets; }

  std::unique_ptr<game::SoundOrganizer> soundOrganizer;
  std::vector<std::string> sounds;
  int textResets = 0;
};

}  // namespace game_test
