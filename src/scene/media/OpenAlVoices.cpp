/*
 * Plays sounds on a fixed set of OpenAL sources, turning commands into source calls and source
 * states back into plain data. `run` starts, stops or transforms a voice; a short sound gets a
 * buffer from `bufferFor`, a long one goes through `seekStream` and `queueChunk`, and `service`
 * keeps its queue filled through `refill`. `publish` also changes voices: it corrects their clocks
 * and releases those that have ended. `open` has to succeed before a start can be heard; without a
 * context a started voice only follows the clock.
 */
#include "scene/media/OpenAlVoices.h"

#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "hostkit/system/MemoryLedger.h"

namespace scene::media {
namespace {

using hostkit::system::MemoryLedger;
using Kind = OpenAlVoices::VoiceState::Kind;

// What OpenAL holds for one streaming voice at most (stereo pieces).
constexpr std::int64_t kStreamBufferBytes =
    std::int64_t(OpenAlVoices::kStreamChunks) * std::int64_t(OpenAlVoices::kStreamChunkFrames) * 2 * 2;

}  // namespace

OpenAlVoices::OpenAlVoices(bool loopback, Clock clock) : _loopback(loopback), _clock(std::move(clock)) {
  _voices.resize(kVoiceCount);
}

OpenAlVoices::~OpenAlVoices() { close(); }

// No voice sends to an effect slot (the program uses no effects): OpenAL keeps each voice's state
// per send, for all of its 256 voices, whether a source plays or not.
bool OpenAlVoices::open(int loopbackRate) {
  if (_loopback) {
    // Asked of the null device, since the entry point is needed before there is a device to ask.
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) return false;
    auto openLoopbackDevice =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    if (openLoopbackDevice == nullptr) return false;
    _alDevice = openLoopbackDevice(nullptr);
    if (_alDevice == nullptr) return false;
    // `render` writes in the format set here, 16-bit stereo: 512 frames fill 1024 values of its
    // `out`.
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
    close();
    return false;
  }
  // Read back because the device may run at another rate than the one asked for, and the system's
  // output was asked for none.
  ALCint rate = 0;
  alcGetIntegerv(_alDevice, ALC_FREQUENCY, 1, &rate);
  _sampleRate = rate;
  // Positions only give a direction here: without a distance model they never change a source's
  // gain.
  alDistanceModel(AL_NONE);
  _stereoAngles = alIsExtensionPresent("AL_EXT_STEREO_ANGLES") == AL_TRUE;
  _canTellConnected = !_loopback && alcIsExtensionPresent(_alDevice, "ALC_EXT_disconnect") == ALC_TRUE;
  for (Voice& voice : _voices) {
    // Clears an error left by an earlier call, so that the check below tells of this source alone.
    alGetError();
    alGenSources(1, &voice.source);
    if (alGetError() != AL_NO_ERROR) {
      voice.source = 0;
      close();
      return false;
    }
    // Positions then count from the listener, as `applyTransform` expects.
    alSourcei(voice.source, AL_SOURCE_RELATIVE, AL_TRUE);
  }
  return true;
}

// The order matters: sources go before buffers, since OpenAL refuses to delete a buffer still
// attached to one; then the context, and the device last. Handles are cleared on the way, so a
// second call, from the destructor say, frees nothing twice.
void OpenAlVoices::close() {
  for (Voice& voice : _voices) {
    voice.reader.reset();  // before the sound it holds
    voice.pcm.reset();
    voice.kind = Kind::Idle;
  }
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
        MemoryLedger::remove(MemoryLedger::SOUND_BUFFERS, kStreamBufferBytes);
      }
    }
    for (auto& [key, buffer] : _buffers) alDeleteBuffers(1, &buffer.buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(_alContext);
    _alContext = nullptr;
  }
  for (auto& [key, buffer] : _buffers) MemoryLedger::remove(MemoryLedger::SOUND_BUFFERS, buffer.bytes);
  _buffers.clear();
  if (_alDevice != nullptr) {
    alcCloseDevice(_alDevice);
    _alDevice = nullptr;
  }
}

void OpenAlVoices::stopSource(ALuint source) {
  if (source == 0) return;
  ALint state = AL_STOPPED;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  if (state == AL_PLAYING || state == AL_PAUSED) alSourceStop(source);
}

// The source is stopped first, as OpenAL refuses to change the buffer of one that plays. Setting
// buffer 0 also empties a whole queue, which frees the stream buffers for the next start. `kind`
// and `finished` are left to the caller.
void OpenAlVoices::release(Voice& voice) {
  if (voice.source != 0 && _alContext != nullptr) {
    stopSource(voice.source);
    alSourcei(voice.source, AL_BUFFER, 0);
  }
  voice.reader.reset();  // before the sound it holds
  voice.pcm.reset();
}

// ---- commands ----------------------------------------------------------------

void OpenAlVoices::run(Command& command) {
  if (command.voice < 0 || command.voice >= kVoiceCount) return;
  Voice& voice = _voices[static_cast<size_t>(command.voice)];
  switch (command.kind) {
    case Command::Kind::Start:
      // Later commands must carry this number. If a voice is started as generation 7 and again as
      // 8, a late stop for 7 leaves the new sound alone.
      voice.generation = command.generation;
      start(voice, command);
      break;
    case Command::Kind::Stop:
      if (voice.generation != command.generation) return;
      release(voice);
      voice.kind = Kind::Idle;
      break;
    case Command::Kind::Transform:
      // A voice that played to its end keeps its generation but has no sound, and `applyTransform`
      // reads the channel count from it.
      if (voice.generation != command.generation || voice.pcm == nullptr) return;
      applyTransform(voice, command.volume, command.pan);
      break;
  }
  command.pcm.reset();
}

// `FollowsClock` is set first and replaced only once OpenAL has taken the sound, so every early
// return leaves a voice that counts as started but is silent.
void OpenAlVoices::start(Voice& voice, const Command& command) {
  release(voice);
  voice.pcm = command.pcm;
  voice.kind = Kind::FollowsClock;
  voice.finished = false;
  voice.loopsLeft = std::max(0, command.loops);
  voice.loopStartMs = command.loopStartMs;
  if (voice.source == 0 || _alContext == nullptr || voice.pcm == nullptr) return;
  const PcmData& pcm = *voice.pcm;
  applyTransform(voice, command.volume, command.pan);

  if (pcm.decodesAsItPlays() || pcm.samples.size() * sizeof(int16_t) >= kStreamBytes) {
    // The buffers are made once and kept until `close`; after a failure the first entry is 0
    // again, so the next stream tries anew.
    if (voice.streamBuffers[0] == 0) {
      alGetError();
      alGenBuffers(kStreamChunks, voice.streamBuffers.data());
      if (alGetError() != AL_NO_ERROR) {
        voice.streamBuffers = {};
        return;  // no buffers: this voice follows the clock
      }
      MemoryLedger::add(MemoryLedger::SOUND_BUFFERS, kStreamBufferBytes);
    }
    // `release` has emptied the source's queue, so the ring restarts with all the buffers free.
    voice.firstPiece = voice.queuedPieces = 0;
    voice.queuedFrames = 0;
    voice.queueFrameStart = 0.0;
    voice.freeBuffers = voice.streamBuffers;
    voice.freeBufferCount = kStreamChunks;
    if (!seekStream(voice, command.startFrame)) return;  // the data refuse: this voice follows the clock
    voice.kind = Kind::Streams;
    // Three full pieces are 24576 frames, some 557 ms at 44.1 kHz: the time the first `service`
    // has before the queue runs dry.
    for (int i = 0; i < kStartChunks; ++i)
      if (!queueChunk(voice)) break;
    alSourcePlay(voice.source);
    voice.clockStartMs = _clock();  // after the decoding above
    return;
  }

  const ALuint buffer = bufferFor(voice.pcm);
  if (buffer == 0) return;  // OpenAL refused the data: this voice follows the clock
  alSourcei(voice.source, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcei(voice.source, AL_SAMPLE_OFFSET, static_cast<ALint>(command.startFrame));
  alSourcePlay(voice.source);
  voice.kind = Kind::OnSource;
}

// OpenAL places only mono sounds in space. A stereo sound turns its speaker angles instead, and
// stays unpanned where that extension is absent.
void OpenAlVoices::applyTransform(const Voice& voice, double volume, double pan) {
  if (voice.source == 0 || _alContext == nullptr) return;
  alSourcef(voice.source, AL_GAIN, static_cast<ALfloat>(std::max(0.0, volume)));
  pan = std::clamp(pan, -1.0, 1.0);
  constexpr double kQuarter = std::numbers::pi / 2;
  if (voice.pcm->channels == 1) {
    // The source moves on a quarter circle to either side at distance 1: pan 0 gives (0, 0, -1),
    // straight ahead, and pan 1 gives (1, 0, 0), fully right.
    const double angle = pan * kQuarter;
    alSource3f(voice.source, AL_POSITION, static_cast<ALfloat>(std::sin(angle)), 0.0f,
               static_cast<ALfloat>(-std::cos(angle)));
  } else if (_stereoAngles) {
    // Both speakers of a stereo sound turn towards the panned side.
    constexpr double kSpread = std::numbers::pi / 6;
    // Angles count anticlockwise, so right is negative. Pan 0 leaves the speakers at 30 and -30
    // degrees, pan 0.5 gives -30 and -60, and pan 1 puts both at -90.
    const double side = pan >= 0 ? -kQuarter : kQuarter;
    const double amount = std::abs(pan);
    const ALfloat angles[2] = {static_cast<ALfloat>(kSpread + (side - kSpread) * amount),
                               static_cast<ALfloat>(-kSpread + (side + kSpread) * amount)};
    alSourcefv(voice.source, AL_STEREO_ANGLES, angles);
  }
}

ALuint OpenAlVoices::bufferFor(const std::shared_ptr<const PcmData>& pcm) {
  auto found = _buffers.find(pcm.get());
  if (found != _buffers.end()) {
    // An expired entry locks to null, which never equals the live `pcm`, so a reused address can't
    // play the old sound.
    if (found->second.pcm.lock() == pcm) return found->second.buffer;
    alDeleteBuffers(1, &found->second.buffer);  // an earlier sound at the same address
    MemoryLedger::remove(MemoryLedger::SOUND_BUFFERS, found->second.bytes);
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
  // Kept in the entry because the sound itself is gone by the time `service` takes the bytes off
  // the ledger.
  const auto bytes = std::int64_t(pcm->samples.size() * sizeof(int16_t));
  MemoryLedger::add(MemoryLedger::SOUND_BUFFERS, bytes);
  _buffers[pcm.get()] = Buffer{pcm, buffer, bytes};
  return buffer;
}

// ---- streaming -----------------------------------------------------------------

bool OpenAlVoices::seekStream(Voice& voice, size_t frame) {
  // Samples in memory are indexed from `nextFrame`; a decoder has a position of its own, which is
  // moved to match.
  voice.nextFrame = frame;
  voice.streamEnded = false;
  if (!voice.pcm->decodesAsItPlays()) return true;
  try {
    // A repeat finds the decoder of the same sound and only seeks; after `release` a new one is
    // made.
    if (voice.reader == nullptr || voice.reader->pcm() != voice.pcm)
      voice.reader = std::make_unique<VorbisReader>(voice.pcm);
  } catch (const SoundDecodeError&) {
    voice.reader.reset();
    return false;
  }
  if (voice.decoded.size() < kStreamChunkFrames * 2) voice.decoded.resize(kStreamChunkFrames * 2);
  return voice.reader->seek(frame);
}

// The span points into the sound or into `decoded`, which the next read overwrites. `nextFrame` is
// left for `queueChunk` to advance.
std::span<const int16_t> OpenAlVoices::readStream(Voice& voice) {
  const PcmData& pcm = *voice.pcm;
  const auto channels = static_cast<size_t>(pcm.channels);
  if (pcm.decodesAsItPlays()) {
    const size_t got = voice.reader->read(voice.decoded.data(), kStreamChunkFrames);
    return {voice.decoded.data(), got * channels};
  }
  const size_t frames = pcm.frames();
  if (voice.nextFrame >= frames) return {};
  // The last piece may be short: 20000 frames give pieces of 8192, 8192 and 3616.
  const size_t count = std::min(kStreamChunkFrames, frames - voice.nextFrame);
  return {pcm.samples.data() + voice.nextFrame * channels, count * channels};
}

bool OpenAlVoices::queueChunk(Voice& voice) {
  // Checked before reading, since a read moves the decoder on and its samples would be lost
  // without a buffer to take them.
  if (voice.streamEnded || voice.freeBufferCount == 0) return false;
  const PcmData& pcm = *voice.pcm;
  std::span<const int16_t> samples = readStream(voice);
  if (samples.empty() && voice.loopsLeft > 0) {
    // The repeat is queued straight after the end: no gap between them.
    --voice.loopsLeft;
    // A loop start of 250.5 ms at 44100 Hz is frame 11047.05, cut to 11047. If nothing can be read
    // from there, the stream ends even with repeats left.
    const auto loopStart = static_cast<size_t>(std::floor(voice.loopStartMs * pcm.sampleRate / 1000.0));
    if (seekStream(voice, loopStart)) samples = readStream(voice);
  }
  if (samples.empty()) {
    voice.streamEnded = true;
    return false;
  }
  const auto channels = static_cast<size_t>(pcm.channels);
  const size_t count = samples.size() / channels;
  // Queued pieces and free buffers add up to kStreamChunks, so a free buffer means a free slot.
  // With `firstPiece` 18 and 4 queued, the slot is 22 % 20 = 2.
  Piece& piece = voice.pieces[static_cast<size_t>((voice.firstPiece + voice.queuedPieces) % kStreamChunks)];
  piece.startFrame = voice.nextFrame;
  piece.frames = count;
  // Unlike `startFrame`, this doesn't go back at a repeat: after 100000 frames from the start of a
  // sound, a repeat from 0 has `startFrame` 0 and `queuedAt` 100000.
  piece.queuedAt = voice.queuedFrames;
  // Peaks are taken now because the decoded samples are overwritten by the next piece.
  if (pcm.decodesAsItPlays()) {
    // A piece of 3616 frames fills four blocks, the last of 544 frames. Later blocks keep old
    // values, so `frames` tells which ones count.
    for (size_t block = 0; block * kPeakBlockFrames < count; ++block) {
      std::array<uint16_t, 2> loudest{};
      const size_t end = std::min(count, (block + 1) * kPeakBlockFrames);
      for (size_t frame = block * kPeakBlockFrames; frame < end; ++frame) {
        for (size_t c = 0; c < channels; ++c) {
          // Widened to int first: the level of -32768 is 32768, which int16_t can't hold but
          // uint16_t can.
          const auto level = static_cast<uint16_t>(std::abs(static_cast<int>(samples[frame * channels + c])));
          loudest[c] = std::max(loudest[c], level);
        }
      }
      piece.peaks[block] = loudest;
    }
  }
  const ALenum format = pcm.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  const ALuint buffer = voice.freeBuffers[static_cast<size_t>(--voice.freeBufferCount)];
  // OpenAL copies the samples here, so `decoded` is free for the next piece.
  alBufferData(buffer, format, samples.data(), static_cast<ALsizei>(samples.size() * sizeof(int16_t)), pcm.sampleRate);
  alSourceQueueBuffers(voice.source, 1, &buffer);
  ++voice.queuedPieces;
  voice.queuedFrames += count;
  voice.nextFrame += count;
  return true;
}

void OpenAlVoices::refill(Voice& voice) {
  ALint processed = 0;
  alGetSourcei(voice.source, AL_BUFFERS_PROCESSED, &processed);
  bool queued = false;
  // OpenAL gives buffers back in the order they were queued, so each one belongs to the ring's
  // oldest piece.
  for (ALint i = 0; i < processed; ++i) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(voice.source, 1, &buffer);
    if (voice.queuedPieces > 0) {
      voice.firstPiece = (voice.firstPiece + 1) % kStreamChunks;
      --voice.queuedPieces;
    }
    if (buffer != 0 && voice.freeBufferCount < kStreamChunks)
      voice.freeBuffers[static_cast<size_t>(voice.freeBufferCount++)] = buffer;
    // The call stands left of `||` so that it runs even when `queued` is already true.
    queued = queueChunk(voice) || queued;
  }
  // The queue grows by a piece a service until every buffer holds one.
  queued = queueChunk(voice) || queued;
  ALint state = AL_STOPPED;
  alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
  // Ran dry (a long stall): on from where the queue ended, and the clock with it.
  if (queued && state == AL_STOPPED) {
    // A source that used up its queue doesn't resume by itself when buffers are added.
    alSourcePlay(voice.source);
    voice.clockStartMs = _clock();
    // The played pieces are off the ring, so its first piece is where sound resumes, and the
    // silent time isn't counted as played.
    voice.queueFrameStart = static_cast<double>(voice.pieces[static_cast<size_t>(voice.firstPiece)].queuedAt);
  }
}

void OpenAlVoices::keepToPiece(Voice& voice, const VoiceState& state) {
  if (!state.hasPiece) return;
  // Elapsed time as frames: 500 ms at 44.1 kHz after a start from 0 gives 22050. If OpenAL still
  // plays the piece from 8192 to 16384, the count goes back to 16384 and runs on from now.
  const double at = voice.queueFrameStart + (_clock() - voice.clockStartMs) * voice.pcm->sampleRate / 1000.0;
  const auto start = static_cast<double>(state.piece.queuedAt);
  const double end = start + static_cast<double>(state.piece.frames);
  if (at >= start && at <= end) return;
  voice.clockStartMs = _clock();
  voice.queueFrameStart = at < start ? start : end;
}

// ---- the regular work --------------------------------------------------------------

void OpenAlVoices::goSilent() {
  for (Voice& voice : _voices) {
    release(voice);
    voice.kind = Kind::Idle;
  }
  close();
  // Never cleared again. With the context gone, `service` returns at once and later starts only
  // follow the clock.
  _lost = true;
}

void OpenAlVoices::service() {
  if (_alContext == nullptr) return;
  if (_canTellConnected) {
    ALCint connected = ALC_TRUE;
    alcGetIntegerv(_alDevice, ALC_CONNECTED, 1, &connected);
    if (connected == ALC_FALSE) {
      goSilent();
      return;
    }
  }
  for (Voice& voice : _voices)
    if (voice.kind == Kind::Streams && !voice.finished) refill(voice);

  // Buffers of sounds that no longer exist.
  for (auto it = _buffers.begin(); it != _buffers.end();) {
    // A voice holds its sound for as long as its source uses the buffer, and `release` detaches
    // the buffer first, so an expired entry is attached to no source.
    if (it->second.pcm.expired()) {
      alDeleteBuffers(1, &it->second.buffer);
      MemoryLedger::remove(MemoryLedger::SOUND_BUFFERS, it->second.bytes);
      it = _buffers.erase(it);
    } else {
      ++it;
    }
  }
}

void OpenAlVoices::publish(State& out) {
  out.lost = _lost;
  for (size_t i = 0; i < _voices.size(); ++i) {
    Voice& voice = _voices[i];
    VoiceState& state = out.voices[i];
    // Emptied first, so that no piece or clock of an earlier publication lingers in voices skipped
    // below.
    state = VoiceState{};
    state.generation = voice.generation;
    state.kind = voice.kind;
    state.streamEnded = voice.streamEnded;
    state.nextFrame = voice.nextFrame;
    state.finished = voice.finished;
    state.stopped = voice.finished;
    if (voice.finished || _alContext == nullptr || (voice.kind != Kind::OnSource && voice.kind != Kind::Streams))
      continue;
    // OpenAL reads a source's state and its processed buffers without waiting on its mixer.
    ALint sourceState = AL_STOPPED;
    alGetSourcei(voice.source, AL_SOURCE_STATE, &sourceState);
    // Stopped is not yet finished: a stream may only have run dry, and `refill` plays it again
    // unless `streamEnded` is set.
    state.stopped = sourceState == AL_STOPPED;
    if (voice.kind == Kind::Streams && !state.stopped) {
      // The pieces before the one playing are those OpenAL has done with.
      ALint processed = 0;
      alGetSourcei(voice.source, AL_BUFFERS_PROCESSED, &processed);
      // With `firstPiece` 19 and 2 processed, the piece playing is in slot 21 % 20 = 1. When all
      // are processed, none is playing.
      if (processed >= 0 && processed < voice.queuedPieces) {
        state.hasPiece = true;
        state.piece = voice.pieces[static_cast<size_t>((voice.firstPiece + processed) % kStreamChunks)];
        // May move the voice's clock, so it comes before the clock fields are copied out.
        keepToPiece(voice, state);
      }
    }
    state.clockStartMs = voice.clockStartMs;
    state.queueFrameStart = voice.queueFrameStart;
    // Played to its end: OpenAL lets go of it, and so does the voice.
    voice.finished = state.stopped && (voice.kind == Kind::OnSource || voice.streamEnded);
    state.finished = voice.finished;
    // `kind` and `finished` outlast the release, so later publications still report the end.
    if (voice.finished) release(voice);
  }
}

void OpenAlVoices::render(int16_t* out, int frames) {
  // On each early return `out` is left as it was, not filled with silence.
  if (!_loopback || _alDevice == nullptr || frames <= 0) return;
  auto renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(_alDevice, "alcRenderSamplesSOFT"));
  if (renderSamples != nullptr) renderSamples(_alDevice, out, frames);
}

}  // namespace scene::media
