// One playing instance of a sound.
//
// A channel comes from `Sound::play`. It plays until it reaches its end, is
// stopped, or its voice is taken for a newer sound when every voice is busy. On
// reaching its end (or losing its voice) it dispatches "soundComplete" once, from
// `AudioDevice::update`, on the main thread; a channel stopped with `stop` never
// does. Everything here runs on the main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scene/media/SoundDecoding.h"
#include "scene/media/SoundTransform.h"

namespace scene::media {

class AudioDevice;

class SoundChannel : public std::enable_shared_from_this<SoundChannel> {
 public:
  using Listener = std::function<void(SoundChannel&)>;

  // Current position in milliseconds from the sound's start. After the end it
  // is the sound's length; after `stop` the position at which it stopped.
  double position() const;

  const SoundTransform& soundTransform() const { return _transform; }
  // Volume and pan take effect at once.
  void set_soundTransform(const SoundTransform& transform);

  // Stops playing; no "soundComplete" follows. Stopping twice is harmless.
  void stop();

  // Output level of each side, 0 to 1: the loudest sample played during the
  // last ~23 ms (1024 frames), with volume and pan applied. 0 when not playing.
  double leftPeak() const;
  double rightPeak() const;

  bool isPlaying() const { return _device != nullptr; }

  // Listeners of "soundComplete", called in the order they were added. The id
  // returned removes the listener.
  int addEventListener(const std::string& type, Listener listener);
  void removeEventListener(int listenerId);
  bool hasEventListener(const std::string& type) const;

  // Made by the audio device only.
  SoundChannel(std::shared_ptr<const PcmData> pcm, const SoundTransform& transform);

 private:
  friend class AudioDevice;

  void dispatchComplete();
  double peak(bool left) const;

  struct ListenerEntry {
    int id;
    std::string type;
    Listener listener;
  };

  std::shared_ptr<const PcmData> _pcm;
  SoundTransform _transform;
  AudioDevice* _device = nullptr;  // null once the channel no longer plays
  int _voice = -1;
  double _finalPosition = 0.0;
  bool _completionPending = false;
  std::vector<ListenerEntry> _listeners;
  int _nextListenerId = 1;
};

}  // namespace scene::media
