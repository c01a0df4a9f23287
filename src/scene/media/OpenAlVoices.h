// Every OpenAL object of an audio device: its device and context, one source a
// voice, the buffers of short sounds, and the queues of the voices that stream
// (decoding music as it plays).
//
// One thread alone uses it: the audio device's own OpenAL thread on the
// system's output, the main thread on a loopback device. It is told what to do
// by commands (`run`), does its regular work in `service`, and tells what it
// sees of every voice in a state it writes out (`publish`), from which the main
// thread reads positions, ends and levels without calling OpenAL.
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

#include "scene/media/SoundDecoding.h"

namespace scene::media {

class OpenAlVoices {
 public:
  static constexpr int kVoiceCount = 64;
  // A sound of at least this many bytes of samples (music) is not handed to
  // OpenAL whole, which would keep a second copy of it: its voice queues
  // up to kStreamChunks pieces of kStreamChunkFrames frames, from the sound's
  // own samples or decoded from its Ogg Vorbis bytes (see SoundDecoding.h).
  // It starts with kStartChunks pieces, so that a start decodes little; each
  // service then puts back the pieces played and adds one more until all are
  // queued: some 3.5 s of the sound ahead (at 44.1 kHz; 3.2 s at 48 kHz). A
  // repeat is queued right after the end, so it follows without a gap. Shorter
  // sounds get one OpenAL buffer each, shared by their plays.
  static constexpr size_t kStreamBytes = kDecodeAsItPlaysBytes;
  static constexpr size_t kStreamChunkFrames = 8192;
  static constexpr int kStreamChunks = 20;
  static constexpr int kStartChunks = 3;
  // Level meters of a sound decoded as it plays see the loudest sample of
  // blocks of this many frames of each queued piece.
  static constexpr size_t kPeakBlockFrames = 1024;
  static_assert(kStreamChunkFrames % kPeakBlockFrames == 0);

  // Milliseconds from any fixed origin: the clock voices count from.
  using Clock = std::function<double()>;

  struct Command {
    enum class Kind : uint8_t { Start, Stop, Transform };
    Kind kind = Kind::Stop;
    int voice = 0;
    uint32_t generation = 0;  // which start of the voice the command is for
    // Start: the sound, where to begin, the repeats and where they begin.
    std::shared_ptr<const PcmData> pcm;
    size_t startFrame = 0;
    int loops = 0;
    double loopStartMs = 0.0;
    // Start and Transform.
    double volume = 1.0;
    double pan = 0.0;
  };

  // A piece of a streaming voice's queue: where in the sound it starts, its
  // length, and (decoded as it plays) the peaks of its blocks, left and right.
  struct Piece {
    size_t startFrame = 0;
    size_t frames = 0;
    uint64_t queuedAt = 0;  // frames queued on the voice before this piece since it started
    std::array<std::array<uint16_t, 2>, kStreamChunkFrames / kPeakBlockFrames> peaks{};
  };

  // What a voice does, as of its latest publication.
  struct VoiceState {
    enum class Kind : uint8_t {
      Idle,          // nothing (stopped, or never started)
      OnSource,      // its source plays the sound's buffer
      Streams,       // its source plays queued pieces
      FollowsClock,  // OpenAL refused the sound: the voice follows the clock
    };
    uint32_t generation = 0;
    Kind kind = Kind::Idle;
    bool stopped = false;      // the source is stopped (OnSource: it reached its end)
    bool streamEnded = false;  // Streams: nothing more to queue
    bool finished = false;     // played to its end: OpenAL holds nothing of it any more
    // Streams: the piece playing (when `hasPiece`), and where the queue's clock counts from.
    bool hasPiece = false;
    Piece piece;
    double clockStartMs = 0.0;
    double queueFrameStart = 0.0;
    size_t nextFrame = 0;  // the frame after the last one queued
  };

  struct State {
    std::array<VoiceState, kVoiceCount> voices{};
    bool lost = false;  // the output went away (unplugged, say); OpenAL is closed
  };

  OpenAlVoices(bool loopback, Clock clock);
  ~OpenAlVoices();
  OpenAlVoices(const OpenAlVoices&) = delete;
  OpenAlVoices& operator=(const OpenAlVoices&) = delete;

  // Opens the system's default output, or a loopback device of the rate given;
  // false when there is none (everything opened is closed again).
  bool open(int loopbackRate);
  void close();
  int sampleRate() const { return _sampleRate; }

  void run(Command& command);
  // The regular work: notices an output gone, refills the streaming voices, and
  // lets go of the buffers of sounds that no longer exist.
  void service();
  // Writes every voice's state; a voice that reached its end lets its sound go.
  void publish(State& out);
  // Loopback only: mixes `frames` stereo frames into `out`.
  void render(int16_t* out, int frames);

 private:
  struct Voice {
    ALuint source = 0;
    uint32_t generation = 0;
    VoiceState::Kind kind = VoiceState::Kind::Idle;
    bool finished = false;
    std::shared_ptr<const PcmData> pcm;
    int loopsLeft = 0;
    double loopStartMs = 0.0;
    // A streaming voice: where its position counts from (the clock then, and
    // the frames queued since it started then); its buffers, made at its first
    // stream, those of them not queued now (the first `freeBufferCount`), the
    // pieces queued (oldest first, from `firstPiece`, a ring), the next frame to
    // queue, and whether the sound has no more to queue.
    double clockStartMs = 0.0;
    double queueFrameStart = 0.0;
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

  ALuint bufferFor(const std::shared_ptr<const PcmData>& pcm);
  void start(Voice& voice, const Command& command);
  void applyTransform(const Voice& voice, double volume, double pan);
  // Stops a voice's source, takes its buffers off it and lets its sound go.
  void release(Voice& voice);
  // Stops a source when it still plays or is paused.
  static void stopSource(ALuint source);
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
  // A streaming voice whose clock has left the piece OpenAL plays counts on
  // from that piece's nearer end.
  void keepToPiece(Voice& voice, const VoiceState& state);
  void goSilent();

  const bool _loopback;
  Clock _clock;
  int _sampleRate = 0;
  ALCdevice* _alDevice = nullptr;
  ALCcontext* _alContext = nullptr;
  bool _stereoAngles = false;
  bool _canTellConnected = false;
  bool _lost = false;
  std::vector<Voice> _voices;
  std::unordered_map<const PcmData*, Buffer> _buffers;
};

}  // namespace scene::media
