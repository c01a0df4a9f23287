/*
 * Builds effects and music tracks from two YAML files and plays them by id. Effects are made at
 * once by loadSounds: soundGroup owns them and soundMap finds them by id. Music goes through a
 * background worker, whose completion copies the finished entries into musicMap, so playMusic
 * finds a track only after that. Volumes come from the settings times each entry's own volume, and
 * applyGlobalVolume sets them again after a change.
 */
#include "game/SoundOrganizer.h"

#include <map>
#include <stdexcept>

#include "game/Settings.h"
#include "game/Utility.h"
#include "gx/GxG.h"
#include "gx/system/GxSound.h"
#include "gx/system/frontEnds/SoundFrontEnd.h"
#include "hostkit/system/BackgroundWorker.h"
#include "scene/utils/Assets.h"
#include "value/Dynamic.h"
#include "value/Objects.h"
#include "value/Yaml.h"

namespace game {

namespace {

using gx::GxG;
using MusicEntries = std::map<std::string, std::shared_ptr<MusicAsset>>;

value::Value readYaml(const std::string& path) {
  std::optional<std::string> text = scene::utils::Assets::getText(path);
  if (!text) throw std::runtime_error("Missing data file: " + path);
  return value::Yaml::parse(*text);
}

value::Value field(const value::Map& entry, std::string_view key) { return entry.get(value::Value(key)); }

std::string fileName(const value::Map& entry) { return value::toText(field(entry, "file_name")); }

// A missing or non-numeric value takes the fallback, so a volume left out of the data means 1.0.
double numberOr(const value::Value& v, double fallback) { return v.isNumber() ? v.asNumber() : fallback; }

// Worker thread: one entry per name found in music.yaml; a track that does not
// decode leaves its entry without music.
MusicEntries loadMusicEntries(const std::vector<std::string>& names) {
  value::Value document = readYaml(SoundOrganizer::musicFile);
  const value::Map* root = document.getMap();
  MusicEntries entries;
  if (root == nullptr) return entries;
  for (const std::string& name : names) {
    const value::Map* entry = root->get(value::Value(name)).getMap();
    // A name without a mapping gets no entry at all, and playMusic later ignores it. That differs
    // from an entry without music, which stops the current track.
    if (entry == nullptr) continue;
    const std::string path = "assets/music/" + fileName(*entry) + ".ogg";
    const double volume = numberOr(field(*entry, "volume"), 1.0);
    // The catch sits inside the loop so that one track that fails to decode does not lose the
    // entries already built or still to come.
    try {
      entries[name] = std::make_shared<MusicAsset>(path, volume);
    } catch (const std::exception&) {
      auto silent = std::make_shared<MusicAsset>("", volume);
      entries[name] = silent;
    }
  }
  return entries;
}

}  // namespace

SoundOrganizer::SoundOrganizer(bool forceMusic)
    : soundGroup(0), forceMusic(forceMusic), _self(std::make_shared<SoundOrganizer*>(this)) {}

// A completion may have locked the shared pointer already, so expiry alone would not tell it
// enough. Clearing the value lets it read null instead of a dangling organizer.
SoundOrganizer::~SoundOrganizer() { *_self = nullptr; }

bool SoundOrganizer::musicEnabled() const { return forceMusic || Settings::playMusic; }

void SoundOrganizer::loadSounds(const std::string& category, bool looped) {
  value::Value document = readYaml(soundsFile);
  const value::Map* root = document.getMap();
  const value::Map* sounds = root != nullptr ? root->get(value::Value(category)).getMap() : nullptr;
  if (sounds == nullptr) throw std::runtime_error("Invalid sound category: " + category);
  for (const auto& [id, entryValue] : sounds->entries()) {
    const value::Map* entry = entryValue.getMap();
    if (entry == nullptr) continue;
    const std::string path = soundPath(fileName(*entry));
    const value::Value restart = field(*entry, "force_restart");
    const bool forceRestart = restart.isBool() && restart.asBool();
    const value::Value frames = field(*entry, "restartable_frame_count");
    // The number is cut to a whole one, so 2.9 becomes 2; without a number the count is 1.
    const int frameCount = frames.isNumber() ? static_cast<int>(frames.asNumber()) : 1;
    const double volume = numberOr(field(*entry, "volume"), 1.0);
    std::unique_ptr<AbstractSoundAsset> asset;
    // The presence of the list chooses the parallel kind. An empty list still does so and gives a
    // single voice, the one of file_name.
    if (const value::Array* alternatives = field(*entry, "alternative_file_names").getArray()) {
      std::vector<std::string> names;
      for (const value::Value& name : alternatives->items) names.push_back(value::toText(name));
      asset = std::make_unique<ParallelSoundAsset>(path, names, forceRestart, frameCount, volume, looped);
    } else {
      asset = std::make_unique<SoundAsset>(path, forceRestart, frameCount, volume, looped);
    }
    // The map holds a plain pointer into what soundGroup owns. Loading an id a second time points
    // the map at the new effect, while the earlier one stays in the group and is still reached by
    // stopSounds and applyGlobalVolume.
    soundMap[value::toText(id)] = soundGroup.add(std::move(asset));
  }
}

void SoundOrganizer::startLoadingMusic(const std::vector<std::string>& names) {
  if (!musicEnabled()) return;
  // Counted before the worker starts, so that its completion has something to take back. With
  // music disabled nothing is counted and the flag is left alone.
  ++_pendingMusicLoads;
  Utility::loadingMusic = true;
  std::weak_ptr<SoundOrganizer*> owner = _self;
  // The names are captured by value because the caller's vector may be gone when the worker reads
  // them.
  hostkit::system::BackgroundWorker::run([names] { return std::any(loadMusicEntries(names)); },
                                         [owner](hostkit::system::WorkerResult result) {
                                           // The count first: the flag must clear whatever became of the load.
                                           if (--_pendingMusicLoads <= 0) {
                                             // Two overlapping loads bring the count to 2. The
                                             // first completion leaves 1 and the flag stays set;
                                             // the second reaches 0 and clears it.
                                             _pendingMusicLoads = 0;
                                             Utility::loadingMusic = false;
                                           }
                                           std::shared_ptr<SoundOrganizer*> self = owner.lock();
                                           if (!self || *self == nullptr || result.failed()) return;
                                           // The pointer form of any_cast gives null for a value
                                           // of another type, where the reference form would
                                           // throw.
                                           const auto* entries = std::any_cast<MusicEntries>(&result.value);
                                           if (entries == nullptr) return;
                                           for (const auto& [name, asset] : *entries) (*self)->musicMap[name] = asset;
                                         });
}

void SoundOrganizer::playMusic(const std::string& name) {
  if (!musicEnabled() || GxG::sound == nullptr) return;
  auto it = musicMap.find(name);
  if (it == musicMap.end() || it->second == nullptr) return;
  const std::shared_ptr<MusicAsset>& entry = it->second;
  if (entry->music == nullptr) {
    // No track: the music that played stops, and nothing takes its place.
    if (GxG::sound->music != nullptr) GxG::sound->music->cleanup(false, true);
  } else {
    GxG::sound->playMusic(entry->music, Settings::musicVolume * entry->volume, true);
  }
  // Remembered so that applyGlobalVolume can find the track's own volume; this also replaces the
  // previous entry when the new one has no track.
  playingMusic = entry;
}

void SoundOrganizer::applyGlobalVolume() {
  for (int i = 0; i < soundGroup.length; ++i) {
    // The loop runs to the group's length and passes over empty slots.
    if (AbstractSoundAsset* asset = soundGroup.members[size_t(i)]) asset->applyGlobalVolume();
  }
  // Without a playingMusic this organizer has started no track. Music carried over from an earlier
  // state then keeps its volume, as its own factor is not known here.
  if (GxG::sound != nullptr && GxG::sound->music != nullptr && playingMusic != nullptr)
    GxG::sound->music->set_volume(Settings::musicVolume * playingMusic->volume);
}

AbstractSoundAsset* SoundOrganizer::find(const std::string& id) const {
  auto it = soundMap.find(id);
  return it == soundMap.end() ? nullptr : it->second;
}

void SoundOrganizer::playSound(const std::string& id) {
  // An unknown id is passed over silently, here and in fadeOutSound.
  if (AbstractSoundAsset* asset = find(id)) asset->play();
}

void SoundOrganizer::fadeOutSound(const std::string& id, double duration) {
  if (AbstractSoundAsset* asset = find(id)) asset->fadeOut(duration);
}

void SoundOrganizer::pauseMusic() {
  if (musicEnabled() && GxG::sound != nullptr && GxG::sound->music != nullptr) GxG::sound->music->pause();
}

void SoundOrganizer::stopSounds() {
  // Effects only; the engine's music plays on.
  for (int i = 0; i < soundGroup.length; ++i) {
    if (AbstractSoundAsset* asset = soundGroup.members[size_t(i)]) asset->stop();
  }
}

}  // namespace game
