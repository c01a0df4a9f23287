/*
 * Turns sound bytes into shared, read-only `PcmData` and hands it to the audio device to play.
 * Each play passes on the same pointer, so plays share one set of samples, whose bytes stay on the
 * memory ledger until the last holder lets go.
 */
#include "scene/media/Sound.h"

#include <algorithm>
#include <cmath>

#include "hostkit/system/MemoryLedger.h"
#include "scene/media/AudioDevice.h"

namespace scene::media {

namespace {

// The samples, their bytes on the memory ledger while they live.
std::shared_ptr<const PcmData> counted(PcmData pcm) {
  using hostkit::system::MemoryLedger;
  // Measured before the move below takes the contents of `pcm`. The deleter keeps the number, so
  // it removes exactly what was added.
  const auto bytes = std::int64_t(pcm.heldBytes());
  MemoryLedger::add(MemoryLedger::SOUND_SAMPLES, bytes);
  return std::shared_ptr<const PcmData>(new PcmData(std::move(pcm)), [bytes](const PcmData* p) {
    MemoryLedger::remove(MemoryLedger::SOUND_SAMPLES, bytes);
    delete p;
  });
}

}  // namespace

Sound::Sound(DecodedSound decoded) : _pcm(counted(std::move(decoded.pcm))), _id3(std::move(decoded.id3)) {}

std::shared_ptr<Sound> Sound::fromBytes(std::span<const uint8_t> bytes, std::shared_ptr<const void> owner) {
  return std::make_shared<Sound>(loadSound(bytes, std::move(owner)));
}

int Sound::get_length() const { return _pcm != nullptr ? static_cast<int>(std::floor(_pcm->lengthMs())) : 0; }

std::shared_ptr<SoundChannel> Sound::play(double startTime, int loops, const SoundTransform* transform) const {
  if (_pcm == nullptr) return nullptr;
  return AudioDevice::get().start(_pcm, std::max(0.0, startTime), loops,
                                  transform != nullptr ? *transform : SoundTransform());
}

}  // namespace scene::media
