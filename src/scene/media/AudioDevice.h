// The sound output behind Sound and SoundChannel.
//
// OpenAL Soft mixes on its own thread; this class keeps a fixed set of voices
// (OpenAL sources) and is used from the main thread only.
//
// THE MAIN LOOP MUST CALL `update()` OF THE CURRENT DEVICE (`AudioDevice::current()`,
// when there is one) ONCE PER FRAME. That call notices channels that reached their
// end and dispatches their "soundComplete"; nothing is ever called back from
// OpenAL's thread.
//
// The system's output opens when the first sound plays, not at start-up: opening
// it (OpenAL makes its voices then) takes a frame's time or more, which the first
// picture need not wait for.
//
// When the system has no sound output (or loses it), sounds play silently: their
// channels still advance with the clock and complete, so game logic runs as usual.
//
// Nothing here waits on OpenAL's mixer. Asking OpenAL for a voice's offset (or
// its device clock) waits until a mix in progress is done, spinning all the
// while when the mixer thread is off the processor; starting or stopping a
// source takes the lock the mixer holds while it mixes. So a position comes from
// the clock since the voice started (the device's own clock for a loopback
// device: the frames it rendered), kept within the piece OpenAL plays for a
// streaming voice; ends are seen in the source's state and its processed
// buffers, which OpenAL reads without waiting; and a source is stopped only when
// it still plays. Starting a sound still has to take that lock once.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "scene/media/SoundChannel.h"
#include "scene/media/SoundDecoding.h"
#include "scene/media/SoundTransform.h"

namespace scene::media {

class AudioDevice {
 public:
  static constexpr int kVoiceCount = 64;
  // A sound of at least this many bytes of samples (music) is not handed to
  // OpenAL whole, which would keep a second copy of it: its voice queues
  // up to kStreamChunks pieces of kStreamChunkFrames frames, from the sound's
  // own samples or decoded from its Ogg Vorbis bytes (see SoundDecoding.h).
  // It starts with kStartChunks pieces, so that a start decodes little; each
  // update then puts back the pieces played and adds one more until all are
  // queued: some 3.5 s of the sound ahead (at 44.1 kHz; 3.2 s at 48 kHz), so
  // that a main thread held up for 3 s leaves no gap. A repeat is queued right
  // after the end, so it follows without a gap. Shorter sounds get one OpenAL
  // buffer each, shared by their plays.
  static constexpr size_t kStreamBytes = kDecodeAsItPlaysBytes;
  static constexpr size_t kStreamChunkFrames = 8192;
  static constexpr int kStreamChunks = 20;
  static constexpr int kStartChunks = 3;
  // Level meters of a sound decoded as it plays see the loudest sample of
  // blocks of this many frames of each queued piece.
  static constexpr size_t kPeakBlockFrames = 1024;
  static_assert(kStreamChunkFrames % kPeakBlockFrames == 0);

  enum class Mode {
    Output,    // the system's default output device
    Loopback,  // an OpenAL device mixed only on request (renderLoopback)
    Silent,    // no device: channels follow the clock
  };

  // Milliseconds from any fixed origin.
  using Clock = std::function<double()>;

  // The current device; the first call opens the system's default output (or
  // goes silent when there is none).
  static AudioDevice& get();
  // The current device, or null while none is open (nothing has played yet).
  static AudioDevice* current();
  // Replace the current device with a new one; every channel of the old device
  // stops (without "soundComplete").
  static AudioDevice& openOutput();
  static AudioDevice& openLoopback(int sampleRate);
  static AudioDevice& openSilent(Clock clock = {});
  // Closes the current device (at program end); a later get() opens the output again.
  static void shutdown();

  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  Mode mode() const { return _mode; }
  bool isSilent() const { return _mode == Mode::Silent; }

  // Once per frame on the main thread: see the top of this file.
  void update();

  // Loopback only: mixes the next `frames` stereo frames and returns them
  // interleaved (left, right, ...).
  std::vector<int16_t> renderLoopback(int frames);
  int sampleRate() const { return _sampleRate; }

  // Used by Sound::play: starts a channel on a free voice, or on the oldest
  // voice when every voice is busy. The channel is one the device made before
  // and nobody holds any more when there is one (see SoundChannel.h), so
  // starting sounds allocates nothing once as many channels exist as are held
  // at once.
  std::shared_ptr<SoundChannel> start(std::shared_ptr<const PcmData> pcm, double startMs, int loops,
                                      const SoundTransform& transform);
  // Number of voices playing a channel now.
  int busyVoices() const;

 private:
  friend class SoundChannel;

  // A piece of a streaming voice's queue: where in the sound it starts, its
  // length, and (decoded as it plays) the peaks of its blocks, left and right.
  struct Piece {
    size_t startFrame = 0;
    size_t frames = 0;
    uint64_t queuedAt = 0;  // frames queued on the voice before this piece since it started
    std::array<std::array<uint16_t, 2>, kStreamChunkFrames / kPeakBlockFrames> peaks{};
  };

  struct Voice {
    ALuint source = 0;
    std::shared_ptr<SoundChannel> channel;
    std::shared_ptr<const PcmData> pcm;
    uint64_t startOrder = 0;
    int loopsLeft = 0;
    double loopStartMs = 0.0;
    bool endsAtOnce = false;  // started at or past the end
    bool onSource = false;    // OpenAL plays it (its source has the sound's buffer)
    // Where the position counts from: the clock then, and the position in the
    // sound then (a streaming voice: in the frames queued since it started).
    double clockStartMs = 0.0;
    double positionStartMs = 0.0;
    double queueFrameStart = 0.0;
    double lastPositionMs = 0.0;  // as of the latest update
    // A voice that streams (see kStreamBytes): its buffers, made at its first
    // stream, those of them not queued now (the first `freeBufferCount`), the
    // pieces queued (oldest first, from `firstPiece`, a ring), the next frame to
    // queue, and whether the sound has no more to queue.
    bool streams = false;
    std::array<ALuint, kStreamChunks> streamBuffers{};
    std::array<ALuint, kStreamChunks> freeBuffers{};
    int freeBufferCount = 0;
    std::array<Piece, kStreamChunks> pieces{};
    int firstPiece = 0;
    int queuedPieces = 0;
    uint64_t queuedFrames = 0;
    size_t nextFrame = 0;
    bool streamEnded = false;
    // A sound decoded as it plays: its decoder while the voice plays it, and
    // the samples of the piece being decoded.
    std::unique_ptr<VorbisReader> reader;
    std::vector<int16_t> decoded;
  };

  struct Buffer {
    std::weak_ptr<const PcmData> pcm;
    ALuint buffer = 0;
    std::int64_t bytes = 0;  // OpenAL's copy of the samples
  };

  AudioDevice(Mode mode, Clock clock);
  bool openOpenAl(int loopbackRate);
  void closeOpenAl();

  // The clock positions follow: the frames a loopback device rendered, or else
  // the clock given (a silent device) or the steady clock.
  double now() const;
  bool usesOpenAl() const { return _mode != Mode::Silent; }
  ALuint bufferFor(const std::shared_ptr<const PcmData>& pcm);
  void startVoice(Voice& voice, double positionMs);
  bool voiceEnded(const Voice& voice) const;
  // Streaming voices: queue the next piece in a free buffer (false at the
  // sound's end or without a free buffer); take the pieces played off the
  // queue, queue the next ones and one more while buffers are free, and play
  // again a voice that ran dry before its end.
  bool queueChunk(Voice& voice);
  // The next frames of a streaming voice (at most kStreamChunkFrames, none at
  // the end) from its samples or its decoder.
  std::span<const int16_t> readStream(Voice& voice);
  bool seekStream(Voice& voice, size_t frame);
  void refill(Voice& voice);
  // The queued piece playing now and the frame in it; false when none plays.
  // With `queueFrame`, where in the queue the clock puts the voice, before it
  // is kept within that piece.
  bool playingPiece(const Voice& voice, const Piece** piece, size_t* frame, double* queueFrame = nullptr) const;
  // A streaming voice whose clock has left the piece OpenAL plays counts on
  // from that piece's nearer end.
  void keepToPiece(Voice& voice);
  // Stops the source of a voice when it still plays or is paused.
  static void stopSource(ALuint source);
  double voicePosition(const Voice& voice) const;
  void applyTransform(const Voice& voice, const SoundTransform& transform);
  // Takes the channel off its voice; it keeps `positionMs` as its final position.
  std::shared_ptr<SoundChannel> detach(Voice& voice, double positionMs);
  void goSilent();
  std::shared_ptr<SoundChannel> freeChannel(std::shared_ptr<const PcmData> pcm, const SoundTransform& transform);

  // For SoundChannel.
  double positionOf(const SoundChannel& channel) const;
  // A sound decoded as it plays: its loudest recent sample of one side, from
  // the blocks of the piece playing (see kPeakBlockFrames); 0 when none plays.
  int streamPeak(const SoundChannel& channel, bool left) const;
  void stopChannel(SoundChannel& channel);
  void transformChanged(const SoundChannel& channel);

  Mode _mode;
  Clock _clock;
  int _sampleRate = 0;
  uint64_t _renderedFrames = 0;  // loopback: frames mixed so far
  ALCdevice* _alDevice = nullptr;
  ALCcontext* _alContext = nullptr;
  bool _stereoAngles = false;
  std::vector<Voice> _voices;
  std::unordered_map<const PcmData*, Buffer> _buffers;
  std::vector<std::shared_ptr<SoundChannel>> _lostVoices;  // complete at the next update
  std::vector<std::shared_ptr<SoundChannel>> _completing;  // update's list, empty, kept for its storage
  // Every channel made, for reuse; at most kKeptChannels.
  static constexpr size_t kKeptChannels = 4 * kVoiceCount;
  std::vector<std::shared_ptr<SoundChannel>> _channels;
  uint64_t _nextStartOrder = 1;
};

}  // namespace scene::media
