// Decoding of sound files into 16-bit PCM.
//
// Pure functions over bytes: no OpenAL, no shared state, so they run on any
// thread (the music loader decodes its tracks on a background worker).
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "scene/media/ID3Info.h"

namespace scene::media {

// Interleaved signed 16-bit samples, one or two channels.
struct PcmData {
  int sampleRate = 0;
  int channels = 0;
  std::vector<int16_t> samples;

  size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
  // Length in milliseconds.
  double lengthMs() const { return sampleRate > 0 ? static_cast<double>(frames()) * 1000.0 / sampleRate : 0.0; }
};

struct DecodedSound {
  PcmData pcm;
  ID3Info id3;  // song name and artist of an Ogg stream's comments; empty for WAV
};

// Bytes that are not a sound this kit plays.
class SoundDecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// WAV: PCM of 8, 16, 24 or 32 bits or IEEE float of 32 or 64 bits, mono or stereo.
DecodedSound decodeWav(std::span<const uint8_t> bytes);
// Ogg Vorbis, mono or stereo.
DecodedSound decodeOggVorbis(std::span<const uint8_t> bytes);
// Either of the two, told apart by their signatures.
DecodedSound decodeSound(std::span<const uint8_t> bytes);

}  // namespace scene::media
