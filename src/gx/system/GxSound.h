#pragma once
// One playable sound of the engine: a platform sound resource and, while it
// plays, the channel the resource gave. Adds looping from a loop point, an end
// time, a completion callback, self-reset at the end, pause and resume at the
// stopped position, and a volume that is the product of the front end's global
// volume and mute switch, the group's volume and the sound's own.
//
// Sounds are made and kept by the sound front end (GxG::sound) and reused:
// `exists` means loaded and usable, `active` means a channel plays. The channel
// only ever calls back on the main thread (from the audio device's update).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "gx/GxBasic.h"
#include "scene/events/EventDispatcher.h"
#include "scene/media/Sound.h"
#include "scene/media/SoundChannel.h"
#include "scene/media/SoundTransform.h"

namespace gx {
class GxObject;
namespace tweens {
class GxTween;
}
}  // namespace gx

namespace gx::system {

class GxSoundGroup;

// What a sound loads from: a platform sound, a maker of one, or an asset id.
class GxSoundAsset {
 public:
  using SoundPtr = std::shared_ptr<scene::media::Sound>;
  using Maker = std::function<SoundPtr()>;

  GxSoundAsset() = default;
  GxSoundAsset(std::nullptr_t) {}                             // NOLINT: no asset
  GxSoundAsset(SoundPtr sound) : _value(std::move(sound)) {}  // NOLINT
  GxSoundAsset(Maker maker) : _value(std::move(maker)) {}     // NOLINT
  GxSoundAsset(std::string id) : _value(std::move(id)) {}     // NOLINT
  GxSoundAsset(const char* id) : _value(std::string(id)) {}   // NOLINT

  bool empty() const;
  // The platform sound it names: an id only when the library holds a sound or
  // music asset under it; null otherwise.
  SoundPtr resolve() const;

 private:
  std::variant<std::monostate, SoundPtr, Maker, std::string> _value;
};

// A handle on a running tween that goes empty as soon as the tween has ended,
// been cancelled or been destroyed, so a stale tween is never reached through it.
class GxTweenHandle {
 public:
  GxTweenHandle() = default;
  GxTweenHandle(std::nullptr_t) {}  // NOLINT
  template <class T>
  GxTweenHandle(const std::shared_ptr<T>& tween) : _tween(std::shared_ptr<tweens::GxTween>(tween)) {}  // NOLINT

  // The tween while it still runs; null after that.
  std::shared_ptr<tweens::GxTween> get() const;
  explicit operator bool() const { return get() != nullptr; }
  tweens::GxTween* operator->() const { return get().get(); }
  // Cancels the tween when it still runs and empties the handle.
  void cancel();
  void clear() { _tween.reset(); }

 private:
  std::weak_ptr<tweens::GxTween> _tween;
};

class GxSound : public GxBasic {
 public:
  using Callback = std::function<void()>;

  GxSound();
  ~GxSound() override;

  // Position of the sound for the distance fade.
  double x = 0;
  double y = 0;
  // Survives the front end's non-forced destroy (the music sets it).
  bool persist = false;
  // Song name and artist from a stream's tag data.
  std::optional<std::string> name;
  std::optional<std::string> artist;
  // Level meters: the peaks divided by the applied volume, and their mean.
  double amplitude = 0;
  double amplitudeLeft = 0;
  double amplitudeRight = 0;
  // Reset (cleanup(true)) when the sound ends without looping.
  bool autoDestroy = false;
  // Called at every end of the sound, a looped one's included.
  Callback onComplete;
  bool looped = false;
  // Start position of every repeat, in milliseconds.
  double loopTime = 0;
  // Position at which update ends the sound; none: the natural end.
  std::optional<double> endTime = 0.0;
  // The tween that fades this sound now (see fadeOut); empty once it has ended.
  GxTweenHandle fadeTween;

  // Empties the sound and gives every field its starting value; keeps persist,
  // group and fadeTween.
  void reset();
  GxSound* loadEmbedded(const GxSoundAsset& asset, bool looped = false, bool autoDestroy = false,
                        Callback onComplete = nullptr);
  // Loads a sound file from a local path or a "file://" address of this machine. Any other
  // address, and a path that is no regular file, is too large (over 64 MiB), does not read or
  // does not decode, gives a silent sound.
  GxSound* loadStream(const std::string& url, bool looped = false, bool autoDestroy = false,
                      Callback onComplete = nullptr);
  GxSound* init(bool looped = false, bool autoDestroy = false, Callback onComplete = nullptr);
  // Plays from startTime (the paused position wins when paused) until endTime.
  // A playing sound is left alone unless forceRestart.
  GxSound* play(bool forceRestart = false, double startTime = 0, std::optional<double> endTime = std::nullopt);
  GxSound* pause();
  GxSound* resume();
  GxSound* stop();
  // Ends playback; with destroySound the sound is reset instead.
  void cleanup(bool destroySound, bool resetPosition = true);
  void startSound(double startTime);
  // End of the sound: completion callback, then loop or finish.
  void stopped();

  void update(double elapsed) override;
  void kill() override;
  void destroy() override;

  void updateTransform();
  double get_volume() const { return _volume; }
  // Stores the value clamped to 0..1; returns the value given.
  double set_volume(double value);
  GxSoundGroup* get_group() const { return _group; }
  GxSoundGroup* set_group(GxSoundGroup* group);
  // Sets the volume; handed to numeric tweens.
  void volumeTween(double value) { set_volume(value); }
  // Moves the volume to `to` over duration seconds; a running fade is cancelled.
  // The sound keeps playing at volume 0.
  GxSound* fadeOut(double duration = 1, double to = 0, Callback onComplete = nullptr);
  void onFocusLost();
  void onFocus();
  void gotID3();

  bool get_playing() const { return _channel != nullptr; }
  double get_time() const { return _time; }
  double get_length() const { return _length; }
  bool get_paused() const { return _paused; }
  const scene::media::SoundTransform* get_transform() const { return _transform ? &*_transform : nullptr; }
  const std::shared_ptr<scene::media::SoundChannel>& channel() const { return _channel; }

 private:
  void dropChannel();

  // Distance fade towards an object; nothing in the game sets it.
  GxObject* _target = nullptr;
  double _radius = 0;
  bool _proximityPan = false;

  GxSoundGroup* _group = nullptr;
  std::shared_ptr<scene::media::Sound> _sound;
  std::shared_ptr<scene::media::SoundChannel> _channel;
  std::optional<scene::media::SoundTransform> _transform;
  bool _paused = false;
  double _volume = 1;
  double _time = 0;
  double _length = 0;
  double _volumeAdjust = 1;
  bool _alreadyPaused = false;
  // Lets a fade's steps notice that the sound is gone.
  std::shared_ptr<GxSound*> _self;
};

// Sounds that share one extra volume factor.
class GxSoundGroup {
 public:
  explicit GxSoundGroup(double volume = 1) : _volume(volume) {}
  ~GxSoundGroup();
  GxSoundGroup(const GxSoundGroup&) = delete;
  GxSoundGroup& operator=(const GxSoundGroup&) = delete;

  std::vector<GxSound*> sounds;

  bool add(GxSound* sound);
  bool remove(GxSound* sound);
  double get_volume() const { return _volume; }
  // Not clamped; every member applies it at once.
  double set_volume(double value);

 private:
  double _volume;
};

}  // namespace gx::system
