/*
 * Turns event names into actions through eventMap, which the constructor fills from the keys of
 * the sound and music files and then with fixed special events. triggerEvent() looks a name up and
 * hands it to its handler with the parameters and the army. The "boss" event goes to addBoss(),
 * which translates a BossSetup script into a behavior and puts a new boss sprite into the army.
 * That needs setBlocPatternDictionary() to have been called before, because getPattern() throws
 * without a dictionary.
 */
#include "game/EventManager.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "actor/ActorArmy.h"
#include "actor/PlayerAgent.h"
#include "actor/behavior/Behaviors.h"
#include "actor/behavior/BossBehavior.h"
#include "bloc/Utility.h"
#include "game/ActorPlacement.h"
#include "game/SoundOrganizer.h"
#include "game/Utility.h"
#include "gx/GxCamera.h"
#include "gx/GxG.h"
#include "gx/system/GxSound.h"
#include "gx/system/frontEnds/CameraFrontEnd.h"
#include "gx/system/frontEnds/SoundFrontEnd.h"
#include "scene/utils/Assets.h"
#include "value/Value.h"
#include "value/Yaml.h"

namespace game {

namespace {

const std::string SOUNDS_FILE = "assets/data/sounds.yaml";
const std::string MUSIC_FILE = "assets/data/music.yaml";

std::string assetText(const std::string& id) {
  std::optional<std::string> text = scene::utils::Assets::getText(id);
  if (!text) throw std::runtime_error("Missing data file " + id);
  return *text;
}

// The keys of a mapping, in document order; none for anything else.
std::vector<std::string> keysOf(const value::Value& mapping) {
  // A value that is not a mapping gives an empty list instead of an error, so a music document
  // without entries simply registers no music events.
  std::vector<std::string> keys;
  if (const value::Map* map = mapping.getMap())
    for (const auto& [key, entry] : map->entries()) keys.push_back(value::toText(key));
  return keys;
}

// The amount field of a step has two meanings: health for a phase, frames for an interval. An
// empty pattern in an interval means that none is played.
BossStep phase(std::string pattern, int health) { return {BossStep::Kind::Phase, std::move(pattern), health}; }
BossStep interval(int frames, int extend, std::string pattern = {}, bool defeated = false) {
  return {BossStep::Kind::Interval, std::move(pattern), frames, extend, defeated};
}
BossStep notice() { return {BossStep::Kind::Notice, {}}; }
BossStep dying(bool defeated, bool zenza) { return {BossStep::Kind::Dying, {}, 0, 0, defeated, zenza}; }

// The entries are positional, so their order must match the fields of BossSetup. Angles are
// written in degrees and multiplied by R: 10 * R is about 0.175 radians.
std::vector<BossSetup> makeBossSetups() {
  constexpr double R = bloc::Utility::TO_RADIANS;
  const std::string ret2 = "2_boss_return_to_initial_position";
  std::vector<BossSetup> setups;
  setups.push_back({"1",
                    "assets/images/boss_1.png",
                    116,
                    64,
                    17,
                    10 * R,
                    R,
                    {phase("1_boss_1", 2000), interval(120, 2), phase("1_boss_2", 2000), interval(120, 2),
                     phase("1_boss_3", 2000), interval(120, 2), phase("1_boss_4", 2000), interval(120, 2), notice(),
                     phase("1_boss_5", 3000), dying(true, false)}});
  // Each interval of this boss plays the return pattern, so the next phase follows a move back.
  setups.push_back({"2",
                    "assets/images/boss_2.png",
                    130,
                    72,
                    17,
                    15 * R,
                    3 * R,
                    {phase("2_boss_1", 1000), interval(120, 2, ret2), phase("2_boss_2", 1000), interval(120, 2, ret2),
                     phase("2_boss_3", 1500), interval(120, 2, ret2), phase("2_boss_4", 2000), interval(120, 2, ret2),
                     notice(), phase("2_boss_5", 3000), dying(true, false)}});
  setups.push_back(
      {"3",
       "assets/images/boss_3.png",
       144,
       90,
       17,
       10 * R,
       R,
       {phase("3_boss_1", 2500), interval(120, 2), phase("3_boss_2", 2000), interval(120, 2), phase("3_boss_3", 2000),
        interval(120, 2), phase("3_boss_4", 2000), interval(120, 2), phase("3_boss_5", 1500), interval(120, 2),
        phase("3_boss_6", 3000), interval(120, 2), phase("3_boss_7", 2000), interval(120, 2, "3_boss_move_down"),
        notice(), phase("3_boss_8", 4000), dying(true, false)}});
  // The closing true is callsTrueBoss, which makes addBoss() queue the "true_boss" command on
  // completion. No step of this script sets defeated; the dying step sets zenza instead.
  setups.push_back({"4",
                    "assets/images/boss_4.png",
                    174,
                    112,
                    17,
                    10 * R,
                    R,
                    {phase("4_boss_1", 1500), interval(120, 2), phase("4_boss_2", 2000), interval(120, 2),
                     phase("4_boss_3", 2000), interval(120, 2), phase("4_boss_4", 2000), dying(false, true)},
                    true});
  // Four pairs of phases, with 30 frames between the two of a pair and a longer interval after
  // each pair. Here the defeated flag sits on the 60-frame interval after the last phase, so the
  // dying step passes false.
  setups.push_back({"4_true",
                    "assets/images/boss_4_true.png",
                    264,
                    160,
                    17,
                    10 * R,
                    R,
                    {phase("4_boss_true_1_1", 2000),
                     interval(30, 1),
                     phase("4_boss_true_1_2", 2500),
                     interval(120, 2),
                     phase("4_boss_true_2_1", 2000),
                     interval(30, 1),
                     phase("4_boss_true_2_2", 2500),
                     interval(120, 2),
                     phase("4_boss_true_3_1", 2000),
                     interval(30, 1),
                     phase("4_boss_true_3_2", 2500),
                     interval(120, 2),
                     phase("4_boss_true_4_1", 2000),
                     interval(30, 1),
                     phase("4_boss_true_4_2", 3000),
                     interval(150, 3),
                     notice(),
                     phase("4_boss_true_5", 5000),
                     interval(60, 0, {}, true),
                     interval(30, 0),
                     dying(false, false)}});
  return setups;
}

// Does nothing while no initial position is known. The vector comes from the pool, and emit() may
// already have given it back, so it is released only if it is not in the pool; otherwise it would
// be returned twice.
void emitAtBossInitialPosition(actor::Effect* effect) {
  if (Utility::bossInitialPosition == nullptr) return;
  bloc::Vector* at = bloc::Vector::take();
  at->set(*Utility::bossInitialPosition);
  effect->emit(*at);
  if (!at->inPool()) bloc::Vector::release(at);
}

}  // namespace

EventManager::EventManager(SoundOrganizer* soundOrganizer)
    : EventManager(soundOrganizer, assetText(SOUNDS_FILE), assetText(MUSIC_FILE)) {}

// A later registration overwrites an earlier one of the same name: music wins over a sound with
// the same id, and a special event such as "boss" wins over both.
EventManager::EventManager(SoundOrganizer* soundOrganizer, std::string_view soundsYaml, std::string_view musicYaml)
    : soundOrganizer(soundOrganizer) {
  registerStageSoundEvents(soundsYaml);
  registerMusicEvents(musicYaml);
  registerSpecialEvents();
}

void EventManager::registerStageSoundEvents(std::string_view soundsYaml) {
  value::Value document = value::Yaml::parse(soundsYaml);
  const value::Map* root = document.getMap();
  // A root that is not a mapping yields a null value here, so it ends in the same error as a
  // missing category.
  const value::Value category = root != nullptr ? root->get(value::Value("stage_sounds")) : value::Value();
  if (category.getMap() == nullptr)
    throw std::runtime_error("Found no category \"stage_sounds\" in sound settings file.");
  // One handler serves all sound ids, as triggerEvent() passes it the name to play. It captures
  // this, so a copied manager would still call into the one that registered it.
  Handler play = [this](const std::string& name, const std::vector<std::string>&, actor::ActorArmy&) {
    if (this->soundOrganizer != nullptr) this->soundOrganizer->playSound(name);
  };
  for (const std::string& id : keysOf(category)) eventMap[id] = play;
}

// Here the ids are the top-level keys of the document, without a category around them.
void EventManager::registerMusicEvents(std::string_view musicYaml) {
  Handler play = [this](const std::string& name, const std::vector<std::string>&, actor::ActorArmy&) {
    if (this->soundOrganizer != nullptr) this->soundOrganizer->playMusic(name);
  };
  for (const std::string& id : keysOf(value::Yaml::parse(musicYaml))) eventMap[id] = play;
}

void EventManager::registerSpecialEvents() {
  eventMap["break_sprites"] = [](const std::string&, const std::vector<std::string>&, actor::ActorArmy& army) {
    army.breakAll();
  };
  eventMap["fade_out_music"] = [](const std::string&, const std::vector<std::string>& parameters, actor::ActorArmy&) {
    if (gx::GxG::sound == nullptr) return;
    gx::system::GxSound* music = gx::GxG::sound->music;
    if (music == nullptr || !music->get_playing()) return;
    double duration = fadeOutDuration(parameters);
    if (duration > 0) {
      music->fadeOut(duration);
    } else {
      // For a duration of zero or less the running fade is cancelled first, since it could
      // otherwise change the volume again after it is set to 0. The music is silenced, not
      // stopped.
      music->fadeTween.cancel();
      music->set_volume(0);
    }
  };
  eventMap["flash"] = [](const std::string&, const std::vector<std::string>&, actor::ActorArmy&) {
    // The check for an empty list protects back(). Only the last camera flashes, whereas "shake"
    // goes through the camera front end.
    if (gx::GxG::cameras == nullptr || gx::GxG::cameras->list.empty()) return;
    gx::GxG::cameras->list.back()->flash(0xFFFFFFFF, 0.5, nullptr, true);
  };
  eventMap["shake"] = [](const std::string&, const std::vector<std::string>&, actor::ActorArmy&) {
    if (gx::GxG::cameras != nullptr) gx::GxG::cameras->shake(0.04, 0.5);
  };
  eventMap["boss_pre_appearance_effect"] = [](const std::string&, const std::vector<std::string>&, actor::ActorArmy&) {
    // The effect slot is read when the event fires, not at registration, so the manager may be
    // built before the stage's effects are.
    emitAtBossInitialPosition(actor::Effects::bossPreAppearanceEffect);
  };
  eventMap["boss_post_appearance_effect"] = [](const std::string&, const std::vector<std::string>&, actor::ActorArmy&) {
    emitAtBossInitialPosition(actor::Effects::bossPostAppearanceEffect);
  };
  eventMap["boss"] = [this](const std::string&, const std::vector<std::string>& parameters, actor::ActorArmy& army) {
    addBoss(army, parameters);
  };
}

// An unknown name is ignored without an error, unlike an unknown boss number or pattern, which
// throws.
void EventManager::triggerEvent(const std::string& name, const std::vector<std::string>& parameters,
                                actor::ActorArmy& army) {
  auto it = eventMap.find(name);
  if (it != eventMap.end() && it->second) it->second(name, parameters, army);
}

// Only the address is kept, so the dictionary must outlive its use by this manager and must not be
// a temporary.
void EventManager::setBlocPatternDictionary(
    const std::unordered_map<std::string, std::shared_ptr<bloc::NamedPattern>>& dictionary) {
  blocPatternDictionary = &dictionary;
}

// A name whose entry is null counts as missing, so callers never receive a null pattern.
bloc::PatternPtr EventManager::getPattern(const std::string& name) const {
  if (blocPatternDictionary != nullptr) {
    auto it = blocPatternDictionary->find(name);
    if (it != blocPatternDictionary->end() && it->second != nullptr) return it->second;
  }
  throw std::runtime_error("invalid pattern: " + name);
}

// The whole text must be a finite number: "2.5" gives 2.5, while "2s", " 2" and "inf" give the
// default. Zero and negative values are returned as they are, and the caller takes them as
// immediate silence.
double EventManager::fadeOutDuration(const std::vector<std::string>& parameters) {
  if (parameters.empty()) return DEFAULT_FADE_OUT_DURATION;
  const std::string& text = parameters[0];
  double duration = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), duration);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(duration))
    return DEFAULT_FADE_OUT_DURATION;
  return duration;
}

// Built at the first call and never changed afterwards, so the pointers that bossSetup() returns
// stay valid.
const std::vector<BossSetup>& EventManager::bossSetups() {
  static const std::vector<BossSetup> setups = makeBossSetups();
  return setups;
}

const BossSetup* EventManager::bossSetup(std::string_view number) {
  for (const BossSetup& s : bossSetups())
    if (s.number == number) return &s;
  return nullptr;
}

// Throws when the number is absent or unknown, or when a pattern is missing. All these checks come
// before the army is touched.
void EventManager::addBoss(actor::ActorArmy& army, const std::vector<std::string>& parameters) {
  if (parameters.empty()) throw std::runtime_error("Invalid boss number: null");
  const BossSetup* setup = bossSetup(parameters[0]);
  if (setup == nullptr) throw std::runtime_error("Invalid boss number: " + parameters[0]);

  // Every pattern is looked up first, so a missing one adds no boss.
  auto behavior = std::make_shared<actor::behavior::BossBehavior>();
  // Steps are added in script order. An interval without a pattern passes null rather than looking
  // up an empty name, which would throw.
  for (const BossStep& step : setup->script) {
    switch (step.kind) {
      case BossStep::Kind::Phase: behavior->addPattern(getPattern(step.pattern), step.amount); break;
      case BossStep::Kind::Interval:
        behavior->addInterval(step.amount, step.pattern.empty() ? nullptr : getPattern(step.pattern), step.extend,
                              step.defeated);
        break;
      case BossStep::Kind::Notice: behavior->addNotice(); break;
      case BossStep::Kind::Dying: behavior->addDyingAction(step.defeated, step.zenza); break;
    }
  }
  if (setup->callsTrueBoss)
    behavior->onComplete = [](actor::ActorSprite& boss) {
      // The boss may have no army when the callback runs; then no command is queued.
      if (boss.army != nullptr) boss.army->queueCommand("true_boss");
    };

  auto boss = std::make_unique<actor::BossSprite>();
  boss->addBehavior(std::make_shared<actor::behavior::SetAnyAsTarget>());
  boss->loadGraphic(setup->image, true, setup->frameSize, setup->frameSize);
  boss->addBehavior(behavior);
  boss->addPostBehavior(std::make_shared<actor::behavior::RotateByMove>(
      setup->standardSpeed, setup->standardAngularVelocity, setup->baseAngularVelocity));
  boss->setHitbox(setup->hitbox, setup->hitbox);

  boss->set_antialiasing(true);
  boss->setAttack(1);
  // The sprite gets the same fixed value for every boss; the health amounts of the script went to
  // the behavior's phases above.
  boss->setMaxHealth(999999999);
  // The position is set before placeAtPatternPosition(), in the same order as for the enemies of
  // EnemyGenerator.
  if (Utility::bossInitialPosition != nullptr) boss->position.set(*Utility::bossInitialPosition);
  placeAtPatternPosition(*boss);
  // The plain pointer is taken before the move, which leaves boss empty. The army owns the sprite
  // afterwards, and added is used only to bring it to life there.
  actor::BossSprite* added = boss.get();
  army.addBoss(std::move(boss));
  added->revive();
  added->set_active(true);
  added->set_visible(true);
}

}  // namespace game
