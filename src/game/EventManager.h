#pragma once
// Turns the events that patterns raise into reactions of the game: stage
// sounds and music by id, breaking an army's sprites, fading the music out,
// flashing and shaking the cameras, the boss appearance effects, and bringing
// in a boss with its whole phase script.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "actor/Effect.h"
#include "bloc/element/Element.h"

namespace actor {
class ActorArmy;
}

namespace game {

class SoundOrganizer;

// One step of a boss's phase script.
struct BossStep {
  enum class Kind { Phase, Interval, Notice, Dying };
  Kind kind;
  // Phase: the pattern; Interval: the pattern run meanwhile, or empty.
  std::string pattern;
  // Phase: the health; Interval: the duration in frames.
  int amount = 0;
  // Interval: the extra lives given.
  int extend = 0;
  bool defeated = false;
  bool zenza = false;
};

// How a boss of one number is made.
struct BossSetup {
  std::string number;
  std::string image;
  int frameSize;
  int hitbox;
  // Rotation by move: standard speed, standard and base angular velocity
  // (radians per frame).
  double standardSpeed;
  double standardAngularVelocity;
  double baseAngularVelocity;
  std::vector<BossStep> script;
  // Instead of ending the stage, the defeated boss tells its army "true_boss".
  bool callsTrueBoss = false;
};

class EventManager : public actor::EventTable {
 public:
  // Reads the stage sound ids and the music ids from the assets.
  explicit EventManager(SoundOrganizer* soundOrganizer);
  // Takes the texts of the sound and music settings files.
  EventManager(SoundOrganizer* soundOrganizer, std::string_view soundsYaml, std::string_view musicYaml);

  SoundOrganizer* soundOrganizer;
  const std::unordered_map<std::string, std::shared_ptr<bloc::NamedPattern>>* blocPatternDictionary = nullptr;

  // Calls the handler of name; a name without one does nothing.
  void triggerEvent(const std::string& name, const std::vector<std::string>& parameters, actor::ActorArmy& army);
  void setBlocPatternDictionary(const std::unordered_map<std::string, std::shared_ptr<bloc::NamedPattern>>& dictionary);
  // Throws "invalid pattern: <name>" when the dictionary lacks it.
  bloc::PatternPtr getPattern(const std::string& name) const;
  // Makes the boss of number parameters[0] and adds it to army. Throws
  // "Invalid boss number: <number>" for a missing or unknown number.
  void addBoss(actor::ActorArmy& army, const std::vector<std::string>& parameters);

  // The boss of a number, or null.
  static const BossSetup* bossSetup(std::string_view number);
  static const std::vector<BossSetup>& bossSetups();

  static constexpr double DEFAULT_FADE_OUT_DURATION = 3.0;
  // The fade duration of a "fade_out_music" event's parameters.
  static double fadeOutDuration(const std::vector<std::string>& parameters);

 private:
  void registerStageSoundEvents(std::string_view soundsYaml);
  void registerMusicEvents(std::string_view musicYaml);
  void registerSpecialEvents();
};

}  // namespace game
