// One playing instance of a sound.
//
// A channel comes from `Sound::play`. It plays until it reaches its end, is
// stopped, or its voice is taken for a newer sound when every voice is busy. On
// reaching its end (or losing its voice) it dispatches "soundComplete" once, from
// `AudioDevice::update`, on the main thread; a channel stopped with `stop` never
// does. Everything here runs on the main thread.
//
// The device keeps its channels and hands one out again once nobody else holds
// it (no handle, no pending completion): it starts over then, with no listener,
// so a handle someone still holds always names the sound it was given for.
#pragma once

#include <functional>
#include <memory>

#include "scene/events/EventDispatcher.h"
#include "scene/media/SoundDecoding.h"
#include "scene/media/SoundTransform.h"

namespace scene::media {

class AudioDevice;

class SoundChannel : public events::EventDispatcher, public std::enable_shared_from_this<SoundChannel> {
 public:
  // The event a channel dispatches (with itself as target) when it has ended.
  static constexpr const char* SOUND_COMPLETE = "soundComplete";

  // Current position in milliseconds from the sound's start. After the end it
  // is the sound's length; after `stop` the position at which it stopped.
  double get_position() const;

  const SoundTransform& get_soundTransform() const { return _transform; }
  // Volume and pan take effect at once.
  void set_soundTransform(const SoundTransform& transform);

  // Stops playing; no "soundComplete" follows. Stopping twice is harmless.
  void stop();

  // Output level of each side, 0 to 1: the loudest sample played during the
  // last ~23 ms (1024 frames), with volume and pan applied. 0 when not playing.
  double get_leftPeak() const;
  double get_rightPeak() const;

  bool isPlaying() const { return _device != nullptr; }

  // The owner's call at the end, made once just before "soundComplete" goes to
  // the listeners and never after `stop`. Unlike a listener it needs no
  // storage of its own (a callable of a pointer or two is kept in place), so a
  // sound started every frame allocates nothing for it. Null clears it.
  void setCompletionHandler(std::function<void()> handler) { _completionHandler = std::move(handler); }

  // Made by the audio device only.
  SoundChannel(std::shared_ptr<const PcmData> pcm, const SoundTransform& transform);

 private:
  friend class AudioDevice;

  // Starts over for a new play (see the top of this file).
  void reuse(std::shared_ptr<const PcmData> pcm, const SoundTransform& transform);
  void dispatchComplete();
  double peak(bool left) const;

  std::shared_ptr<const PcmData> _pcm;
  SoundTransform _transform;
  AudioDevice* _device = nullptr;  // null once the channel no longer plays
  int _voice = -1;
  double _finalPosition = 0.0;
  bool _completionPending = false;
  std::function<void()> _completionHandler;
};

}  // namespace scene::media
