/*
 * Turns a sound file into an effect that can be played many times through engine sounds made when
 * the asset is built. Building warms the platform's cache and loads the engine sounds; play then
 * passes a gate that compares playingFrameCount with restartableFrameCount. update advances that
 * count while something sounds, so the gate depends on update running each frame. Fades share
 * fadeSound, whose tween stops the asset through stopSound when it ends.
 */
#include "game/SoundAsset.h"

#include "game/Settings.h"
#include "gx/GxG.h"
#include "gx/system/GxSound.h"
#include "gx/system/frontEnds/SoundFrontEnd.h"
#include "gx/tweens/GxTween.h"
#include "gx/tweens/misc/NumTween.h"
#include "scene/utils/Assets.h"

namespace game {

namespace {

using gx::GxG;
using gx::system::GxSound;
using scene::utils::Assets;
using scene::utils::AssetType;

bool isSoundAsset(const std::string& path) {
  return Assets::exists(path, AssetType::SOUND) || Assets::exists(path, AssetType::MUSIC);
}

bool playing(const GxSound* sound) { return sound != nullptr && sound->get_playing(); }

}  // namespace

std::string soundPath(const std::string& fileName) { return "assets/sounds/" + fileName + ".wav"; }

// --- AbstractSoundAsset ---

AbstractSoundAsset::AbstractSoundAsset(const std::string& path, bool forceRestart, int restartableFrameCount,
                                       double volume)
    : properVolume(volume), forceRestart(forceRestart), restartableFrameCount(restartableFrameCount) {
  warmCache(path);
}

void AbstractSoundAsset::warmCache(const std::string& path) {
  // The returned sound is dropped, as the call is made for the cached copy it leaves behind. A
  // path that names neither a sound nor a music asset is skipped.
  if (isSoundAsset(path)) Assets::getSound(path, true);
}

double AbstractSoundAsset::effectVolume() const { return Settings::soundEffectVolume * properVolume; }

GxSound* AbstractSoundAsset::loadSound(const std::string& path, bool looped) const {
  if (GxG::sound == nullptr) return nullptr;
  return GxG::sound->load(path, effectVolume(), looped);
}

void AbstractSoundAsset::fadeSound(GxSound* sound, double duration) {
  if (sound == nullptr) return;
  // An earlier fade is cancelled first, or two tweens would drive the same volume and the older
  // one would stop the asset at its own end. The new tween holds this asset and the raw sound
  // pointer, which is why the destructors cancel it.
  sound->fadeTween.cancel();
  gx::tweens::GxTweenOptions options;
  options.onComplete = [this](gx::tweens::GxTween*) { stopSound(); };
  sound->fadeTween =
      gx::tweens::GxTween::num(sound->get_volume(), 0, duration, options, [sound](double v) { sound->volumeTween(v); });
}

// --- SoundAsset ---

SoundAsset::SoundAsset(const std::string& path, bool forceRestart, int restartableFrameCount, double volume,
                       bool looped)
    : AbstractSoundAsset(path, forceRestart, restartableFrameCount, volume) {
  sound = loadSound(path, looped);
}

// A fade must not call back into a gone asset.
SoundAsset::~SoundAsset() {
  if (sound != nullptr) sound->fadeTween.cancel();
}

void SoundAsset::update(double) { playingFrameCount = playing(sound) ? playingFrameCount + 1 : 0; }

void SoundAsset::play() {
  if (sound == nullptr) return;
  // With forceRestart and restartableFrameCount 3, a play while the sound runs is refused at
  // counts 0, 1 and 2 and passes at 3. A silent sound passes at any count.
  if (forceRestart && playing(sound) && playingFrameCount < restartableFrameCount) return;
  sound->play(forceRestart);
  playingFrameCount = 0;
}

void SoundAsset::stop() {
  if (sound != nullptr) sound->cleanup(sound->autoDestroy, true);
}

void SoundAsset::fadeOut(double duration) { fadeSound(sound, duration); }

void SoundAsset::applyGlobalVolume() {
  if (sound != nullptr) sound->set_volume(effectVolume());
}

// --- ParallelSoundAsset ---

ParallelSoundAsset::ParallelSoundAsset(const std::string& path, const std::vector<std::string>& alternativeFileNames,
                                       bool forceRestart, int restartableFrameCount, double volume, bool looped)
    : AbstractSoundAsset(path, forceRestart, restartableFrameCount, volume) {
  sound.push_back(loadSound(path, looped));
  for (const std::string& name : alternativeFileNames) {
    const std::string voicePath = soundPath(name);
    warmCache(voicePath);
    sound.push_back(loadSound(voicePath, looped));
  }
  // The gate starts open; a count of 0 could refuse a play made before the first update.
  playingFrameCount = restartableFrameCount;
}

ParallelSoundAsset::~ParallelSoundAsset() {
  for (GxSound* voice : sound)
    if (voice != nullptr) voice->fadeTween.cancel();
}

void ParallelSoundAsset::update(double) {
  for (GxSound* voice : sound) {
    if (playing(voice)) {
      ++playingFrameCount;
      return;
    }
  }
  // Once no voice sounds the gate opens at once, so a short sound need not wait out the remaining
  // frames.
  playingFrameCount = restartableFrameCount;
}

void ParallelSoundAsset::play() {
  if (playingFrameCount < restartableFrameCount) return;
  // The front voice is the fallback for when no voice is idle; forceRestart is then handed to a
  // voice that already sounds.
  GxSound* chosen = sound.empty() ? nullptr : sound.front();
  for (GxSound* voice : sound) {
    if (voice != nullptr && !playing(voice)) {
      chosen = voice;
      break;
    }
  }
  if (chosen == nullptr) return;
  chosen->play(forceRestart);
  playingFrameCount = 0;
}

void ParallelSoundAsset::stop() {
  for (GxSound* voice : sound)
    if (voice != nullptr) voice->cleanup(voice->autoDestroy, true);
}

void ParallelSoundAsset::fadeOut(double duration) {
  for (GxSound* voice : sound) fadeSound(voice, duration);
}

void ParallelSoundAsset::applyGlobalVolume() {
  for (GxSound* voice : sound)
    if (voice != nullptr) voice->set_volume(effectVolume());
}

// --- MusicAsset ---

MusicAsset::MusicAsset(const std::string& path, double volume) : volume(volume) {
  // Built on the music loader's thread: decoded outside the platform's cache,
  // which belongs to the main thread.
  if (isSoundAsset(path)) music = Assets::getSound(path, false);
}

}  // namespace game
