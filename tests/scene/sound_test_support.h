// Small builders shared by the sound tests.
#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "scene/media/AudioDevice.h"
#include "scene/media/Sound.h"
#include "support/pump_until.h"

namespace scene::media::testing {

inline std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A WAV file around raw sample bytes.
inline std::vector<uint8_t> wavBytes(int format, int channels, int rate, int bits, const std::vector<uint8_t>& data,
                                     const std::vector<std::vector<uint8_t>>& extraChunks = {}) {
  std::vector<uint8_t> out;
  auto put = [&](const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  };
  auto u32 = [&](uint32_t v) { put(&v, 4); };
  auto u16 = [&](uint16_t v) { put(&v, 2); };
  put("RIFF", 4);
  u32(0);  // patched below
  put("WAVE", 4);
  for (const auto& chunk : extraChunks) put(chunk.data(), chunk.size());
  const bool extensible = format == 0xFFFE;
  put("fmt ", 4);
  u32(extensible ? 40 : 16);
  u16(static_cast<uint16_t>(format));
  u16(static_cast<uint16_t>(channels));
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate * channels * bits / 8));
  u16(static_cast<uint16_t>(channels * bits / 8));
  u16(static_cast<uint16_t>(bits));
  if (extensible) {
    u16(22);
    u16(static_cast<uint16_t>(bits));
    u32(channels == 2 ? 3 : 4);
    u16(1);  // sub-format: PCM, then the rest of its GUID
    const uint8_t guidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    put(guidTail, sizeof guidTail);
  }
  put("data", 4);
  u32(static_cast<uint32_t>(data.size()));
  put(data.data(), data.size());
  if (data.size() % 2 != 0) out.push_back(0);
  const uint32_t riffSize = static_cast<uint32_t>(out.size() - 8);
  std::memcpy(out.data() + 4, &riffSize, 4);
  return out;
}

// For AudioDevice::openOutput: a clock that counts no time until the opening counts as hung, so
// that the device is open (or silent) when openOutput returns, however busy the machine is.
inline AudioDevice::Clock untilOpenOrHung() {
  const auto hung = std::chrono::steady_clock::now() + test_support::kHung;
  return [hung] { return std::chrono::steady_clock::now() > hung ? AudioDevice::kOpeningWaitMs : 0.0; };
}

// Mono or stereo sound whose sample at frame i (per channel) is given.
inline std::shared_ptr<Sound> makeSound(double ms, int channels, int rate,
                                        const std::function<double(size_t frame, int channel)>& sample) {
  DecodedSound decoded;
  decoded.pcm.sampleRate = rate;
  decoded.pcm.channels = channels;
  const auto frames = static_cast<size_t>(ms * rate / 1000.0);
  decoded.pcm.samples.resize(frames * static_cast<size_t>(channels));
  for (size_t f = 0; f < frames; ++f) {
    for (int c = 0; c < channels; ++c) {
      decoded.pcm.samples[f * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
          static_cast<int16_t>(std::lround(std::clamp(sample(f, c), -1.0, 1.0) * 32767.0));
    }
  }
  return std::make_shared<Sound>(std::move(decoded));
}

// A 440 Hz sine of constant amplitude.
inline std::shared_ptr<Sound> makeTone(double ms, double amplitude = 0.5, int channels = 1, int rate = 44100) {
  return makeSound(ms, channels, rate, [=](size_t f, int) {
    return amplitude * std::sin(2 * std::numbers::pi * 440.0 * static_cast<double>(f) / rate);
  });
}

// The loudest absolute sample of an interleaved block, of one channel (or all).
inline double loudest(const std::vector<int16_t>& samples, int channels = 1, int channel = 0, size_t fromFrame = 0) {
  int best = 0;
  for (size_t i = fromFrame * static_cast<size_t>(channels) + static_cast<size_t>(channel); i < samples.size();
       i += static_cast<size_t>(channels)) {
    best = std::max(best, std::abs(static_cast<int>(samples[i])));
  }
  return best / 32768.0;
}

}  // namespace scene::media::testing
