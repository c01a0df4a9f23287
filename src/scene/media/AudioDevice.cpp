#include "scene/media/AudioDevice.h"

#include <AL/alext.h>
#include <AL/efx.h>

#if defined(__linux__)
#include <dlfcn.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "hostkit/app/Application.h"
#include "hostkit/system/MemoryLedger.h"

namespace scene::media {
namespace {

// The current device. Never destroyed by a static destructor: OpenAL may be gone
// by then; `shutdown` closes it.
AudioDevice* currentDevice = nullptr;

#if defined(__linux__)
// No-op for the ALSA library's error messages.
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}
#endif

// Without a sound device OpenAL Soft and the ALSA library it loads print
// their own errors (a dozen lines); the program prints one line of its own
// instead. A log level the user sets for OpenAL is kept.
void quietAudioLibraries() {
  static const bool done = [] {
#if defined(_WIN32)
    if (std::getenv("ALSOFT_LOGLEVEL") == nullptr) _putenv_s("ALSOFT_LOGLEVEL", "0");
#else
    setenv("ALSOFT_LOGLEVEL", "0", 0);
#endif
#if defined(__linux__)
    // The same library OpenAL opens later; kept open so its handler stays.
    if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL)) {
      using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
      using SetHandler = int (*)(Handler);
      if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(ignoreAlsaError);
    }
#endif
    return true;
  }();
  (void)done;
}

// OpenAL's threads (its mixer's, its events') run until the device closes: the device closes
// with the platform's end, also where no application closed it.
void closeWithThePlatform() {
  static const bool added = [] {
    hostkit::app::Application::atPlatformEnd(&AudioDevice::shutdown);
    return true;
  }();
  (void)added;
}

// What OpenAL holds for one streaming voice at most (stereo pieces).
constexpr std::int64_t kStreamBufferBytes =
    std::int64_t(AudioDevice::kStreamChunks) * std::int64_t(AudioDevice::kStreamChunkFrames) * 2 * 2;

double steadyClockMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// ---- the current device ----------------------------------------------------

AudioDevice& AudioDevice::get() {
  if (currentDevice == nullptr) return openOutput();
  return *currentDevice;
}

AudioDevice* AudioDevice::current() { return currentDevice; }

AudioDevice& AudioDevice::openOutput() {
  shutdown();
  quietAudioLibraries();
  closeWithThePlatform();
  currentDevice = new AudioDevice(Mode::Output, {});
  if (!currentDevice->openOpenAl(0)) {
    currentDevice->_mode = Mode::Silent;
    std::fprintf(stderr, "No sound device: playing silently\n");
  }
  return *currentDevice;
}

AudioDevice& AudioDevice::openLoopback(int sampleRate) {
  shutdown();
  quietAudioLibraries();
  closeWithThePlatform();
  currentDevice = new AudioDevice(Mode::Loopback, {});
  if (!currentDevice->openOpenAl(sampleRate)) currentDevice->_mode = Mode::Silent;
  return *currentDevice;
}

AudioDevice& AudioDevice::openSilent(Clock clock) {
  shutdown();
  currentDevice = new AudioDevice(Mode::Silent, std::move(clock));
  return *currentDevice;
}

void AudioDevice::shutdown() {
  delete currentDevice;
  currentDevice = nullptr;
}

// ---- life ------------------------------------------------------------------

AudioDevice::AudioDevice(Mode mode, Clock clock) : _mode(mode), _clock(std::move(clock)) {
  _voices.resize(kVoiceCount);
}

AudioDevice::~AudioDevice() {
  for (Voice& voice : _voices) {
    if (voice.channel) detach(voice, voicePosition(voice));
  }
  for (const auto& channel : _lostVoices) channel->_completionPending = false;
  _lostVoices.clear();
  closeOpenAl();
}

// No voice sends to an effect slot (the program uses no effects): OpenAL keeps each voice's state
// per send, for all of its 256 voices, whether a source plays or not.
bool AudioDevice::openOpenAl(int loopbackRate) {
  if (loopbackRate > 0) {
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) return false;
    auto openLoopbackDevice =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    if (openLoopbackDevice == nullptr) return false;
    _alDevice = openLoopbackDevice(nullptr);
    if (_alDevice == nullptr) return false;
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_SHORT_SOFT,
                                 ALC_FREQUENCY,
                                 loopbackRate,
                                 ALC_MAX_AUXILIARY_SENDS,
                                 0,
                                 0};
    _alContext = alcCreateContext(_alDevice, attributes);
  } else {
    _alDevice = alcOpenDevice(nullptr);
    if (_alDevice == nullptr) return false;
    const ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};
    _alContext = alcCreateContext(_alDevice, attributes);
  }
  if (_alContext == nullptr || alcMakeContextCurrent(_alContext) != ALC_TRUE) {
    closeOpenAl();
    return false;
  }
  ALCint rate = 0;
  alcGetIntegerv(_alDevice, ALC_FREQUENCY, 1, &rate);
  _sampleRate = rate;
  alDistanceModel(AL_NONE);
  _stereoAngles = alIsExtensionPresent("AL_EXT_STEREO_ANGLES") == AL_TRUE;
  for (Voice& voice : _voices) {
    alGetError();
    alGenSources(1, &voice.source);
    if (alGetError() != AL_NO_ERROR) {
      voice.source = 0;
      closeOpenAl();
      return false;
    }
    alSourcei(voice.source, AL_SOURCE_RELATIVE, AL_TRUE);
  }
  return true;
}

void AudioDevice::closeOpenAl() {
  if (_alContext != nullptr) {
    for (Voice& voice : _voices) {
      if (voice.source != 0) {
        alSourceStop(voice.source);
        alSourcei(voice.source, AL_BUFFER, 0);
        alDeleteSources(1, &voice.source);
        voice.source = 0;
      }
      if (voice.streamBuffers[0] != 0) {
        alDeleteBuffers(kStreamChunks, voice.streamBuffers.data());
        voice.streamBuffers = {};
        hostkit::system::MemoryLedger::remove(hostkit::system::MemoryLedger::SOUND_BUFFERS, kStreamBufferBytes);
      }
      voice.streams = false;
    }
    for (auto& [key, buffer] : _buffers) alDeleteBuffers(1, &buffer.buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(_alContext);
    _alContext = nullptr;
  }
  for (auto& [key, buffer] : _buffers)
    hostkit::system::MemoryLedger::remove(hostkit::system::MemoryLedger::SOUND_BUFFERS, buffer.bytes);
  _buffers.clear();
  if (_alDevice != nullptr) {
    alcCloseDevice(_alDevice);
    _alDevice = nullptr;
  }
}

double AudioDevice::now() const {
  if (_mode == Mode::Loopback && _sampleRate > 0) return static_cast<double>(_renderedFrames) * 1000.0 / _sampleRate;
  return _clock ? _clock() : steadyClockMs();
}

void AudioDevice::stopSource(ALuint source) {
  if (source == 0) return;
  ALint state = AL_STOPPED;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  if (state == AL_PLAYING || state == AL_PAUSED) alSourceStop(source);
}

// ---- voices ----------------------------------------------------------------

ALuint AudioDevice::bufferFor(const std::shared_ptr<const PcmData>& pcm) {
  auto found = _buffers.find(pcm.get());
  if (found != _buffers.end()) {
    if (found->second.pcm.lock() == pcm) return found->second.buffer;
    alDeleteBuffers(1, &found->second.buffer);  // an earlier sound at the same address
    hostkit::system::MemoryLedger::remove(hostkit::system::MemoryLedger::SOUND_BUFFERS, found->second.bytes);
    _buffers.erase(found);
  }
  alGetError();
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  if (alGetError() != AL_NO_ERROR) return 0;
  const ALenum format = pcm->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  alBufferData(buffer, format, pcm->samples.data(), static_cast<ALsizei>(pcm->samples.size() * sizeof(int16_t)),
               pcm->sampleRate);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &buffer);
    return 0;
  }
  const auto bytes = std::int64_t(pcm->samples.size() * sizeof(int16_t));
  hostkit::system::MemoryLedger::add(hostkit::system::MemoryLedger::SOUND_BUFFERS, bytes);
  _buffers[pcm.get()] = Buffer{pcm, buffer, bytes};
  return buffer;
}

std::shared_ptr<SoundChannel> AudioDevice::start(std::shared_ptr<const PcmData> pcm, double startMs, int loops,
                                                 const SoundTransform& transform) {
  Voice* voice = nullptr;
  for (Voice& candidate : _voices) {
    if (!candidate.channel) {
      voice = &candidate;
      break;
    }
  }
  if (voice == nullptr) {
    // Every voice is busy: the one started longest ago gives way. Its channel
    // has ended as far as its owner is concerned.
    voice = &*std::min_element(_voices.begin(), _voices.end(),
                               [](const Voice& a, const Voice& b) { return a.startOrder < b.startOrder; });
    std::shared_ptr<SoundChannel> lost = detach(*voice, voicePosition(*voice));
    lost->_completionPending = true;
    _lostVoices.push_back(std::move(lost));
  }

  std::shared_ptr<SoundChannel> channel = freeChannel(pcm, transform);
  channel->_device = this;
  channel->_voice = static_cast<int>(voice - _voices.data());
  voice->channel = channel;
  voice->pcm = std::move(pcm);
  voice->startOrder = _nextStartOrder++;
  voice->loopsLeft = std::max(0, loops);
  voice->loopStartMs = std::max(0.0, startMs);
  applyTransform(*voice, transform);
  startVoice(*voice, voice->loopStartMs);
  return channel;
}

std::shared_ptr<SoundChannel> AudioDevice::freeChannel(std::shared_ptr<const PcmData> pcm,
                                                       const SoundTransform& transform) {
  // Held by this list alone: no handle, no voice, no completion on its way.
  for (const auto& channel : _channels) {
    if (channel.use_count() == 1) {
      channel->reuse(std::move(pcm), transform);
      return channel;
    }
  }
  auto channel = std::make_shared<SoundChannel>(std::move(pcm), transform);
  if (_channels.size() < kKeptChannels) _channels.push_back(channel);
  return channel;
}

void AudioDevice::startVoice(Voice& voice, double positionMs) {
  const PcmData& pcm = *voice.pcm;
  const auto startFrame = static_cast<size_t>(std::floor(positionMs * pcm.sampleRate / 1000.0));
  voice.endsAtOnce = startFrame >= pcm.frames();
  voice.positionStartMs = static_cast<double>(startFrame) * 1000.0 / pcm.sampleRate;
  voice.clockStartMs = now();
  voice.lastPositionMs = voice.positionStartMs;
  voice.streams = false;
  voice.onSource = false;
  if (voice.endsAtOnce || voice.source == 0) return;

  if (pcm.decodesAsItPlays() || pcm.samples.size() * sizeof(int16_t) >= kStreamBytes) {
    if (voice.streamBuffers[0] == 0) {
      alGetError();
      alGenBuffers(kStreamChunks, voice.streamBuffers.data());
      if (alGetError() != AL_NO_ERROR) {
        voice.streamBuffers = {};
        return;  // no buffers: this voice follows the clock
      }
      hostkit::system::MemoryLedger::add(hostkit::system::MemoryLedger::SOUND_BUFFERS, kStreamBufferBytes);
    }
    stopSource(voice.source);
    alSourcei(voice.source, AL_BUFFER, 0);
    voice.firstPiece = voice.queuedPieces = 0;
    voice.queuedFrames = 0;
    voice.queueFrameStart = 0.0;
    voice.freeBuffers = voice.streamBuffers;
    voice.freeBufferCount = kStreamChunks;
    if (!seekStream(voice, startFrame)) return;  // the data refuse: this voice follows the clock
    voice.streams = true;
    for (int i = 0; i < kStartChunks; ++i)
      if (!queueChunk(voice)) break;
    alSourcePlay(voice.source);
    voice.clockStartMs = now();  // after the decoding above
    return;
  }

  const ALuint buffer = bufferFor(voice.pcm);
  if (buffer == 0) return;  // OpenAL refused the data: this voice follows the clock
  stopSource(voice.source);
  alSourcei(voice.source, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcei(voice.source, AL_SAMPLE_OFFSET, static_cast<ALint>(startFrame));
  alSourcePlay(voice.source);
  voice.clockStartMs = now();
  voice.onSource = true;
}

bool AudioDevice::seekStream(Voice& voice, size_t frame) {
  voice.nextFrame = frame;
  voice.streamEnded = false;
  if (!voice.pcm->decodesAsItPlays()) return true;
  try {
    if (voice.reader == nullptr || voice.reader->pcm() != voice.pcm)
      voice.reader = std::make_unique<VorbisReader>(voice.pcm);
  } catch (const SoundDecodeError&) {
    voice.reader.reset();
    return false;
  }
  if (voice.decoded.size() < kStreamChunkFrames * 2) voice.decoded.resize(kStreamChunkFrames * 2);
  return voice.reader->seek(frame);
}

std::span<const int16_t> AudioDevice::readStream(Voice& voice) {
  const PcmData& pcm = *voice.pcm;
  const auto channels = static_cast<size_t>(pcm.channels);
  if (pcm.decodesAsItPlays()) {
    const size_t got = voice.reader->read(voice.decoded.data(), kStreamChunkFrames);
    return {voice.decoded.data(), got * channels};
  }
  const size_t frames = pcm.frames();
  if (voice.nextFrame >= frames) return {};
  const size_t count = std::min(kStreamChunkFrames, frames - voice.nextFrame);
  return {pcm.samples.data() + voice.nextFrame * channels, count * channels};
}

bool AudioDevice::queueChunk(Voice& voice) {
  if (voice.streamEnded || voice.freeBufferCount == 0) return false;
  const PcmData& pcm = *voice.pcm;
  std::span<const int16_t> samples = readStream(voice);
  if (samples.empty() && voice.loopsLeft > 0) {
    // The repeat is queued straight after the end: no gap between them.
    --voice.loopsLeft;
    const auto loopStart = static_cast<size_t>(std::floor(voice.loopStartMs * pcm.sampleRate / 1000.0));
    if (seekStream(voice, loopStart)) samples = readStream(voice);
  }
  if (samples.empty()) {
    voice.streamEnded = true;
    return false;
  }
  const auto channels = static_cast<size_t>(pcm.channels);
  const size_t count = samples.size() / channels;
  Piece& piece = voice.pieces[static_cast<size_t>((voice.firstPiece + voice.queuedPieces) % kStreamChunks)];
  piece.startFrame = voice.nextFrame;
  piece.frames = count;
  piece.queuedAt = voice.queuedFrames;
  if (pcm.decodesAsItPlays()) {
    for (size_t block = 0; block * kPeakBlockFrames < count; ++block) {
      std::array<uint16_t, 2> loudest{};
      const size_t end = std::min(count, (block + 1) * kPeakBlockFrames);
      for (size_t frame = block * kPeakBlockFrames; frame < end; ++frame) {
        for (size_t c = 0; c < channels; ++c) {
          const auto level = static_cast<uint16_t>(std::abs(static_cast<int>(samples[frame * channels + c])));
          loudest[c] = std::max(loudest[c], level);
        }
      }
      piece.peaks[block] = loudest;
    }
  }
  const ALenum format = pcm.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  const ALuint buffer = voice.freeBuffers[static_cast<size_t>(--voice.freeBufferCount)];
  alBufferData(buffer, format, samples.data(), static_cast<ALsizei>(samples.size() * sizeof(int16_t)), pcm.sampleRate);
  alSourceQueueBuffers(voice.source, 1, &buffer);
  ++voice.queuedPieces;
  voice.queuedFrames += count;
  voice.nextFrame += count;
  return true;
}

void AudioDevice::refill(Voice& voice) {
  ALint processed = 0;
  alGetSourcei(voice.source, AL_BUFFERS_PROCESSED, &processed);
  bool queued = false;
  for (ALint i = 0; i < processed; ++i) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(voice.source, 1, &buffer);
    if (voice.queuedPieces > 0) {
      voice.firstPiece = (voice.firstPiece + 1) % kStreamChunks;
      --voice.queuedPieces;
    }
    if (buffer != 0 && voice.freeBufferCount < kStreamChunks)
      voice.freeBuffers[static_cast<size_t>(voice.freeBufferCount++)] = buffer;
    queued = queueChunk(voice) || queued;
  }
  // The queue grows by a piece an update until every buffer holds one.
  queued = queueChunk(voice) || queued;
  ALint state = AL_STOPPED;
  alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
  // Ran dry (a long frame): on from where the queue ended, and the clock with it.
  if (queued && state == AL_STOPPED) {
    alSourcePlay(voice.source);
    voice.clockStartMs = now();
    voice.queueFrameStart = static_cast<double>(voice.pieces[static_cast<size_t>(voice.firstPiece)].queuedAt);
  }
}

bool AudioDevice::playingPiece(const Voice& voice, const Piece** piece, size_t* frame, double* queueFrame) const {
  ALint state = AL_STOPPED;
  alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
  if (state == AL_STOPPED) return false;
  // The pieces before the one playing are those OpenAL has done with.
  ALint processed = 0;
  alGetSourcei(voice.source, AL_BUFFERS_PROCESSED, &processed);
  if (processed < 0 || processed >= voice.queuedPieces) return false;
  const Piece& playing = voice.pieces[static_cast<size_t>((voice.firstPiece + processed) % kStreamChunks)];
  const double at = voice.queueFrameStart + (now() - voice.clockStartMs) * voice.pcm->sampleRate / 1000.0;
  if (queueFrame != nullptr) *queueFrame = at;
  const double inPiece = std::clamp(at - static_cast<double>(playing.queuedAt), 0.0,
                                    static_cast<double>(std::max<size_t>(playing.frames, 1) - 1));
  *piece = &playing;
  *frame = static_cast<size_t>(inPiece);
  return true;
}

void AudioDevice::keepToPiece(Voice& voice) {
  const Piece* piece = nullptr;
  size_t frame = 0;
  double at = 0.0;
  if (!playingPiece(voice, &piece, &frame, &at)) return;
  const auto start = static_cast<double>(piece->queuedAt);
  const double end = start + static_cast<double>(piece->frames);
  if (at >= start && at <= end) return;
  voice.clockStartMs = now();
  voice.queueFrameStart = at < start ? start : end;
}

bool AudioDevice::voiceEnded(const Voice& voice) const {
  if (voice.endsAtOnce) return true;
  if (voice.streams) {
    ALint state = AL_STOPPED;
    alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
    return state == AL_STOPPED && voice.streamEnded;
  }
  if (voice.onSource) {
    ALint state = AL_STOPPED;
    alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
    return state == AL_STOPPED;
  }
  return voicePosition(voice) >= voice.pcm->lengthMs();
}

double AudioDevice::voicePosition(const Voice& voice) const {
  const PcmData& pcm = *voice.pcm;
  if (voice.endsAtOnce) return pcm.lengthMs();
  if (voice.streams) {
    // A stopped stream has played all it had queued.
    const Piece* piece = nullptr;
    size_t offset = 0;
    const size_t frame = playingPiece(voice, &piece, &offset) ? piece->startFrame + offset : voice.nextFrame;
    return static_cast<double>(std::min(frame, pcm.frames())) * 1000.0 / pcm.sampleRate;
  }
  if (voice.onSource) {
    ALint state = AL_STOPPED;
    alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
    if (state == AL_STOPPED) return pcm.lengthMs();
  }
  return std::min(pcm.lengthMs(), voice.positionStartMs + (now() - voice.clockStartMs));
}

void AudioDevice::applyTransform(const Voice& voice, const SoundTransform& transform) {
  if (voice.source == 0) return;
  alSourcef(voice.source, AL_GAIN, static_cast<ALfloat>(std::max(0.0, transform.volume)));
  const double pan = std::clamp(transform.pan, -1.0, 1.0);
  constexpr double kQuarter = std::numbers::pi / 2;
  if (voice.pcm->channels == 1) {
    const double angle = pan * kQuarter;
    alSource3f(voice.source, AL_POSITION, static_cast<ALfloat>(std::sin(angle)), 0.0f,
               static_cast<ALfloat>(-std::cos(angle)));
  } else if (_stereoAngles) {
    // Both speakers of a stereo sound turn towards the panned side.
    constexpr double kSpread = std::numbers::pi / 6;
    const double side = pan >= 0 ? -kQuarter : kQuarter;
    const double amount = std::abs(pan);
    const ALfloat angles[2] = {static_cast<ALfloat>(kSpread + (side - kSpread) * amount),
                               static_cast<ALfloat>(-kSpread + (side + kSpread) * amount)};
    alSourcefv(voice.source, AL_STEREO_ANGLES, angles);
  }
}

std::shared_ptr<SoundChannel> AudioDevice::detach(Voice& voice, double positionMs) {
  std::shared_ptr<SoundChannel> channel = std::move(voice.channel);
  voice.channel.reset();
  if (voice.source != 0) {
    stopSource(voice.source);
    alSourcei(voice.source, AL_BUFFER, 0);
  }
  voice.reader.reset();  // before the sound it holds
  voice.pcm.reset();
  voice.streams = false;
  voice.onSource = false;
  voice.endsAtOnce = false;
  channel->_device = nullptr;
  channel->_voice = -1;
  channel->_finalPosition = positionMs;
  channel->_pcm.reset();  // a channel kept for reuse must not keep its sound (and OpenAL's copy) alive
  return channel;
}

int AudioDevice::busyVoices() const {
  return static_cast<int>(
      std::count_if(_voices.begin(), _voices.end(), [](const Voice& voice) { return voice.channel != nullptr; }));
}

// ---- the frame's work ------------------------------------------------------

void AudioDevice::goSilent() {
  // The output is gone (unplugged, say): every voice goes on from where it was
  // last seen, following the clock.
  const double clock = now();
  for (Voice& voice : _voices) {
    if (voice.source != 0) {
      stopSource(voice.source);
      alSourcei(voice.source, AL_BUFFER, 0);
    }
    if (voice.channel && !voice.endsAtOnce) {
      voice.positionStartMs = voice.lastPositionMs;
      voice.clockStartMs = clock;
    }
    voice.streams = false;
    voice.onSource = false;
    voice.reader.reset();
  }
  closeOpenAl();
  _mode = Mode::Silent;
}

void AudioDevice::update() {
  if (_mode == Mode::Output && _alDevice != nullptr &&
      alcIsExtensionPresent(_alDevice, "ALC_EXT_disconnect") == ALC_TRUE) {
    ALCint connected = ALC_TRUE;
    alcGetIntegerv(_alDevice, ALC_CONNECTED, 1, &connected);
    if (connected == ALC_FALSE) goSilent();
  }

  // Two lists whose storage passes between updates: this update's, and the
  // one where channels lost from now on wait for the next.
  std::vector<std::shared_ptr<SoundChannel>> completed = std::move(_lostVoices);
  _lostVoices = std::move(_completing);
  _lostVoices.clear();
  for (Voice& voice : _voices) {
    if (!voice.channel) continue;
    if (voice.streams) {
      refill(voice);
      keepToPiece(voice);
    }
    if (!voiceEnded(voice)) {
      voice.lastPositionMs = voicePosition(voice);
      continue;
    }
    if (voice.loopsLeft > 0) {
      --voice.loopsLeft;
      startVoice(voice, voice.loopStartMs);
      continue;
    }
    std::shared_ptr<SoundChannel> channel = detach(voice, voice.pcm->lengthMs());
    channel->_completionPending = true;
    completed.push_back(std::move(channel));
  }

  // Buffers of sounds that no longer exist.
  for (auto it = _buffers.begin(); it != _buffers.end();) {
    if (it->second.pcm.expired()) {
      alDeleteBuffers(1, &it->second.buffer);
      hostkit::system::MemoryLedger::remove(hostkit::system::MemoryLedger::SOUND_BUFFERS, it->second.bytes);
      it = _buffers.erase(it);
    } else {
      ++it;
    }
  }

  // Listeners run last: they may start, stop or replace channels freely (a
  // channel they lose goes to _lostVoices, not to this list).
  for (const auto& channel : completed) {
    if (!channel->_completionPending) continue;  // stopped by an earlier listener
    channel->_completionPending = false;
    channel->dispatchComplete();
  }
  completed.clear();  // the channels may be handed out again
  _completing = std::move(completed);
}

std::vector<int16_t> AudioDevice::renderLoopback(int frames) {
  if (_mode != Mode::Loopback || _alDevice == nullptr || frames <= 0) return {};
  auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(_alDevice, "alcRenderSamplesSOFT"));
  std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
  if (render != nullptr) render(_alDevice, out.data(), frames);
  _renderedFrames += static_cast<uint64_t>(frames);
  return out;
}

// ---- for SoundChannel ------------------------------------------------------

double AudioDevice::positionOf(const SoundChannel& channel) const {
  return voicePosition(_voices[static_cast<size_t>(channel._voice)]);
}

int AudioDevice::streamPeak(const SoundChannel& channel, bool left) const {
  const Voice& voice = _voices[static_cast<size_t>(channel._voice)];
  const Piece* piece = nullptr;
  size_t frame = 0;
  if (!voice.streams || !playingPiece(voice, &piece, &frame)) return 0;
  const size_t side = (left || voice.pcm->channels == 1) ? 0 : 1;
  // The block playing and the one before it: the last kPeakBlockFrames frames and some more.
  const size_t block = frame / kPeakBlockFrames;
  int loudest = piece->peaks[block][side];
  if (block > 0) loudest = std::max(loudest, static_cast<int>(piece->peaks[block - 1][side]));
  return loudest;
}

void AudioDevice::stopChannel(SoundChannel& channel) {
  Voice& voice = _voices[static_cast<size_t>(channel._voice)];
  detach(voice, voicePosition(voice));
}

void AudioDevice::transformChanged(const SoundChannel& channel) {
  applyTransform(_voices[static_cast<size_t>(channel._voice)], channel._transform);
}

}  // namespace scene::media
