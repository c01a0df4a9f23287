#include "scene/media/AudioDevice.h"

#if defined(__linux__)
#include <dlfcn.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "hostkit/app/Application.h"
#include "hostkit/system/MemoryLedger.h"
#include "hostkit/system/Process.h"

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
    hostkit::system::process::setVariableUnlessSet("ALSOFT_LOGLEVEL", "0");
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

// OpenAL's threads (its mixer's, its events') and the device's own run until the device closes:
// the device closes with the platform's end, also where no application closed it.
void closeWithThePlatform() {
  static const bool added = [] {
    hostkit::app::Application::atPlatformEnd(&AudioDevice::shutdown);
    // A program that ends by exit() stops the OpenAL thread before the library's own ending.
    std::atexit(&AudioDevice::shutdown);
    return true;
  }();
  (void)added;
}

double steadyClockMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

using Kind = OpenAlVoices::VoiceState::Kind;

}  // namespace

// ---- the current device ----------------------------------------------------

AudioDevice& AudioDevice::get() {
  if (currentDevice == nullptr) return openOutput();
  return *currentDevice;
}

AudioDevice* AudioDevice::current() { return currentDevice; }

AudioDevice& AudioDevice::openOutput(Clock openingClock) {
  shutdown();
  quietAudioLibraries();
  closeWithThePlatform();
  currentDevice = new AudioDevice(Mode::Output, {});
  currentDevice->_waitClock = openingClock ? std::move(openingClock) : Clock(steadyClockMs);
  currentDevice->startOpening();
  currentDevice->awaitOpening();
  return *currentDevice;
}

AudioDevice& AudioDevice::openLoopback(int sampleRate) {
  shutdown();
  quietAudioLibraries();
  closeWithThePlatform();
  currentDevice = new AudioDevice(Mode::Loopback, {});
  if (!currentDevice->openLoopbackOpenAl(sampleRate)) currentDevice->_mode = Mode::Silent;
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
  _closing = true;  // OpenAL's side closes as a whole: no commands for it
  for (Voice& voice : _voices) {
    if (voice.channel) detach(voice, voicePosition(voice));
  }
  for (const auto& channel : _lostVoices) channel->_completionPending = false;
  _lostVoices.clear();
  stopOpenAlThread();
  _side.reset();
}

bool AudioDevice::openLoopbackOpenAl(int sampleRate) {
  _side = std::make_shared<OpenAlSide>();
  _side->openAl = std::make_unique<OpenAlVoices>(true, [this] { return now(); });
  if (!_side->openAl->open(sampleRate)) {
    _side.reset();
    return false;
  }
  _sampleRate = _side->openAl->sampleRate();
  return true;
}

void AudioDevice::startOpening() {
  // The OpenAL thread opens the output itself: from then on it makes every OpenAL call.
  _side = std::make_shared<OpenAlSide>();
  _side->openAl = std::make_unique<OpenAlVoices>(false, steadyClockMs);
  _side->mailbox = std::make_unique<Mailbox>();
  std::promise<bool> opened;
  _opened = opened.get_future();
  _opening = true;
  // The thread keeps the promise (it may still be inside set_value when this thread goes on)
  // and the side (it may still be opening when the device closes).
  _openAlThread = std::thread([side = _side, opened = std::move(opened)]() mutable { runOpenAlThread(side, opened); });
}

bool AudioDevice::waitAtMost(double limitMs, const std::function<bool()>& doneAfterAWhile) const {
  const double began = _waitClock();
  while (!doneAfterAWhile()) {
    if (_waitClock() - began >= limitMs) return false;
  }
  return true;
}

void AudioDevice::awaitOpening() {
  const auto opened = [this] {
    return _opened.wait_for(std::chrono::milliseconds(kServiceMs)) == std::future_status::ready;
  };
  if (waitAtMost(kOpeningWaitMs, opened)) finishOpening();
}

void AudioDevice::finishOpening() {
  const bool open = _opened.get();
  if (!open) {
    _opening = false;
    _openAlThread.join();  // it ends once it has told
    _side.reset();
    _mode = Mode::Silent;  // the channels follow the clock on, as they did
    std::fprintf(stderr, "No sound device: playing silently\n");
    return;
  }
  _sampleRate = _side->sampleRate;
  // The channels started meanwhile go on on the output from where the clock has taken them.
  std::array<double, kVoiceCount> positions{};
  for (size_t i = 0; i < _voices.size(); ++i) {
    if (_voices[i].channel) positions[i] = voicePosition(_voices[i]);
  }
  _opening = false;
  for (size_t i = 0; i < _voices.size(); ++i) {
    Voice& voice = _voices[i];
    if (voice.channel && !voice.endsAtOnce) startVoice(voice, positions[i]);
  }
}

void AudioDevice::runOpenAlThread(const std::shared_ptr<OpenAlSide>& side, std::promise<bool>& opened) {
  struct Ended {
    OpenAlSide& side;
    ~Ended() {
      if (side.life.exchange(OpenAlSide::kEnded) == OpenAlSide::kGivenUp)
        hostkit::system::process::noteGivenUpThreadEnded();
      side.ended.release();
    }
  } ended{*side};
  OpenAlVoices& openAl = *side->openAl;
  const bool open = openAl.open(0);
  if (open) side->sampleRate = openAl.sampleRate();
  opened.set_value(open);
  if (!open) return;
  while (true) {
    if (std::vector<Command>* batch = side->mailbox->take()) {
      for (Command& command : *batch) openAl.run(command);
      side->mailbox->giveBack(batch);
    }
    if (side->stopping.load(std::memory_order_acquire)) break;
    openAl.service();
    openAl.publish(side->published.writing());
    side->published.publish();
    (void)side->wake.try_acquire_for(std::chrono::milliseconds(kServiceMs));
    side->wakePending.store(false, std::memory_order_release);
  }
  openAl.close();
}

void AudioDevice::stopOpenAlThread() {
  if (!_openAlThread.joinable()) return;
  _side->stopping.store(true, std::memory_order_release);
  _side->wake.release();
  // A thread still inside OpenAL's opening (which may never return) is not waited for, nor one
  // held inside OpenAL beyond a short time (by an output that takes no more of what it mixes,
  // say): it closes what it opened and ends by itself, if ever.
  const bool opening = _opening && _opened.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
  const auto ended = [this] { return _side->ended.try_acquire_for(std::chrono::milliseconds(kServiceMs)); };
  if (!opening && waitAtMost(kClosingWaitMs, ended)) {
    _openAlThread.join();
  } else {
    // Until it ends it may hold what the process's exit would wait on (the stream of a wave
    // output to a pipe that takes no more, say): the program then ends without the C library's
    // ending.
    _openAlThread.detach();
    int running = OpenAlSide::kRunning;
    if (_side->life.compare_exchange_strong(running, OpenAlSide::kGivenUp))
      hostkit::system::process::noteThreadGivenUp();
  }
}

double AudioDevice::now() const {
  if (_mode == Mode::Loopback && _sampleRate > 0) return static_cast<double>(_renderedFrames) * 1000.0 / _sampleRate;
  return _clock ? _clock() : steadyClockMs();
}

// ---- commands and state ------------------------------------------------------

AudioDevice::Mailbox::Mailbox() {
  for (auto& batch : _batches) batch.reserve(256);
  _filling = &_batches[0];
  _returned.store(&_batches[1], std::memory_order_relaxed);
  _spares = {&_batches[2], nullptr};
}

bool AudioDevice::Mailbox::send() {
  // Only this thread puts a batch in `_posted`: once seen empty it stays so until then.
  if (_filling->empty() || _posted.load(std::memory_order_acquire) != nullptr) return false;
  std::vector<Command>* fresh = _returned.exchange(nullptr, std::memory_order_acq_rel);
  if (fresh == nullptr) return false;
  _posted.store(_filling, std::memory_order_release);
  _filling = fresh;
  ++_sent;
  return true;
}

std::vector<AudioDevice::Command>* AudioDevice::Mailbox::take() {
  returnSpares();
  return _posted.exchange(nullptr, std::memory_order_acq_rel);
}

void AudioDevice::Mailbox::giveBack(std::vector<Command>* batch) {
  batch->clear();
  // Of the three batches the main thread fills one: a place is free here.
  for (auto& spare : _spares) {
    if (spare == nullptr) {
      spare = batch;
      break;
    }
  }
  returnSpares();
}

void AudioDevice::Mailbox::returnSpares() {
  for (auto& spare : _spares) {
    if (spare == nullptr) continue;
    std::vector<Command>* empty = nullptr;
    if (!_returned.compare_exchange_strong(empty, spare, std::memory_order_acq_rel)) return;
    spare = nullptr;
  }
}

void AudioDevice::post(Command&& command) {
  if (!usesOpenAl() || _side == nullptr) return;
  if (_mode == Mode::Loopback) {
    _side->openAl->run(command);
    return;
  }
  _side->mailbox->post(std::move(command));
  sendCommands();
}

void AudioDevice::sendCommands() {
  if (_side == nullptr || _side->mailbox == nullptr || !_side->mailbox->send()) return;
  if (!_side->wakePending.exchange(true, std::memory_order_acq_rel)) _side->wake.release();
}

const AudioDevice::VoiceState* AudioDevice::stateOf(const Voice& voice) {
  if (!usesOpenAl() || _side == nullptr) return nullptr;
  const VoiceState& state = _side->published.latest().voices[static_cast<size_t>(&voice - _voices.data())];
  if (state.generation != voice.generation || state.kind == Kind::Idle) return nullptr;
  return &state;
}

// ---- voices ----------------------------------------------------------------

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
  ++voice.generation;
  if (voice.endsAtOnce || !usesOpenAl()) return;
  Command command;
  command.kind = Command::Kind::Start;
  command.voice = static_cast<int>(&voice - _voices.data());
  command.generation = voice.generation;
  command.pcm = voice.pcm;
  command.startFrame = startFrame;
  command.loops = voice.loopsLeft;
  command.loopStartMs = voice.loopStartMs;
  command.volume = voice.channel->_transform.volume;
  command.pan = voice.channel->_transform.pan;
  post(std::move(command));
}

size_t AudioDevice::frameInPiece(const Voice& voice, const VoiceState& state) const {
  const double at = state.queueFrameStart + (now() - state.clockStartMs) * voice.pcm->sampleRate / 1000.0;
  const double inPiece = std::clamp(at - static_cast<double>(state.piece.queuedAt), 0.0,
                                    static_cast<double>(std::max<size_t>(state.piece.frames, 1) - 1));
  return static_cast<size_t>(inPiece);
}

bool AudioDevice::voiceEnded(const Voice& voice) {
  if (voice.endsAtOnce) return true;
  const VoiceState* state = stateOf(voice);
  // A start the OpenAL thread has not carried out yet has not ended.
  if (state == nullptr && usesOpenAl()) return false;
  if (state == nullptr || state->kind == Kind::FollowsClock) return voicePosition(voice) >= voice.pcm->lengthMs();
  return state->finished;
}

double AudioDevice::voicePosition(const Voice& voice) {
  const PcmData& pcm = *voice.pcm;
  if (voice.endsAtOnce) return pcm.lengthMs();
  if (const VoiceState* state = stateOf(voice)) {
    if (state->kind == Kind::Streams) {
      // A stopped stream has played all it had queued.
      const size_t frame = state->hasPiece ? state->piece.startFrame + frameInPiece(voice, *state) : state->nextFrame;
      return static_cast<double>(std::min(frame, pcm.frames())) * 1000.0 / pcm.sampleRate;
    }
    if (state->kind == Kind::OnSource && state->stopped) return pcm.lengthMs();
  }
  return std::min(pcm.lengthMs(), voice.positionStartMs + (now() - voice.clockStartMs));
}

void AudioDevice::postTransform(Voice& voice, const SoundTransform& transform) {
  if (voice.endsAtOnce || !usesOpenAl()) return;
  Mailbox* mailbox = _side != nullptr ? _side->mailbox.get() : nullptr;
  if (mailbox != nullptr && voice.transformBatch == mailbox->sent()) {
    // A change that has not gone yet takes the newer values: a transform set every frame while
    // the OpenAL thread is held fills the batch no further.
    Command& waiting = mailbox->filling()[voice.transformAt];
    if (waiting.kind == Command::Kind::Transform && waiting.generation == voice.generation) {
      waiting.volume = transform.volume;
      waiting.pan = transform.pan;
      return;
    }
  }
  if (mailbox != nullptr) {
    voice.transformBatch = mailbox->sent();
    voice.transformAt = mailbox->filling().size();
  }
  Command command;
  command.kind = Command::Kind::Transform;
  command.voice = static_cast<int>(&voice - _voices.data());
  command.generation = voice.generation;
  command.volume = transform.volume;
  command.pan = transform.pan;
  post(std::move(command));
}

std::shared_ptr<SoundChannel> AudioDevice::detach(Voice& voice, double positionMs) {
  std::shared_ptr<SoundChannel> channel = std::move(voice.channel);
  voice.channel.reset();
  if (usesOpenAl() && !_closing && !voice.endsAtOnce) {
    // A voice that played to its end holds nothing of OpenAL's any more.
    const VoiceState* state = stateOf(voice);
    if (state == nullptr || !state->finished) {
      Command command;
      command.kind = Command::Kind::Stop;
      command.voice = static_cast<int>(&voice - _voices.data());
      command.generation = voice.generation;
      post(std::move(command));
    }
  }
  voice.pcm.reset();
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
    if (voice.channel && !voice.endsAtOnce) {
      voice.positionStartMs = voice.lastPositionMs;
      voice.clockStartMs = clock;
    }
  }
  _mode = Mode::Silent;
  // Commands not yet sent would hold their sounds until the device closes.
  if (_side != nullptr && _side->mailbox != nullptr) _side->mailbox->filling().clear();
}

void AudioDevice::update() {
  if (_opening && _opened.wait_for(std::chrono::seconds(0)) == std::future_status::ready) finishOpening();
  if (_mode == Mode::Output && !_opening) {
    sendCommands();  // those the OpenAL thread could not take when they were posted
    if (_side->published.latest().lost) goSilent();
  }

  // Two lists whose storage passes between updates: this update's, and the
  // one where channels lost from now on wait for the next.
  std::vector<std::shared_ptr<SoundChannel>> completed = std::move(_lostVoices);
  _lostVoices = std::move(_completing);
  _lostVoices.clear();
  for (Voice& voice : _voices) {
    if (!voice.channel) continue;
    if (!voiceEnded(voice)) {
      voice.lastPositionMs = voicePosition(voice);
      continue;
    }
    // A streaming voice has queued its repeats after its end.
    const VoiceState* state = stateOf(voice);
    if (voice.loopsLeft > 0 && (state == nullptr || state->kind != Kind::Streams)) {
      --voice.loopsLeft;
      startVoice(voice, voice.loopStartMs);
      continue;
    }
    std::shared_ptr<SoundChannel> channel = detach(voice, voice.pcm->lengthMs());
    channel->_completionPending = true;
    completed.push_back(std::move(channel));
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
  if (_mode != Mode::Loopback || _side == nullptr || frames <= 0) return {};
  // The OpenAL thread's regular work, done here: refill before the mix, publish after it.
  OpenAlVoices& openAl = *_side->openAl;
  openAl.service();
  std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
  openAl.render(out.data(), frames);
  _renderedFrames += static_cast<uint64_t>(frames);
  openAl.publish(_side->published.writing());
  _side->published.publish();
  return out;
}

// ---- for SoundChannel ------------------------------------------------------

double AudioDevice::positionOf(const SoundChannel& channel) {
  return voicePosition(_voices[static_cast<size_t>(channel._voice)]);
}

int AudioDevice::streamPeak(const SoundChannel& channel, bool left) {
  const Voice& voice = _voices[static_cast<size_t>(channel._voice)];
  const VoiceState* state = stateOf(voice);
  if (state == nullptr || state->kind != Kind::Streams || !state->hasPiece) return 0;
  const size_t frame = frameInPiece(voice, *state);
  const size_t side = (left || voice.pcm->channels == 1) ? 0 : 1;
  // The block playing and the one before it: the last kPeakBlockFrames frames and some more.
  const size_t block = frame / kPeakBlockFrames;
  int loudest = state->piece.peaks[block][side];
  if (block > 0) loudest = std::max(loudest, static_cast<int>(state->piece.peaks[block - 1][side]));
  return loudest;
}

void AudioDevice::stopChannel(SoundChannel& channel) {
  Voice& voice = _voices[static_cast<size_t>(channel._voice)];
  detach(voice, voicePosition(voice));
}

void AudioDevice::transformChanged(const SoundChannel& channel) {
  postTransform(_voices[static_cast<size_t>(channel._voice)], channel._transform);
}

}  // namespace scene::media
