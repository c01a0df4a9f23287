/*
 * Forwards position, transform and stop requests to the audio device while `_device` is set; once
 * it is null, the channel answers from what it holds, with a stored final position and silent
 * peaks. Peaks are worked out on request from the samples around the current position, or asked of
 * the device for a sound decoded as it plays. At the end the owner's handler runs first and the
 * listeners get the event after it.
 */
#include "scene/media/SoundChannel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "scene/media/AudioDevice.h"

namespace scene::media {
namespace {

constexpr size_t kPeakWindowFrames = 1024;

}  // namespace

SoundChannel::SoundChannel(std::shared_ptr<const PcmData> pcm, const SoundTransform& transform)
    : _pcm(std::move(pcm)), _transform(transform) {}

void SoundChannel::reuse(std::shared_ptr<const PcmData> pcm, const SoundTransform& transform) {
  // Listeners and handler belong to the previous play; left in place they would fire for the new
  // sound.
  removeAllEventListeners();
  _completionHandler = nullptr;
  _pcm = std::move(pcm);
  _transform = transform;
  _device = nullptr;
  _voice = -1;
  _finalPosition = 0.0;
  _completionPending = false;
}

double SoundChannel::get_position() const { return _device != nullptr ? _device->positionOf(*this) : _finalPosition; }

void SoundChannel::set_soundTransform(const SoundTransform& transform) {
  _transform = transform;
  if (_device != nullptr) _device->transformChanged(*this);
}

void SoundChannel::stop() {
  // Both are cleared before the device check, so a completion still pending is dropped even when
  // no device is attached any more.
  _completionPending = false;
  _completionHandler = nullptr;
  if (_device == nullptr) return;
  const auto keepAlive = shared_from_this();  // the voice may hold the last reference
  _device->stopChannel(*this);
}

double SoundChannel::get_leftPeak() const { return peak(true); }

double SoundChannel::get_rightPeak() const { return peak(false); }

double SoundChannel::peak(bool left) const {
  if (_device == nullptr || _pcm == nullptr || _pcm->frames() == 0) return 0.0;
  const double gain = left ? _transform.leftGain() : _transform.rightGain();
  // `samples` is empty for such a sound, so the level has to come from the device.
  if (_pcm->decodesAsItPlays()) return std::min(1.0, _device->streamPeak(*this, left) / 32768.0 * gain);
  const size_t frames = _pcm->frames();
  // 500 ms at 44100 Hz is frame 22050, so the window covers frames 21026 to 22049. The outer min
  // keeps it inside the samples.
  const auto now = std::min(frames, static_cast<size_t>(std::max(0.0, get_position()) * _pcm->sampleRate / 1000.0));
  // The frames played just before now; at the very start, the first ones.
  const size_t end = now > 0 ? now : std::min(frames, kPeakWindowFrames);
  const size_t begin = end > kPeakWindowFrames ? end - kPeakWindowFrames : 0;
  const size_t channels = static_cast<size_t>(_pcm->channels);
  // A mono sound feeds both sides from its one channel; they differ only by gain.
  const size_t channel = (left || channels == 1) ? 0 : 1;
  int loudest = 0;
  for (size_t frame = begin; frame < end; ++frame) {
    loudest = std::max(loudest, std::abs(static_cast<int>(_pcm->samples[frame * channels + channel])));
  }
  return std::min(1.0, loudest / 32768.0 * gain);
}

void SoundChannel::dispatchComplete() {
  const auto keepAlive = shared_from_this();  // a listener may drop its reference
  if (_completionHandler) {
    // Taken out first: the handler may start this channel's owner again.
    std::function<void()> handler = std::move(_completionHandler);
    // A moved-from function has no guaranteed state, so it is emptied explicitly. Doing this
    // before the call lets a handler set during the call survive.
    _completionHandler = nullptr;
    handler();
  }
  events::Event event(SOUND_COMPLETE);
  dispatchEvent(event);
}

}  // namespace scene::media
