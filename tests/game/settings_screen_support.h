#pragma once
// A stand-in for the title screen that the overlays open over: a game screen
// with a sound organizer whose "cursor_move_sound" and "decision_sound" log
// their plays, and a count of its text reloads; and the texts a screen shows.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/GameState.h"
#include "game/SoundAsset.h"
#include "game/SoundOrganizer.h"
#include "game/TextSprite.h"

namespace game_test {

// An effect that only logs that it was played.
class LoggedSound : public game::AbstractSoundAsset {
 public:
  LoggedSound(std::string id, std::vector<std::string>* log) : id(std::move(id)), log(log) {}
  void play() override { log->push_back(id); }
  std::string id;
  std::vector<std::string>* log;
};

// From now on the organizer's "cursor_move_sound" and "decision_sound" log their plays.
inline void logMenuSounds(game::SoundOrganizer& organizer, std::vector<std::string>& log) {
  for (const char* id : {"cursor_move_sound", "decision_sound"})
    organizer.soundMap[id] = organizer.soundGroup.add(std::make_unique<LoggedSound>(id, &log));
}

// The text of that name among a screen's members that is shown now, or null.
template <class Screen>
const game::TextSprite* shownText(const Screen& screen, std::string_view name) {
  for (const auto* member : screen.members) {
    const auto* text = dynamic_cast<const game::TextSprite*>(member);
    if (text != nullptr && text->name == name && text->get_exists() && text->get_visible()) return text;
  }
  return nullptr;
}

class TitleHost : public game::GameState {
 public:
  void create() override {
    game::GameState::create();
    soundOrganizer = std::make_unique<game::SoundOrganizer>();
    logMenuSounds(*soundOrganizer, sounds);
  }
  void resetTextSprites() { ++textResets; }

  std::unique_ptr<game::SoundOrganizer> soundOrganizer;
  std::vector<std::string> sounds;
  int textResets = 0;
};

}  // namespace game_test
