// A sound resource: decoded samples that can be played any number of times, at
// once if wanted.
//
// A long Ogg Vorbis sound (music) keeps its compressed bytes and is decoded as
// it plays; other sounds are decoded whole.
//
// Building a Sound from bytes only decodes (see SoundDecoding.h), so it may
// happen on a worker thread; the Sound is immutable afterwards. Playing needs
// the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "scene/media/ID3Info.h"
#include "scene/media/SoundChannel.h"
#include "scene/media/SoundDecoding.h"
#include "scene/media/SoundTransform.h"

namespace scene::media {

class Sound {
 public:
  // An empty sound: length 0, plays nothing.
  Sound() = default;
  explicit Sound(DecodedSound decoded);

  // Decodes WAV or Ogg Vorbis bytes (see loadSound); throws SoundDecodeError for anything else.
  // Given the `owner` of the bytes, music keeps reading them where they are instead of a copy.
  static std::shared_ptr<Sound> fromBytes(std::span<const uint8_t> bytes, std::shared_ptr<const void> owner = nullptr);

  // Length in whole milliseconds.
  int get_length() const;
  const ID3Info& get_id3() const { return _id3; }
  bool hasData() const { return _pcm != nullptr; }
  const std::shared_ptr<const PcmData>& pcm() const { return _pcm; }

  // Starts playing from `startTime` milliseconds, then `loops` more times from
  // `startTime`, with the transform (full volume, centred when null). Always
  // gives a channel, taking the oldest voice when all are busy and playing
  // silently when there is no sound output; only an empty sound gives null.
  std::shared_ptr<SoundChannel> play(double startTime = 0.0, int loops = 0,
                                     const SoundTransform* transform = nullptr) const;

 private:
  std::shared_ptr<const PcmData> _pcm;
  ID3Info _id3;
};

}  // namespace scene::media
