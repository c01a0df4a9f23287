#pragma once
// The engine's sound manager, GxG::sound: the one music sound, the list from
// which sound effects are recycled, the default music and sound groups, the
// global volume and the mute switch. Updated once per step by the game object,
// paused and resumed on focus changes, and told to destroy its sounds at every
// state switch (the music, being persistent, plays on).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gx/group/GxTypedGroup.h"
#include "gx/system/GxSound.h"

namespace gx::system::frontEnds {

class SoundFrontEnd {
 public:
  using KeyList = std::optional<std::vector<int>>;

  // Reads "volume" and "mute" from the data of GxG::save when present; a
  // "volume" that is not a number counts as 0.
  SoundFrontEnd();
  virtual ~SoundFrontEnd();
  SoundFrontEnd(const SoundFrontEnd&) = delete;
  SoundFrontEnd& operator=(const SoundFrontEnd&) = delete;

  // The sound made by playMusic; not in `list`.
  GxSound* music = nullptr;
  bool muted = false;
  // Told the audible global volume (0 while muted) when volume or mute change.
  std::function<void(double)> volumeHandler;
  // Hot keys (key codes); none turns a list off.
  KeyList volumeUpKeys;
  KeyList volumeDownKeys;
  KeyList muteKeys;
  GxSoundGroup defaultMusicGroup{1};
  GxSoundGroup defaultSoundGroup{1};
  // Every sound made by load; destroyed sounds stay and are handed out again.
  group::GxTypedGroup<GxSound> list;

  // A sound from the list, loaded from asset (or else from url): null when both
  // are absent.
  GxSound* load(const GxSoundAsset& asset = nullptr, double volume = 1, bool looped = false,
                GxSoundGroup* group = nullptr, bool autoDestroy = false, bool autoPlay = false,
                const std::string& url = {}, GxSound::Callback onComplete = nullptr);
  // Stops the music that plays and starts asset from the beginning as music.
  void playMusic(const GxSoundAsset& asset, double volume = 1, bool looped = true, GxSoundGroup* group = nullptr);
  void pause();
  void resume();
  // Destroys the sounds that are not persistent, or all of them when forced.
  virtual void destroy(bool forceDestroy = false);
  void destroySound(GxSound* sound);
  void toggleMuted();
  void changeVolume(double amount);
  double get_volume() const { return _volume; }
  // Stores the value clamped to 0..1 (a value that is not a number is refused
  // and changes nothing); returns the stored volume.
  double set_volume(double value);
  // There is no sound tray.
  void showSoundTray() {}
  // Once per step, after the input managers: the sounds, then the hot keys.
  virtual void update(double elapsed);
  // Pauses what plays; each sound remembers whether it was paused already.
  virtual void onFocusLost();
  // Resumes what onFocusLost paused.
  virtual void onFocus();
  void loadSavedPrefs();

 private:
  double _volume = 1;
  std::unique_ptr<GxSound> _music;
};

}  // namespace gx::system::frontEnds
