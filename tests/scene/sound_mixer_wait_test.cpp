// What the frame's work asks of OpenAL: nothing that waits on its mixer. Every OpenAL call can:
// asking for a source's offset waits for a mix in progress to end, and OpenAL takes the lock its
// mixer holds while it mixes for starts, stops and most other calls. On the system's output the
// device's own OpenAL thread makes every call; on a loopback device the calls are made as
// commands are posted and as it renders, never in the frame's update or a channel's queries.
// This program's own definitions of the OpenAL calls the device makes count them, by the thread
// that makes them, and pass them on to the library; they can hold every thread but the main one.
#include <gtest/gtest.h>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "scene/media/AudioDevice.h"
#include "scene/media/Sound.h"
#include "sound_test_support.h"
#include "support/pump_until.h"

#if defined(__linux__)
#include <dlfcn.h>

namespace {

const std::thread::id mainThread = std::this_thread::get_id();

std::atomic<int> mainCalls{0};
std::atomic<int> otherCalls{0};
std::atomic<int> offsetQueries{0};
std::atomic<int> startsAndStops{0};
std::atomic<int> otherStarts{0};
std::atomic<int> otherBufferFills{0};
// Openings of the system's output begun, and those ended: closed, or failed (a loopback device
// is opened otherwise). The devices open.
std::atomic<int> deviceOpenings{0};
std::atomic<int> deviceCloses{0};
std::mutex openedMutex;
std::set<ALCdevice*> opened;

// Other threads wait at their next call while `holding` is set.
std::mutex gateMutex;
std::condition_variable gateChanged;
bool holding = false;
int held = 0;

void passGate() {
  std::unique_lock lock(gateMutex);
  if (!holding) return;
  ++held;
  gateChanged.notify_all();
  gateChanged.wait(lock, [] { return !holding; });
  --held;
}

void noteCall() {
  if (std::this_thread::get_id() == mainThread) {
    ++mainCalls;
  } else {
    ++otherCalls;
    passGate();
  }
}

bool isOffset(ALenum param) {
  return param == AL_SEC_OFFSET || param == AL_SAMPLE_OFFSET || param == AL_BYTE_OFFSET ||
         param == AL_SAMPLE_OFFSET_LATENCY_SOFT || param == AL_SEC_OFFSET_LATENCY_SOFT;
}

template <class Function>
Function library(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// A query passed on to the library's own definition, counted, and apart when it asks for an offset.
template <class Value>
void passOnQuery(const char* name, ALuint source, ALenum param, Value* value) {
  using Query = void (*)(ALuint, ALenum, Value*);
  noteCall();
  if (isOffset(param)) ++offsetQueries;
  library<Query>(name)(source, param, value);
}

// A start, stop, pause or rewind passed on to the library, counted, and apart.
void passOnChange(const char* name, ALuint source, bool starts) {
  noteCall();
  ++startsAndStops;
  if (starts && std::this_thread::get_id() != mainThread) ++otherStarts;
  library<void (*)(ALuint)>(name)(source);
}

}  // namespace

// Any other call the device makes, counted and passed on.
#define PASS_ON(Result, name, parameters, arguments)               \
  Result name parameters {                                         \
    noteCall();                                                    \
    static const auto next = library<Result(*) parameters>(#name); \
    return next arguments;                                         \
  }

extern "C" {

void alGetSourcei(ALuint source, ALenum param, ALint* value) { passOnQuery("alGetSourcei", source, param, value); }
void alGetSourceiv(ALuint source, ALenum param, ALint* values) { passOnQuery("alGetSourceiv", source, param, values); }
void alGetSourcef(ALuint source, ALenum param, ALfloat* value) { passOnQuery("alGetSourcef", source, param, value); }
void alGetSourcefv(ALuint source, ALenum param, ALfloat* values) {
  passOnQuery("alGetSourcefv", source, param, values);
}

void alSourcePlay(ALuint source) { passOnChange("alSourcePlay", source, true); }
void alSourceStop(ALuint source) { passOnChange("alSourceStop", source, false); }
void alSourcePause(ALuint source) { passOnChange("alSourcePause", source, false); }
void alSourceRewind(ALuint source) { passOnChange("alSourceRewind", source, false); }

PASS_ON(ALenum, alGetError, (), ())
PASS_ON(void, alGenSources, (ALsizei n, ALuint* sources), (n, sources))
PASS_ON(void, alDeleteSources, (ALsizei n, const ALuint* sources), (n, sources))
PASS_ON(void, alSourcei, (ALuint source, ALenum param, ALint value), (source, param, value))
PASS_ON(void, alSourcef, (ALuint source, ALenum param, ALfloat value), (source, param, value))
PASS_ON(void, alSource3f, (ALuint source, ALenum param, ALfloat x, ALfloat y, ALfloat z), (source, param, x, y, z))
PASS_ON(void, alSourcefv, (ALuint source, ALenum param, const ALfloat* values), (source, param, values))
PASS_ON(void, alGenBuffers, (ALsizei n, ALuint* buffers), (n, buffers))
PASS_ON(void, alDeleteBuffers, (ALsizei n, const ALuint* buffers), (n, buffers))
void alBufferData(ALuint buffer, ALenum format, const ALvoid* data, ALsizei size, ALsizei rate) {
  noteCall();
  if (std::this_thread::get_id() != mainThread) ++otherBufferFills;
  static const auto next = library<void (*)(ALuint, ALenum, const ALvoid*, ALsizei, ALsizei)>("alBufferData");
  next(buffer, format, data, size, rate);
}
PASS_ON(void, alSourceQueueBuffers, (ALuint source, ALsizei n, const ALuint* buffers), (source, n, buffers))
PASS_ON(void, alSourceUnqueueBuffers, (ALuint source, ALsizei n, ALuint* buffers), (source, n, buffers))
PASS_ON(void, alDistanceModel, (ALenum model), (model))
PASS_ON(ALboolean, alIsExtensionPresent, (const ALchar* name), (name))
ALCdevice* alcOpenDevice(const ALCchar* name) {
  ++deviceOpenings;
  noteCall();
  static const auto next = library<ALCdevice* (*)(const ALCchar*)>("alcOpenDevice");
  ALCdevice* device = next(name);
  if (device == nullptr) {
    ++deviceCloses;  // nothing to close
  } else {
    std::lock_guard lock(openedMutex);
    opened.insert(device);
  }
  return device;
}
ALCboolean alcCloseDevice(ALCdevice* device) {
  noteCall();
  {
    std::lock_guard lock(openedMutex);
    if (opened.erase(device) > 0) ++deviceCloses;
  }
  static const auto next = library<ALCboolean (*)(ALCdevice*)>("alcCloseDevice");
  return next(device);
}
PASS_ON(ALCcontext*, alcCreateContext, (ALCdevice * device, const ALCint* attributes), (device, attributes))
PASS_ON(void, alcDestroyContext, (ALCcontext * context), (context))
PASS_ON(ALCboolean, alcMakeContextCurrent, (ALCcontext * context), (context))
PASS_ON(void, alcGetIntegerv, (ALCdevice * device, ALCenum param, ALCsizei size, ALCint* values),
        (device, param, size, values))
PASS_ON(ALCboolean, alcIsExtensionPresent, (ALCdevice * device, const ALCchar* name), (device, name))
PASS_ON(ALCvoid*, alcGetProcAddress, (ALCdevice * device, const ALCchar* name), (device, name))

}  // extern "C"

#undef PASS_ON

namespace scene::media {
namespace {

constexpr int kRate = 44100;

struct Counts {
  int mainCalls = 0;
  int offsetQueries = 0;
  int startsAndStops = 0;
};

// The calls made by `work`.
template <class Work>
Counts counted(Work&& work) {
  const int main = mainCalls, offsets = offsetQueries, starts = startsAndStops;
  work();
  return {mainCalls - main, offsetQueries - offsets, startsAndStops - starts};
}

TEST(SoundFrame, WaitsOnNoMixWhilePlayingNorAtTheEnds) {
  AudioDevice& device = AudioDevice::openLoopback(kRate);
  ASSERT_EQ(device.mode(), AudioDevice::Mode::Loopback);
  // Short sounds on a buffer each, ending at different frames, and music that streams.
  std::vector<std::shared_ptr<Sound>> sounds;
  std::vector<std::shared_ptr<SoundChannel>> channels;
  for (int i = 0; i < 6; ++i) {
    sounds.push_back(testing::makeTone(200 + 100 * i));
    channels.push_back(sounds.back()->play());
  }
  auto music = testing::makeTone(16000, 0.3, 2);
  auto musicChannel = music->play(500);
  ASSERT_EQ(device.busyVoices(), 7);

  // A frame: the mix goes on, then the update and what a sound's owner asks of its channel.
  double played = 0;
  const auto frame = [&] {
    device.renderLoopback(kRate / 50);
    played += 20;
    return counted([&] {
      device.update();
      for (const auto& channel : channels) {
        channel->get_position();
        channel->get_leftPeak();
        channel->get_rightPeak();
      }
      musicChannel->get_position();
      musicChannel->get_leftPeak();
    });
  };
  // 1.5 s: every short sound ends (and completes), the music refills its queue many times.
  for (int step = 0; step < 75; ++step) {
    const Counts counts = frame();
    EXPECT_EQ(counts.mainCalls, 0) << step;
    EXPECT_EQ(counts.offsetQueries, 0) << step;
    EXPECT_EQ(counts.startsAndStops, 0) << step;
  }
  for (const auto& channel : channels) EXPECT_FALSE(channel->isPlaying());
  EXPECT_TRUE(musicChannel->isPlaying());
  EXPECT_NEAR(musicChannel->get_position(), 500 + played, 12.0);

  // Stopping a channel that plays stops its source (here, as it is posted); one whose sound
  // ended needs no stop.
  EXPECT_EQ(counted([&] { channels[0]->stop(); }).startsAndStops, 0);
  EXPECT_EQ(counted([&] { musicChannel->stop(); }).startsAndStops, 1);
  AudioDevice::shutdown();
}

// The system's output (OpenAL's null driver in the tests, which mixes in real time). The frames
// end on the sounds' completions.
class SoundOutputFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    _before = mainCalls;
    _device = &AudioDevice::openOutput(testing::untilOpenOrHung());
    if (_device->isSilent()) GTEST_SKIP() << "no sound output";
  }
  void TearDown() override {
    AudioDevice::shutdown();
    EXPECT_EQ(mainCalls - _before, 0) << "the main thread called OpenAL";
  }

  // A frame of play: the update, then what owners ask of their channels and tell them.
  void frame(const std::vector<std::shared_ptr<SoundChannel>>& channels) {
    _device->update();
    for (const auto& channel : channels) {
      channel->get_position();
      channel->get_leftPeak();
      channel->get_rightPeak();
      channel->set_soundTransform(SoundTransform(0.5, 0.2));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }

  AudioDevice* _device = nullptr;
  int _before = 0;
};

// From opening the output to closing it, with short sounds that end and music that streams, the
// main thread makes no OpenAL call: the device's own thread makes them all.
TEST_F(SoundOutputFrame, MainThreadMakesNoOpenAlCall) {
  const int otherBefore = otherCalls, startsBefore = otherStarts;
  std::vector<std::shared_ptr<Sound>> sounds;
  std::vector<std::shared_ptr<SoundChannel>> channels;
  int completions = 0;
  for (int i = 0; i < 6; ++i) {
    sounds.push_back(testing::makeTone(100 + 50 * i));
    channels.push_back(sounds.back()->play());
    channels.back()->addEventListener("soundComplete", [&](events::Event&) { ++completions; });
  }
  auto music = testing::makeTone(16000, 0.3, 2);
  channels.push_back(music->play(500));
  const auto startedAt = std::chrono::steady_clock::now();
  test_support::stepUntil([&] { return completions >= 6; }, [&] { frame(channels); });
  EXPECT_EQ(completions, 6);
  const double elapsedMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - startedAt).count();
  EXPECT_TRUE(channels.back()->isPlaying());
  // The music went on, no further than the clock since it started (the null driver mixes a
  // period or so ahead; a busy machine may start it late and mix it late).
  EXPECT_GT(channels.back()->get_position(), 500);
  EXPECT_LT(channels.back()->get_position(), 500 + elapsedMs + 200);
  channels.back()->stop();
  EXPECT_GE(otherStarts - startsBefore, 7);
  EXPECT_GT(otherCalls - otherBefore, 0);
}

// Music is refilled by the OpenAL thread: with no update from the main thread at all (as while
// it is held up), pieces go on being queued beyond the voice's buffers, in those played.
TEST_F(SoundOutputFrame, MusicIsRefilledWithoutTheMainThread) {
  auto music = testing::makeTone(16000, 0.3, 2);
  const int fillsBefore = otherBufferFills;
  auto channel = music->play();
  test_support::stepUntil([&] { return otherBufferFills - fillsBefore >= AudioDevice::kStreamChunks + 2; },
                          [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); });
  EXPECT_GE(otherBufferFills - fillsBefore, AudioDevice::kStreamChunks + 2);
  EXPECT_GT(channel->get_position(), 0.0);
  EXPECT_TRUE(channel->isPlaying());
  channel->stop();
}

// Commands posted while the OpenAL thread waits (here held in an OpenAL call, as OpenAL's lock
// holds it while its mixer is cut off mid-mix) wait for it, not the main thread; once it goes on
// it carries them out in order.
TEST_F(SoundOutputFrame, CommandsPostedWhileTheOpenAlThreadIsHeldAreCarriedOutOnceReleased) {
  auto tone = testing::makeTone(150);
  auto first = tone->play();  // the thread is at work
  {
    std::unique_lock lock(gateMutex);
    holding = true;
    ASSERT_TRUE(gateChanged.wait_for(lock, test_support::kHung, [] { return held > 0; }));
  }
  const int startsBefore = otherStarts;
  auto channel = tone->play(50);
  int completions = 0;
  channel->addEventListener("soundComplete", [&](events::Event&) { ++completions; });
  auto stopped = tone->play();
  stopped->stop();
  for (int i = 0; i < 10; ++i) frame({channel, first});
  EXPECT_EQ(otherStarts, startsBefore);  // nothing started while held
  EXPECT_TRUE(channel->isPlaying());
  EXPECT_EQ(completions, 0);
  {
    std::lock_guard lock(gateMutex);
    holding = false;
  }
  gateChanged.notify_all();

  test_support::stepUntil([&] { return completions > 0; }, [&] { frame({channel}); });
  EXPECT_EQ(completions, 1);
  EXPECT_NEAR(channel->get_position(), 150.0, 1.0);
  EXPECT_GE(otherStarts - startsBefore, 2);  // both starts, the second stopped after
  EXPECT_FALSE(stopped->isPlaying());
}

// An OpenAL thread that hangs inside OpenAL: in the opening of the output (a sound server that
// takes the connection and never answers), or later (an output that takes no more of what it
// mixes). Here the thread is held at the gate, at its next OpenAL call. The main thread waits for
// it no longer than the device's wait clock takes to count the time, and never calls OpenAL.
class SoundOutputHeld : public ::testing::Test {
 protected:
  void SetUp() override {
    AudioDevice::shutdown();
    _before = mainCalls;
  }
  void TearDown() override {
    letGo();
    // The opening ends (the thread was only held); the device closes as it would anyway.
    if (AudioDevice* device = AudioDevice::current()) {
      EXPECT_TRUE(test_support::stepUntil([&] { return !device->isOpening(); }, [&] { frame(*device); }));
    }
    AudioDevice::shutdown();
    EXPECT_EQ(mainCalls - _before, 0) << "the main thread called OpenAL";
    // A thread left behind ends by itself, before the next test holds the gate.
    EXPECT_TRUE(test_support::stepUntil([] { return deviceCloses == deviceOpenings; },
                                        [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }));
  }

  static void hold() {
    std::lock_guard lock(gateMutex);
    holding = true;
  }
  // Until the OpenAL thread stands at the gate.
  static void awaitHeld() {
    std::unique_lock lock(gateMutex);
    ASSERT_TRUE(gateChanged.wait_for(lock, test_support::kHung, [] { return held > 0; }));
  }
  static void letGo() {
    {
      std::lock_guard lock(gateMutex);
      holding = false;
    }
    gateChanged.notify_all();
  }
  // Opens the output with a wait clock that counts `step` milliseconds each time it is read.
  AudioDevice& open(double step) {
    return AudioDevice::openOutput([this, step] { return _clock += step; });
  }
  // A frame of the game's: the device's update, then a little time.
  static void frame(AudioDevice& device) {
    device.update();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }

  int _before = 0;
  double _clock = 0.0;
};

TEST_F(SoundOutputHeld, TheFirstSoundWaitsForTheOpeningABoundedTimeThenPlaysOnSilently) {
  hold();
  AudioDevice& device = open(100.0);
  // The wait ended as the clock had counted the time, not later; the output still opens.
  EXPECT_EQ(_clock, 100.0 + AudioDevice::kOpeningWaitMs);
  EXPECT_TRUE(device.isOpening());
  EXPECT_EQ(device.mode(), AudioDevice::Mode::Output);
  awaitHeld();

  // Meanwhile the sounds play silently, follow the clock and complete.
  auto tone = testing::makeTone(120);
  auto channel = tone->play();
  ASSERT_NE(channel, nullptr);
  EXPECT_TRUE(channel->isPlaying());
  int completions = 0;
  channel->addEventListener("soundComplete", [&](events::Event&) { ++completions; });
  EXPECT_TRUE(test_support::stepUntil([&] { return completions > 0; }, [&] { frame(device); }));
  EXPECT_NEAR(channel->get_position(), 120.0, 1.0);
  EXPECT_TRUE(device.isOpening());
  EXPECT_EQ(held, 1);
}

TEST_F(SoundOutputHeld, SoundsPlayingWhenTheOutputOpensStartOnItFromWhereTheyAre) {
  hold();
  AudioDevice& device = open(AudioDevice::kOpeningWaitMs);
  awaitHeld();
  auto longTone = testing::makeTone(5000);
  auto shortTone = testing::makeTone(40);
  auto playing = longTone->play(200);
  auto ended = shortTone->play();
  int completions = 0;
  ended->addEventListener("soundComplete", [&](events::Event&) { ++completions; });
  ASSERT_TRUE(test_support::stepUntil([&] { return completions > 0; }, [&] { frame(device); }));
  const double before = playing->get_position();
  EXPECT_GT(before, 200.0);
  const int startsBefore = otherStarts;

  letGo();
  ASSERT_TRUE(test_support::stepUntil([&] { return !device.isOpening(); }, [&] { frame(device); }));
  EXPECT_EQ(device.mode(), AudioDevice::Mode::Output);
  // The long tone goes on on the output, on from where the clock had taken it; the short one,
  // which ended before, is not started again.
  ASSERT_TRUE(test_support::stepUntil([&] { return otherStarts > startsBefore; }, [&] { frame(device); }));
  for (int i = 0; i < 10; ++i) frame(device);
  EXPECT_EQ(otherStarts - startsBefore, 1);
  EXPECT_TRUE(playing->isPlaying());
  EXPECT_GE(playing->get_position(), before);
  EXPECT_LT(playing->get_position(), 5000.0);
  EXPECT_FALSE(ended->isPlaying());
  playing->stop();
}

TEST_F(SoundOutputHeld, ClosingDoesNotWaitForAnOpeningThatHangs) {
  hold();
  open(AudioDevice::kOpeningWaitMs);
  awaitHeld();
  auto tone = testing::makeTone(5000);
  auto channel = tone->play();
  const int closesBefore = deviceCloses;
  const double clockBefore = _clock;
  AudioDevice::shutdown();  // as the program ends: the opening is still held
  EXPECT_EQ(AudioDevice::current(), nullptr);
  EXPECT_EQ(_clock, clockBefore);  // not even a wait
  EXPECT_FALSE(channel->isPlaying());
  EXPECT_EQ(held, 1);

  // Should the opening return after all, its thread closes what it opened, by itself.
  letGo();
  EXPECT_TRUE(test_support::stepUntil([&] { return deviceCloses > closesBefore; },
                                      [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }));
}

TEST_F(SoundOutputHeld, ClosingWaitsABoundedTimeForAThreadHeldInsideOpenAl) {
  AudioDevice& device = open(100.0);
  ASSERT_FALSE(device.isOpening());
  if (device.isSilent()) GTEST_SKIP() << "no sound output";
  auto tone = testing::makeTone(5000);
  auto channel = tone->play();
  hold();
  awaitHeld();  // at its next call: it looks at the voice that plays
  const int closesBefore = deviceCloses;
  const double clockBefore = _clock;
  AudioDevice::shutdown();
  EXPECT_EQ(_clock, clockBefore + 100.0 + AudioDevice::kClosingWaitMs);
  EXPECT_EQ(AudioDevice::current(), nullptr);
  EXPECT_EQ(held, 1);

  letGo();
  EXPECT_TRUE(test_support::stepUntil([&] { return deviceCloses > closesBefore; },
                                      [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }));
}

}  // namespace
}  // namespace scene::media

#endif  // __linux__
