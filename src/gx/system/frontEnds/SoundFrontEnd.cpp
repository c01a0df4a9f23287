/*
 * Plays music and effects, and applies the global volume, the mute switch and the hot keys. Music
 * lives outside the list, so each pass over the sounds handles it first and then walks the list.
 * Volume and mute are stored separately: volumeHandler is given 0 while muted, but _volume keeps
 * its value for unmuting. Persistent sounds survive an unforced destroy, which is how music
 * carries on.
 */
#include "gx/system/frontEnds/SoundFrontEnd.h"

#include <algorithm>
#include <cmath>

#include "gx/GxG.h"
#include "gx/input/GxInput.h"
#include "gx/input/GxKeyboard.h"
#include "gx/util/GxSave.h"
#include "value/Objects.h"

namespace gx::system::frontEnds {

namespace {
// Key codes of the hot keys: 0, minus and plus on the main block and the keypad.
constexpr int kZero = 48, kNumpadZero = 96, kMinus = 189, kNumpadMinus = 109, kPlus = 187, kNumpadPlus = 107;
}  // namespace

SoundFrontEnd::SoundFrontEnd() {
  _volume = 1;
  muteKeys = std::vector<int>{kZero, kNumpadZero};
  volumeDownKeys = std::vector<int>{kMinus, kNumpadMinus};
  volumeUpKeys = std::vector<int>{kPlus, kNumpadPlus};
  muted = false;
  // Runs after the defaults are set, so saved values replace them. No volumeHandler is installed
  // yet, so whoever sets one later has to read the starting volume and mute state.
  loadSavedPrefs();
}

SoundFrontEnd::~SoundFrontEnd() {
  // The sounds go before the groups they point at.
  if (_music) _music->set_group(nullptr);
  for (GxSound* sound : list.members)
    if (sound != nullptr) sound->set_group(nullptr);
}

GxSound* SoundFrontEnd::load(const GxSoundAsset& asset, double volume, bool looped, GxSoundGroup* group,
                             bool autoDestroy, bool autoPlay, const std::string& url, GxSound::Callback onComplete) {
  if (asset.empty() && url.empty()) return nullptr;
  GxSound* sound = list.recycle([] { return std::make_unique<GxSound>(); });
  // The asset wins when both an asset and a url are given.
  if (!asset.empty()) {
    sound->loadEmbedded(asset, looped, autoDestroy, std::move(onComplete));
  } else {
    sound->loadStream(url, looped, autoDestroy, std::move(onComplete));
  }
  sound->set_volume(volume);
  if (autoPlay) sound->play();
  // A sound without a group of its own joins the default one, so group settings reach it too.
  sound->set_group(group != nullptr ? group : &defaultSoundGroup);
  return sound;
}

void SoundFrontEnd::playMusic(const GxSoundAsset& asset, double volume, bool looped, GxSoundGroup* group) {
  if (music == nullptr) {
    _music = std::make_unique<GxSound>();
    music = _music.get();
  } else if (music->get_active()) {
    // Only active music has to be stopped first; the same sound object is then loaded again.
    music->cleanup(music->autoDestroy, true);
  }
  music->loadEmbedded(asset, looped, false, nullptr);
  music->set_volume(volume);
  // Spares the music in destroy unless that call is forced.
  music->persist = true;
  music->set_group(group != nullptr ? group : &defaultMusicGroup);
  music->play();
}

void SoundFrontEnd::destroy(bool forceDestroy) {
  if (music != nullptr && (forceDestroy || !music->persist)) {
    destroySound(music);
    // The object stays in _music; clearing the pointer makes the next playMusic create a new
    // sound, which replaces and frees the old one.
    music = nullptr;
  }
  for (int i = 0; i < list.length; ++i) {
    GxSound* sound = list.members[size_t(i)];
    // Destroyed sounds are not taken out of the list, so the indices hold during the walk.
    if (sound != nullptr && (forceDestroy || !sound->persist)) destroySound(sound);
  }
}

void SoundFrontEnd::destroySound(GxSound* sound) {
  if (sound == nullptr) return;
  // The sound may be in either default group, so both are asked to drop it before it is destroyed.
  defaultMusicGroup.remove(sound);
  defaultSoundGroup.remove(sound);
  sound->destroy();
}

void SoundFrontEnd::pause() {
  if (music != nullptr && music->get_exists() && music->get_active()) music->pause();
  for (int i = 0; i < list.length; ++i) {
    GxSound* sound = list.members[size_t(i)];
    if (sound != nullptr && sound->get_exists() && sound->get_active()) sound->pause();
  }
}

void SoundFrontEnd::resume() {
  if (music != nullptr && music->get_exists()) music->resume();
  for (int i = 0; i < list.length; ++i) {
    GxSound* sound = list.members[size_t(i)];
    if (sound != nullptr && sound->get_exists()) sound->resume();
  }
}

void SoundFrontEnd::onFocusLost() {
  if (music != nullptr) music->onFocusLost();
  for (int i = 0; i < list.length; ++i)
    if (GxSound* sound = list.members[size_t(i)]) sound->onFocusLost();
}

void SoundFrontEnd::onFocus() {
  if (music != nullptr) music->onFocus();
  for (int i = 0; i < list.length; ++i)
    if (GxSound* sound = list.members[size_t(i)]) sound->onFocus();
}

void SoundFrontEnd::toggleMuted() {
  muted = !muted;
  // _volume is not touched: muting at 0.7 reports 0, and unmuting reports 0.7 again.
  if (volumeHandler) volumeHandler(muted ? 0 : _volume);
}

void SoundFrontEnd::changeVolume(double amount) {
  // Unmutes first, so that set_volume reports the new volume and not 0. From 0.95 a step of 0.1
  // gives 1.05, which is clamped to 1.
  muted = false;
  set_volume(_volume + amount);
}

double SoundFrontEnd::set_volume(double value) {
  // An infinite volume is clamped like any other; one that is not a number has no
  // place in 0..1 and leaves the volume as it is.
  if (std::isnan(value)) return _volume;
  value = std::clamp(value, 0.0, 1.0);
  // The handler runs before the value is stored, so it must use its argument: get_volume still
  // returns the old volume at this point.
  if (volumeHandler) volumeHandler(muted ? 0 : value);
  _volume = value;
  return _volume;
}

void SoundFrontEnd::update(double elapsed) {
  if (music != nullptr && music->get_active()) music->update(elapsed);
  if (list.get_active()) list.update(elapsed);
  input::GxKeyboard* keys = GxG::keys;
  if (keys == nullptr) return;
  auto released = [keys](const KeyList& codes) {
    // A list that is not set gives false before it is dereferenced, which turns its hot key off.
    return codes && keys->checkKeyArrayState(&*codes, input::GxInputStatus::JUST_RELEASED);
  };
  // At most one action is taken per step: mute comes before volume up, and volume up before volume
  // down.
  if (released(muteKeys)) {
    toggleMuted();
  } else if (released(volumeUpKeys)) {
    changeVolume(0.1);
  } else if (released(volumeDownKeys)) {
    changeVolume(-0.1);
  }
}

// Without a save, or without an object as its data, the current settings stay. Each setting is
// read on its own, so one that is absent keeps its value.
void SoundFrontEnd::loadSavedPrefs() {
  if (GxG::save == nullptr) return;
  const value::Object* data = GxG::save->data.getObject();
  if (data == nullptr) return;
  if (data->has("volume")) {
    value::Value v = data->get("volume");
    // A value of another kind counts as 0; a number is clamped to 0..1
    // (an infinite one too), except one that is not a number, which leaves
    // the volume as it is (set_volume ignores it).
    set_volume(v.isNumber() ? v.asNumber() : 0.0);
  }
  if (data->has("mute")) {
    value::Value m = data->get("mute");
    if (m.isBool()) {
      muted = m.asBool();
    } else if (m.isNumber()) {
      // The fraction is cut off before the test: 0.5 becomes 0 and means not muted, while 1 or -1
      // means muted.
      muted = std::trunc(m.asNumber()) != 0;
    } else {
      // A value that is neither a boolean nor a number counts as not muted.
      muted = false;
    }
  }
}

}  // namespace gx::system::frontEnds
