/*
 * Turns WAV and Ogg Vorbis bytes into interleaved 16-bit samples, or keeps a long Vorbis sound
 * compressed to be read later. The first four bytes pick the decoder, and both decoders check
 * channel count and rate before they produce samples. Vorbis data go through vorbisfile with
 * callbacks that read from memory. `loadSound` compares the decoded size with a limit: below it
 * the sound is decoded whole, otherwise the bytes are kept and a VorbisReader opens them with a
 * decoder of its own.
 */
#include "scene/media/SoundDecoding.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string_view>

namespace scene::media {
namespace {

constexpr int kMaxSampleRate = 384000;

// Put together byte by byte, so neither the host's byte order nor the alignment of `p` matters: 44
// AC 00 00 gives 44100.
uint32_t readU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

bool startsWith(std::span<const uint8_t> bytes, size_t offset, const char* tag) {
  const size_t n = std::strlen(tag);
  // The length is tested first, so bytes too short for the tag count as no match and are not read
  // past their end.
  return bytes.size() >= offset + n && std::memcmp(bytes.data() + offset, tag, n) == 0;
}

// Both ends scale alike: 1.0 gives 32767, -1.0 gives -32767 and 0.5 rounds to 16384. NaN is caught
// first because clamp would let it through and rounding it has no defined result.
int16_t fromFloat(double value) {
  if (!(value == value)) return 0;  // NaN
  return static_cast<int16_t>(std::lround(std::clamp(value, -1.0, 1.0) * 32767.0));
}

void checkFormat(int channels, long sampleRate) {
  if (channels != 1 && channels != 2) {
    throw SoundDecodeError("Unsupported number of sound channels: " + std::to_string(channels));
  }
  // Within this range the rate also fits the int that callers narrow it to.
  if (sampleRate <= 0 || sampleRate > kMaxSampleRate) {
    throw SoundDecodeError("Unsupported sound sample rate: " + std::to_string(sampleRate));
  }
}

// ---- Ogg Vorbis from memory ------------------------------------------------

struct MemoryStream {
  // Not owned: the bytes must outlive the decoder that reads through this.
  std::span<const uint8_t> bytes;
  size_t position = 0;
};

// Follows the contract of fread: only whole items are copied, and their number is returned. With
// 10 bytes left and a size of 4, it delivers 2 items and leaves 2 bytes unread; 0 means the end.
size_t memoryRead(void* out, size_t size, size_t count, void* source) {
  auto* stream = static_cast<MemoryStream*>(source);
  if (size == 0) return 0;
  const size_t available = stream->bytes.size() - stream->position;
  const size_t items = std::min(count, available / size);
  std::memcpy(out, stream->bytes.data() + stream->position, items * size);
  stream->position += items * size;
  return items;
}

// SEEK_SET leaves the base at 0. A target equal to the size is allowed, since vorbisfile seeks to
// the end to learn the length. A refused seek leaves the position as it was.
int memorySeek(void* source, ogg_int64_t offset, int whence) {
  auto* stream = static_cast<MemoryStream*>(source);
  ogg_int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<ogg_int64_t>(stream->position);
  if (whence == SEEK_END) base = static_cast<ogg_int64_t>(stream->bytes.size());
  const ogg_int64_t target = base + offset;
  if (target < 0 || target > static_cast<ogg_int64_t>(stream->bytes.size())) return -1;
  stream->position = static_cast<size_t>(target);
  return 0;
}

long memoryTell(void* source) { return static_cast<long>(static_cast<MemoryStream*>(source)->position); }

// The first "KEY=value" comment of the stream with this key (any case).
std::string commentValue(const vorbis_comment* comments, std::string_view key) {
  if (comments == nullptr) return {};
  for (int i = 0; i < comments->comments; ++i) {
    const std::string_view entry(comments->user_comments[i], static_cast<size_t>(comments->comment_lengths[i]));
    // The '=' must come right after the key, so an entry "TITLESORT=x" is not taken for TITLE.
    if (entry.size() <= key.size() || entry[key.size()] != '=') continue;
    bool same = true;
    for (size_t k = 0; k < key.size() && same; ++k) {
      // Only the entry's side is raised to capitals, so the key has to be passed in capitals.
      same = std::toupper(static_cast<unsigned char>(entry[k])) == key[k];
    }
    if (same) return std::string(entry.substr(key.size() + 1));
  }
  return {};
}

}  // namespace

DecodedSound decodeWav(std::span<const uint8_t> bytes) {
  if (!startsWith(bytes, 0, "RIFF") || !startsWith(bytes, 8, "WAVE")) {
    throw SoundDecodeError("Not a WAV file");
  }
  bool haveFormat = false;
  int format = 0;
  int channels = 0;
  long sampleRate = 0;
  int bits = 0;
  std::span<const uint8_t> data;
  bool haveData = false;

  // Chunks start after the 12 bytes of "RIFF", size and "WAVE". They are only collected in this
  // loop and judged after it, so format and data may come in either order.
  size_t offset = 12;
  while (offset + 8 <= bytes.size()) {
    const uint8_t* header = bytes.data() + offset;
    const size_t declared = readU32(header + 4);
    const size_t bodyStart = offset + 8;
    const size_t size = std::min(declared, bytes.size() - bodyStart);  // tolerate a cut file
    const uint8_t* body = bytes.data() + bodyStart;
    if (std::memcmp(header, "fmt ", 4) == 0) {
      // 16 bytes cover the fields read below, the last being the two bytes at offset 14.
      if (size < 16) throw SoundDecodeError("WAV format chunk too short");
      format = readU16(body);
      channels = readU16(body + 2);
      sampleRate = static_cast<long>(readU32(body + 4));
      bits = readU16(body + 14);
      if (format == 0xFFFE) {  // WAVE_FORMAT_EXTENSIBLE: the sub-format names the coding
        if (size < 26) throw SoundDecodeError("WAV format chunk too short");
        // The first two bytes of the sub-format carry the plain format code, hence the need for 26
        // bytes.
        format = readU16(body + 24);
      }
      haveFormat = true;
    } else if (std::memcmp(header, "data", 4) == 0) {
      data = bytes.subspan(bodyStart, size);
      haveData = true;
    }
    // A chunk that claims more than is left must be the last one; there is nothing to step to.
    if (declared > bytes.size() - bodyStart) break;
    // A chunk of 5 bytes takes up 6, so without the padding the next header would be read one byte
    // early.
    offset = bodyStart + declared + (declared & 1);  // chunks are padded to even sizes
  }
  if (!haveFormat || !haveData) throw SoundDecodeError("WAV file without format or data");
  checkFormat(channels, sampleRate);

  const bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  const bool ieee = format == 3 && (bits == 32 || bits == 64);
  if (!pcm && !ieee) {
    throw SoundDecodeError("Unsupported WAV coding: format " + std::to_string(format) + ", " + std::to_string(bits) +
                           " bits");
  }
  const size_t sampleBytes = static_cast<size_t>(bits / 8);
  const size_t frameBytes = sampleBytes * static_cast<size_t>(channels);
  // The division drops a trailing partial frame: 10 bytes of 16-bit stereo give 2 frames. The
  // checks above keep `frameBytes` from being zero.
  const size_t frames = data.size() / frameBytes;

  DecodedSound out;
  out.pcm.sampleRate = static_cast<int>(sampleRate);
  out.pcm.channels = channels;
  out.pcm.samples.resize(frames * static_cast<size_t>(channels));
  const uint8_t* p = data.data();
  for (int16_t& sample : out.pcm.samples) {
    if (pcm) {
      switch (bits) {
        // 8-bit WAV samples are unsigned with silence at 128, so 0 becomes -32768 and 255 becomes
        // 32512.
        case 8: sample = static_cast<int16_t>((static_cast<int>(p[0]) - 128) * 256); break;
        case 16: sample = static_cast<int16_t>(readU16(p)); break;
        // Little-endian samples have their most significant bytes last. Reading from p + 1 here,
        // and p + 2 for 32 bits, keeps the top 16 bits and cuts off the rest without rounding.
        case 24: sample = static_cast<int16_t>(readU16(p + 1)); break;
        default: sample = static_cast<int16_t>(readU16(p + 2)); break;
      }
    } else if (bits == 32) {
      float value;
      // Copied rather than cast, because `p` need not be aligned for a float.
      std::memcpy(&value, p, sizeof value);
      sample = fromFloat(value);
    } else {
      double value;
      std::memcpy(&value, p, sizeof value);
      sample = fromFloat(value);
    }
    p += sampleBytes;
  }
  return out;
}

namespace {

// An Ogg Vorbis stream opened over bytes in memory; closed with this object.
struct OpenVorbis {
  MemoryStream stream;
  OggVorbis_File file;

  // The decoder keeps the address of the `stream` member, which is why copying is deleted: a
  // copy's decoder would read through the other object. The null close callback leaves the bytes
  // to whoever holds them.
  explicit OpenVorbis(std::span<const uint8_t> bytes) : stream{bytes, 0} {
    const ov_callbacks callbacks{memoryRead, memorySeek, nullptr, memoryTell};
    if (ov_open_callbacks(&stream, &file, nullptr, 0, callbacks) != 0) {
      throw SoundDecodeError("Not an Ogg Vorbis stream");
    }
  }
  ~OpenVorbis() { ov_clear(&file); }
  OpenVorbis(const OpenVorbis&) = delete;
  OpenVorbis& operator=(const OpenVorbis&) = delete;
};

// The format and tags, no samples yet.
DecodedSound vorbisHeader(OggVorbis_File& file) {
  const vorbis_info* info = ov_info(&file, -1);
  if (info == nullptr) throw SoundDecodeError("Ogg Vorbis stream without header");
  checkFormat(info->channels, info->rate);
  DecodedSound out;
  out.pcm.sampleRate = static_cast<int>(info->rate);
  out.pcm.channels = info->channels;
  vorbis_comment* comments = ov_comment(&file, -1);
  out.id3.songName = commentValue(comments, "TITLE");
  out.id3.artist = commentValue(comments, "ARTIST");
  return out;
}

void decodeWhole(OggVorbis_File& file, PcmData& pcm) {
  const ogg_int64_t total = ov_pcm_total(&file, -1);
  // The total counts frames and serves only as a reservation; the real length is what the loop
  // appends. An unknown length is negative and is skipped.
  if (total > 0) pcm.samples.reserve(static_cast<size_t>(total) * static_cast<size_t>(pcm.channels));

  char buffer[16384];
  for (;;) {
    int section = 0;
    // One call returns at most a small run of samples, whatever the buffer's size, so it is
    // repeated until it returns 0. The 2 and 1 ask for 16-bit signed samples.
    const long got = ov_read(&file, buffer, sizeof buffer, 0 /* little endian */, 2, 1, &section);
    if (got == 0) break;
    if (got == OV_HOLE) continue;  // a gap in the data; decoding goes on after it
    if (got < 0) throw SoundDecodeError("Damaged Ogg Vorbis stream");
    const vorbis_info* current = ov_info(&file, section);
    // Links of a chained stream may differ, but PcmData has one rate and one channel count for all
    // its samples.
    if (current == nullptr || current->channels != pcm.channels || current->rate != pcm.sampleRate) {
      throw SoundDecodeError("Ogg Vorbis stream changes its format midway");
    }
    // `got` is in bytes: 4096 bytes are 2048 samples, or 1024 stereo frames.
    const size_t count = static_cast<size_t>(got) / 2;
    const size_t start = pcm.samples.size();
    pcm.samples.resize(start + count);
    std::memcpy(pcm.samples.data() + start, buffer, count * 2);
  }
  // A final partial frame cannot be played.
  pcm.samples.resize(pcm.frames() * static_cast<size_t>(pcm.channels));
}

}  // namespace

DecodedSound decodeOggVorbis(std::span<const uint8_t> bytes) {
  OpenVorbis vorbis(bytes);
  DecodedSound out = vorbisHeader(vorbis.file);
  decodeWhole(vorbis.file, out.pcm);
  return out;
}

DecodedSound decodeSound(std::span<const uint8_t> bytes) {
  if (startsWith(bytes, 0, "RIFF")) return decodeWav(bytes);
  if (startsWith(bytes, 0, "OggS")) return decodeOggVorbis(bytes);
  throw SoundDecodeError("Unknown sound format");
}

DecodedSound loadSound(std::span<const uint8_t> bytes, size_t decodeAsItPlaysFrom) {
  return loadSound(bytes, nullptr, decodeAsItPlaysFrom);
}

DecodedSound loadSound(std::span<const uint8_t> bytes, std::shared_ptr<const void> owner, size_t decodeAsItPlaysFrom) {
  // Anything but Ogg is decoded whole at once, and unknown bytes throw there.
  if (!startsWith(bytes, 0, "OggS")) return decodeSound(bytes);
  OpenVorbis vorbis(bytes);
  DecodedSound out = vorbisHeader(vorbis.file);
  const ogg_int64_t total = ov_pcm_total(&vorbis.file, -1);
  const auto channels = static_cast<size_t>(out.pcm.channels);
  // With the default limit of 1048576 bytes, a stereo sound of 262144 frames (times 2 channels,
  // times 2 bytes) is kept compressed, and one frame less is decoded whole. An unknown length also
  // means whole decoding, since a kept sound needs its frame count.
  if (total <= 0 || static_cast<size_t>(total) * channels * sizeof(int16_t) < decodeAsItPlaysFrom) {
    decodeWhole(vorbis.file, out.pcm);
    return out;
  }
  // Decoded as it plays: every linked stream must keep the format now.
  for (long link = 0; link < ov_streams(&vorbis.file); ++link) {
    // `VorbisReader::read` relies on this check: it uses one channel count throughout and does not
    // look at the section.
    const vorbis_info* info = ov_info(&vorbis.file, static_cast<int>(link));
    if (info == nullptr || info->channels != out.pcm.channels || info->rate != out.pcm.sampleRate) {
      throw SoundDecodeError("Ogg Vorbis stream changes its format midway");
    }
  }
  // Without an owner nothing promises that the caller's bytes stay, so they are copied and `bytes`
  // is pointed at the copy. Moving the shared pointer afterwards does not move the vector, so the
  // span stays valid.
  if (owner == nullptr) {
    auto copy = std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end());
    bytes = *copy;
    // Set only for an own copy, so that `heldBytes` does not count memory that belongs to another
    // owner.
    out.pcm.vorbisCopied = copy->size();
    owner = std::move(copy);
  }
  out.pcm.vorbis = bytes;
  out.pcm.vorbisOwner = std::move(owner);
  out.pcm.vorbisFrames = static_cast<size_t>(total);
  return out;
}

// Defined here so that the header needs no vorbisfile types.
struct VorbisReader::State : OpenVorbis {
  using OpenVorbis::OpenVorbis;
};

// Each reader opens its own decoder, so several can play one sound at different positions. Holding
// `_pcm` keeps the compressed bytes valid, and as it is declared before `_state` it is released
// after the decoder.
VorbisReader::VorbisReader(std::shared_ptr<const PcmData> pcm) : _pcm(std::move(pcm)) {
  if (_pcm == nullptr || !_pcm->decodesAsItPlays()) throw SoundDecodeError("Not a sound decoded as it plays");
  _state = std::make_unique<State>(_pcm->vorbis);
}

// Defined where State is complete, as unique_ptr needs that to delete it.
VorbisReader::~VorbisReader() = default;

bool VorbisReader::seek(size_t frame) {
  // The end is only recorded, without moving the decoder; `read` then returns 0 until a seek goes
  // back inside the sound.
  if (frame >= _pcm->vorbisFrames) {
    _frame = _pcm->vorbisFrames;
    _ended = true;
    return true;
  }
  if (ov_pcm_seek(&_state->file, static_cast<ogg_int64_t>(frame)) != 0) return false;
  _frame = frame;
  _ended = false;
  return true;
}

size_t VorbisReader::read(int16_t* out, size_t frames) {
  const auto channels = static_cast<size_t>(_pcm->channels);
  // Cuts the request to what is left: at frame 900 of 1000, a request for 512 becomes 100. The
  // inner min keeps the unsigned subtraction from wrapping.
  frames = std::min(frames, _pcm->vorbisFrames - std::min(_frame, _pcm->vorbisFrames));
  size_t done = 0;
  while (done < frames && !_ended) {
    int section = 0;
    const long got =
        ov_read(&_state->file, reinterpret_cast<char*>(out + done * channels),
                static_cast<int>((frames - done) * channels * sizeof(int16_t)), 0 /* little endian */, 2, 1, &section);
    // A gap adds nothing to `done`, and no silence is put in its place.
    if (got == OV_HOLE) continue;
    if (got <= 0) {
      _ended = true;  // the end, or data damaged past here
      break;
    }
    done += static_cast<size_t>(got) / (channels * sizeof(int16_t));
  }
  _frame += done;
  return done;
}

}  // namespace scene::media
