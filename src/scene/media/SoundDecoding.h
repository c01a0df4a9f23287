// Decoding of sound files into 16-bit PCM.
//
// Pure functions over bytes: no OpenAL, no shared state, so they run on any
// thread (the music loader decodes its tracks on a background worker).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "scene/media/ID3Info.h"

namespace scene::media {

// An Ogg Vorbis sound whose samples would take at least this many bytes
// (music) is not decoded whole: it keeps its compressed bytes and is decoded as
// it plays (see VorbisReader). Shorter sounds are decoded whole.
constexpr size_t kDecodeAsItPlaysBytes = size_t(1) << 20;

// Interleaved signed 16-bit samples, one or two channels: held whole, or for
// a sound decoded as it plays, its Ogg Vorbis bytes and its length.
struct PcmData {
  int sampleRate = 0;
  int channels = 0;
  std::vector<int16_t> samples;
  // A sound decoded as it plays (`samples` is empty then): its Ogg Vorbis bytes, valid while
  // their owner lives (the sound's own copy, or what holds bytes that were not copied).
  std::span<const uint8_t> vorbis;
  std::shared_ptr<const void> vorbisOwner;
  size_t vorbisCopied = 0;  // the bytes of the sound's own copy, if it made one
  size_t vorbisFrames = 0;

  bool decodesAsItPlays() const { return !vorbis.empty(); }
  // What the sound holds in memory.
  size_t heldBytes() const { return samples.capacity() * sizeof(int16_t) + vorbisCopied; }
  size_t frames() const {
    if (decodesAsItPlays()) return vorbisFrames;
    return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0;
  }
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
// As decodeSound, but an Ogg Vorbis sound of `decodeAsItPlaysFrom` or more
// bytes of samples keeps its bytes (checked: one format throughout) to be
// decoded as it plays.
DecodedSound loadSound(std::span<const uint8_t> bytes, size_t decodeAsItPlaysFrom = kDecodeAsItPlaysBytes);
// As loadSound, but a sound decoded as it plays keeps reading the bytes where they are, held
// by `owner` (an asset library), instead of a copy of them.
DecodedSound loadSound(std::span<const uint8_t> bytes, std::shared_ptr<const void> owner,
                       size_t decodeAsItPlaysFrom = kDecodeAsItPlaysBytes);

// Decodes a sound kept as Ogg Vorbis (PcmData::decodesAsItPlays) from any
// frame on. It holds the sound while it lives; the decoder's memory goes with it.
class VorbisReader {
 public:
  // Throws SoundDecodeError when the bytes no longer open.
  explicit VorbisReader(std::shared_ptr<const PcmData> pcm);
  ~VorbisReader();
  VorbisReader(const VorbisReader&) = delete;
  VorbisReader& operator=(const VorbisReader&) = delete;

  const std::shared_ptr<const PcmData>& pcm() const { return _pcm; }
  // Goes to a frame from 0 to the sound's length; false when the data refuse.
  bool seek(size_t frame);
  // Decodes up to `frames` frames (interleaved) into `out` and returns how
  // many: fewer only at the sound's end, or where damaged data end it early.
  size_t read(int16_t* out, size_t frames);

 private:
  struct State;
  std::shared_ptr<const PcmData> _pcm;
  std::unique_ptr<State> _state;
  size_t _frame = 0;
  bool _ended = false;
};

}  // namespace scene::media
