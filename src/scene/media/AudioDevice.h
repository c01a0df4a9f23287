// The sound output behind Sound and SoundChannel.
//
// OpenAL Soft mixes on its own thread; this class keeps a fixed set of voices
// (OpenAL sources) and is used from the main thread only (OpenAL itself is
// used from a thread of its own: see below).
//
// THE MAIN LOOP MUST CALL `update()` OF THE CURRENT DEVICE (`AudioDevice::current()`,
// when there is one) ONCE PER FRAME. That call notices channels that reached their
// end and dispatches their "soundComplete"; nothing is ever called back from
// OpenAL's threads or the device's own.
//
// The system's output opens when the first sound plays, not at start-up: opening
// it (OpenAL makes its voices then) takes a frame's time or more, which the first
// picture need not wait for. That first play waits for the opening (on the
// device's OpenAL thread) a short time at most (kOpeningWaitMs): an output that
// takes longer (a sound server that takes the connection and never answers, a
// wave file that is a pipe nobody reads) opens while the game goes on. Until
// then channels follow the clock, as without an output; `update` notices the
// opening done, and starts on the output every channel still playing, from where
// the clock has taken it. Closing the device does not wait for an opening that
// has not returned, nor longer than kClosingWaitMs for a thread held inside
// OpenAL: its thread is left to end by itself, if ever (see OpenAlSide). While
// it has not, the process ends without the C library's ending, which could
// wait on what that thread holds (hostkit::system::process::finish).
//
// When the system has no sound output (or loses it), sounds play silently: their
// channels still advance with the clock and complete, so game logic runs as usual.
//
// Nothing on the main thread waits on OpenAL. Every OpenAL call (its device,
// sources, buffers, and the refilling and decoding of music) is made by one
// thread of the device's own (see OpenAlVoices.h): OpenAL takes its context's
// lock for them, which its mixer holds while it mixes, and asking for a voice's
// offset waits until a mix in progress is done. The main thread only posts
// commands (start, stop, volume and pan) to that thread, which never waits on
// it, and reads what it needs from the state that thread publishes: a voice's
// position comes from the clock since the voice started (kept within the piece
// OpenAL plays for a streaming voice), its end from the state of its source.
// A loopback device (tests) has no such thread: its commands are carried out as
// they are posted, and its regular work is done as it renders, both on the
// calling thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <semaphore>
#include <thread>
#include <vector>

#include "scene/media/OpenAlVoices.h"
#include "scene/media/SoundChannel.h"
#include "scene/media/SoundDecoding.h"
#include "scene/media/SoundTransform.h"

namespace scene::media {

class AudioDevice {
 public:
  static constexpr int kVoiceCount = OpenAlVoices::kVoiceCount;
  // How music streams: see OpenAlVoices.h.
  static constexpr size_t kStreamBytes = OpenAlVoices::kStreamBytes;
  static constexpr size_t kStreamChunkFrames = OpenAlVoices::kStreamChunkFrames;
  static constexpr int kStreamChunks = OpenAlVoices::kStreamChunks;
  static constexpr int kStartChunks = OpenAlVoices::kStartChunks;
  static constexpr size_t kPeakBlockFrames = OpenAlVoices::kPeakBlockFrames;
  // How often the OpenAL thread refills music and publishes what its voices do
  // when no command wakes it sooner.
  static constexpr int kServiceMs = 5;

  enum class Mode {
    Output,    // the system's default output device
    Loopback,  // an OpenAL device mixed only on request (renderLoopback)
    Silent,    // no device: channels follow the clock
  };

  // Milliseconds from any fixed origin.
  using Clock = std::function<double()>;

  // How long the first sound waits for the system's output to open, at most, and
  // how long closing the output waits for its OpenAL thread to end.
  static constexpr double kOpeningWaitMs = 1000.0;
  static constexpr double kClosingWaitMs = 1000.0;

  // The current device; the first call opens the system's default output (or
  // goes silent when there is none).
  static AudioDevice& get();
  // The current device, or null while none is open (nothing has played yet).
  static AudioDevice* current();
  // Replace the current device with a new one; every channel of the old device
  // stops (without "soundComplete"). The output waits for its opening until it
  // is done or `openingClock` (the steady clock when none) has counted
  // kOpeningWaitMs; the mode is then Silent when there is no output, and Output
  // otherwise, also while it still opens (isOpening). Its closing counts the
  // time it waits by the same clock.
  static AudioDevice& openOutput(Clock openingClock = {});
  static AudioDevice& openLoopback(int sampleRate);
  static AudioDevice& openSilent(Clock clock = {});
  // Closes the current device (at program end); a later get() opens the output again.
  static void shutdown();

  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  Mode mode() const { return _mode; }
  bool isSilent() const { return _mode == Mode::Silent; }
  // The output has not opened yet (nor found that there is none): its channels
  // follow the clock meanwhile.
  bool isOpening() const { return _opening; }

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
  using Command = OpenAlVoices::Command;
  using VoiceState = OpenAlVoices::VoiceState;

  // A voice as the main thread sees it.
  struct Voice {
    std::shared_ptr<SoundChannel> channel;
    std::shared_ptr<const PcmData> pcm;
    uint64_t startOrder = 0;
    uint32_t generation = 0;  // counts its starts: the OpenAL thread's state names the one it shows
    int loopsLeft = 0;
    double loopStartMs = 0.0;
    bool endsAtOnce = false;  // started at or past the end
    // Where the position counts from until the OpenAL thread tells more: the
    // clock then, and the position in the sound then.
    double clockStartMs = 0.0;
    double positionStartMs = 0.0;
    double lastPositionMs = 0.0;  // as of the latest update
    // Its volume and pan still waiting in the batch being filled, if `transformBatch` is that batch's.
    uint64_t transformBatch = ~uint64_t(0);
    size_t transformAt = 0;
  };

  // Commands pass from the main thread to the OpenAL thread in batches, of
  // which there are three: the one the main thread fills, and two that go to
  // the OpenAL thread and back. Neither side ever waits for the other: while
  // the OpenAL thread has not taken the batch handed to it, the main thread
  // goes on filling its own.
  class Mailbox {
   public:
    Mailbox();
    // Main thread.
    void post(Command&& command) { _filling->push_back(std::move(command)); }
    // The batch being filled: its commands, and a count of the batches sent before it.
    std::vector<Command>& filling() { return *_filling; }
    uint64_t sent() const { return _sent; }
    // Hands the batch filled over when the OpenAL thread can take it; true then.
    bool send();
    // OpenAL thread: the batch handed over, if any; then give it back.
    std::vector<Command>* take();
    void giveBack(std::vector<Command>* batch);

   private:
    void returnSpares();
    std::array<std::vector<Command>, 3> _batches;
    std::vector<Command>* _filling;
    uint64_t _sent = 0;
    std::atomic<std::vector<Command>*> _posted{nullptr};
    std::atomic<std::vector<Command>*> _returned{nullptr};
    std::array<std::vector<Command>*, 2> _spares{};  // the OpenAL thread's, not yet given back
  };

  // The latest state the OpenAL thread published, passed without a lock: three
  // copies, one written, one read, and the newest one between them.
  class Published {
   public:
    OpenAlVoices::State& writing() { return _copies[_back]; }
    void publish() { _back = _middle.exchange(_back | kFresh, std::memory_order_acq_rel) & kIndex; }
    const OpenAlVoices::State& latest() {
      if ((_middle.load(std::memory_order_relaxed) & kFresh) != 0)
        _front = _middle.exchange(_front, std::memory_order_acq_rel) & kIndex;
      return _copies[_front];
    }

   private:
    static constexpr unsigned kIndex = 3, kFresh = 4;
    std::array<OpenAlVoices::State, 3> _copies{};
    unsigned _back = 0, _front = 2;
    std::atomic<unsigned> _middle{1};
  };

  // What the OpenAL thread works with, and what passes between it and the main
  // thread. The thread holds it too: a thread still inside OpenAL's opening when
  // the device closes is not waited for (it may never return), and lets go of
  // this when it ends.
  struct OpenAlSide {
    std::unique_ptr<OpenAlVoices> openAl;
    std::unique_ptr<Mailbox> mailbox;  // the system's output only
    Published published;
    std::counting_semaphore<> wake{0};
    std::atomic<bool> wakePending{false};
    std::atomic<bool> stopping{false};
    std::binary_semaphore ended{0};  // released by the thread as it ends
    // Whether the device gave up on the thread (kGivenUp) or the thread has ended (kEnded), which
    // comes first; the process is told of a thread given up on and of its end.
    static constexpr int kRunning = 0, kGivenUp = 1, kEnded = 2;
    std::atomic<int> life{kRunning};
    int sampleRate = 0;  // set by the thread before it tells whether the output opened
  };

  AudioDevice(Mode mode, Clock clock);
  bool openLoopbackOpenAl(int sampleRate);
  void startOpening();
  // Asks `doneAfterAWhile` (which waits a little for what it tells) until it says
  // done, or until the wait clock has counted `limitMs`; whether it said done.
  bool waitAtMost(double limitMs, const std::function<bool()>& doneAfterAWhile) const;
  // Waits for the opening until it is done or the clock has counted kOpeningWaitMs.
  void awaitOpening();
  // The opening is done: the output is there (and plays the channels started
  // meanwhile) or it is not (the device goes silent).
  void finishOpening();
  static void runOpenAlThread(const std::shared_ptr<OpenAlSide>& side, std::promise<bool>& opened);
  void stopOpenAlThread();

  // The clock positions follow: the frames a loopback device rendered, or else
  // the clock given (a silent device) or the steady clock.
  double now() const;
  bool usesOpenAl() const { return _mode == Mode::Loopback || (_mode == Mode::Output && !_opening); }
  // Carries a command out: at once on a loopback device, by the OpenAL thread otherwise.
  void post(Command&& command);
  void sendCommands();
  // The OpenAL thread's state of this start of the voice; null until it has one.
  const VoiceState* stateOf(const Voice& voice);
  void startVoice(Voice& voice, double positionMs);
  bool voiceEnded(const Voice& voice);
  double voicePosition(const Voice& voice);
  // A streaming voice: the piece playing and the frame in it.
  size_t frameInPiece(const Voice& voice, const VoiceState& state) const;
  void postTransform(Voice& voice, const SoundTransform& transform);
  // Takes the channel off its voice; it keeps `positionMs` as its final position.
  std::shared_ptr<SoundChannel> detach(Voice& voice, double positionMs);
  void goSilent();
  std::shared_ptr<SoundChannel> freeChannel(std::shared_ptr<const PcmData> pcm, const SoundTransform& transform);

  // For SoundChannel.
  double positionOf(const SoundChannel& channel);
  // A sound decoded as it plays: its loudest recent sample of one side, from
  // the blocks of the piece playing (see kPeakBlockFrames); 0 when none plays.
  int streamPeak(const SoundChannel& channel, bool left);
  void stopChannel(SoundChannel& channel);
  void transformChanged(const SoundChannel& channel);

  Mode _mode;
  Clock _clock;
  int _sampleRate = 0;
  uint64_t _renderedFrames = 0;  // loopback: frames mixed so far
  bool _closing = false;
  std::vector<Voice> _voices;
  std::vector<std::shared_ptr<SoundChannel>> _lostVoices;  // complete at the next update
  std::vector<std::shared_ptr<SoundChannel>> _completing;  // update's list, empty, kept for its storage
  // Every channel made, for reuse; at most kKeptChannels.
  static constexpr size_t kKeptChannels = 4 * kVoiceCount;
  std::vector<std::shared_ptr<SoundChannel>> _channels;
  uint64_t _nextStartOrder = 1;

  // OpenAL's side: used by the OpenAL thread alone, or on a loopback device by
  // the caller, and what passes between the two sides. Null on a silent device.
  std::shared_ptr<OpenAlSide> _side;
  std::thread _openAlThread;
  // The output's opening: whether the main thread still waits for it, and its result;
  // the clock the waits for the OpenAL thread count by.
  Clock _waitClock;
  bool _opening = false;
  std::future<bool> _opened;
};

}  // namespace scene::media
