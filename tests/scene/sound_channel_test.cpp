#include <gtest/gtest.h>

#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "hostkit/system/MemoryLedger.h"
#include "scene/media/AudioDevice.h"
#include "scene/media/Sound.h"
#include "sound_test_support.h"

namespace scene::media {
namespace {

using testing::loudest;
using testing::makeSound;
using testing::makeTone;

constexpr int kRate = 44100;
// OpenAL reports positions in whole mixing steps; allow a few milliseconds.
constexpr double kSlackMs = 12.0;

// Plays through an OpenAL loopback device, which mixes only when asked, so
// positions and output follow the test's own steps.
class SoundChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _device = &AudioDevice::openLoopback(kRate);
    ASSERT_EQ(_device->mode(), AudioDevice::Mode::Loopback);
  }
  void TearDown() override { AudioDevice::shutdown(); }

  // Mixes `ms` of output, then runs the frame's update.
  std::vector<int16_t> render(double ms) {
    auto out = _device->renderLoopback(static_cast<int>(ms * kRate / 1000));
    _device->update();
    return out;
  }

  // Counts "soundComplete" of a channel and checks it arrives on this thread.
  void countCompletions(const std::shared_ptr<SoundChannel>& channel, int* count) {
    const auto mainThread = std::this_thread::get_id();
    channel->addEventListener("soundComplete", [count, mainThread](events::Event&) {
      EXPECT_EQ(std::this_thread::get_id(), mainThread);
      ++*count;
    });
  }

  AudioDevice* _device = nullptr;
};

TEST_F(SoundChannelTest, PlayedSoundIsHeardAndItsPositionAdvances) {
  auto sound = makeTone(1000);
  EXPECT_EQ(sound->get_length(), 1000);
  auto channel = sound->play();
  ASSERT_NE(channel, nullptr);
  EXPECT_TRUE(channel->isPlaying());
  EXPECT_NEAR(channel->get_position(), 0.0, kSlackMs);

  const auto out = render(250);
  EXPECT_GT(loudest(out, 2, 0), 0.1);
  EXPECT_GT(loudest(out, 2, 1), 0.1);
  EXPECT_NEAR(channel->get_position(), 250.0, kSlackMs);
  render(250);
  EXPECT_NEAR(channel->get_position(), 500.0, kSlackMs);
}

TEST_F(SoundChannelTest, StopThenPlayFromStoredPositionResumesThere) {
  // Loudness rises steadily over the second, so the output tells where it plays.
  auto ramp = makeSound(1000, 1, kRate, [](size_t f, int) {
    return (static_cast<double>(f) / kRate) * std::sin(2 * std::numbers::pi * 440.0 * f / kRate);
  });
  auto first = ramp->play();
  render(480);
  const double levelBeforeStop = loudest(render(20), 2, 0);
  const double stoppedAt = first->get_position();
  EXPECT_NEAR(stoppedAt, 500.0, kSlackMs);

  first->stop();
  EXPECT_FALSE(first->isPlaying());
  render(100);
  EXPECT_DOUBLE_EQ(first->get_position(), stoppedAt);  // frozen where it stopped
  EXPECT_EQ(first->get_leftPeak(), 0.0);

  auto resumed = ramp->play(stoppedAt);
  EXPECT_NEAR(resumed->get_position(), stoppedAt, 1.0);
  const auto out = render(40);
  // Skip the first milliseconds, over which the mixer fades a new sound in.
  const double levelAfterResume = loudest(out, 2, 0, /*fromFrame=*/kRate * 20 / 1000);
  EXPECT_NEAR(levelAfterResume, levelBeforeStop, levelBeforeStop * 0.2);
  EXPECT_NEAR(resumed->get_position(), stoppedAt + 40.0, kSlackMs);
}

TEST_F(SoundChannelTest, EndDispatchesSoundCompleteOnceOnTheMainThread) {
  auto sound = makeTone(100);
  auto channel = sound->play();
  int completions = 0;
  countCompletions(channel, &completions);

  render(50);
  EXPECT_EQ(completions, 0);
  _device->renderLoopback(kRate / 10);  // past the end, before the frame's update
  EXPECT_EQ(completions, 0);            // nothing arrives from the mixer itself
  _device->update();
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(channel->isPlaying());
  EXPECT_NEAR(channel->get_position(), 100.0, 1.0);
  render(100);
  channel->stop();
  EXPECT_EQ(completions, 1);
}

TEST_F(SoundChannelTest, StoppedChannelNeverCompletes) {
  auto channel = makeTone(100)->play();
  int completions = 0;
  countCompletions(channel, &completions);
  render(30);
  channel->stop();
  render(200);
  EXPECT_EQ(completions, 0);
}

TEST_F(SoundChannelTest, ListenerMayStartTheSoundAgain) {
  // The engine loops sounds by playing again from "soundComplete".
  auto sound = makeTone(100);
  std::shared_ptr<SoundChannel> again;
  auto channel = sound->play();
  channel->addEventListener("soundComplete", [&](events::Event& ended) {
    EXPECT_EQ(ended.get_target(), channel.get());
    again = sound->play(40);
  });
  render(150);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->isPlaying());
  EXPECT_NEAR(again->get_position(), 40.0, 1.0);
  EXPECT_GT(loudest(render(30), 2, 0), 0.1);
}

TEST_F(SoundChannelTest, LoopsRepeatFromTheStartTimeBeforeCompleting) {
  auto channel = makeTone(100)->play(20, 1);
  int completions = 0;
  countCompletions(channel, &completions);
  render(110);  // the first pass (80 ms) is over: playing the repeat
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(channel->isPlaying());
  render(120);
  EXPECT_EQ(completions, 1);
}

TEST_F(SoundChannelTest, StartAtOrPastTheEndCompletesAtTheNextUpdate) {
  auto sound = makeTone(100);
  auto channel = sound->play(150);
  ASSERT_NE(channel, nullptr);
  int completions = 0;
  countCompletions(channel, &completions);
  _device->update();
  EXPECT_EQ(completions, 1);
  EXPECT_NEAR(channel->get_position(), 100.0, 1.0);
}

TEST_F(SoundChannelTest, EveryStartGetsAVoiceTheOldestGivingWay) {
  auto sound = makeTone(5000);
  std::vector<std::shared_ptr<SoundChannel>> channels;
  for (int i = 0; i < AudioDevice::kVoiceCount; ++i) channels.push_back(sound->play());
  EXPECT_EQ(_device->busyVoices(), AudioDevice::kVoiceCount);
  int oldestCompletions = 0;
  countCompletions(channels[0], &oldestCompletions);
  int secondCompletions = 0;
  countCompletions(channels[1], &secondCompletions);

  auto extra = sound->play();
  ASSERT_NE(extra, nullptr);
  EXPECT_TRUE(extra->isPlaying());
  EXPECT_FALSE(channels[0]->isPlaying());
  EXPECT_TRUE(channels[1]->isPlaying());
  EXPECT_EQ(_device->busyVoices(), AudioDevice::kVoiceCount);

  // The channel that lost its voice has ended for its owner.
  _device->update();
  EXPECT_EQ(oldestCompletions, 1);
  EXPECT_EQ(secondCompletions, 0);
  _device->update();
  EXPECT_EQ(oldestCompletions, 1);
}

// The device hands a channel out again once nobody holds it: a new play starts
// with none of the old one's listeners and its completion comes once, to its
// own owner.
TEST_F(SoundChannelTest, ChannelNobodyHoldsIsReusedWithoutItsOldListeners) {
  auto sound = makeTone(100);
  int firstCalls = 0, firstEvents = 0;
  auto first = sound->play();
  first->setCompletionHandler([&] { ++firstCalls; });
  first->addEventListener("soundComplete", [&](events::Event&) { ++firstEvents; });
  const SoundChannel* firstChannel = first.get();
  first.reset();
  render(150);
  EXPECT_EQ(firstCalls, 1);
  EXPECT_EQ(firstEvents, 1);
  EXPECT_EQ(sound->pcm().use_count(), 1);  // the kept channel does not keep the sound

  int secondCalls = 0, secondEvents = 0;
  auto second = sound->play(50);
  EXPECT_EQ(second.get(), firstChannel);  // the same object, started over
  EXPECT_TRUE(second->isPlaying());
  EXPECT_NEAR(second->get_position(), 50.0, 1.0);
  second->setCompletionHandler([&] { ++secondCalls; });
  countCompletions(second, &secondEvents);
  render(100);
  render(100);
  EXPECT_EQ(secondCalls, 1);
  EXPECT_EQ(secondEvents, 1);
  EXPECT_EQ(firstCalls, 1);
  EXPECT_EQ(firstEvents, 1);
}

// A handle still held keeps its channel: a newer sound gets another, which
// nothing done through the old handle reaches.
TEST_F(SoundChannelTest, StaleHandleCannotReachANewerSound) {
  auto sound = makeTone(100, 0.5);
  auto stale = sound->play();
  int staleCompletions = 0;
  countCompletions(stale, &staleCompletions);
  render(150);
  ASSERT_EQ(staleCompletions, 1);

  auto fresh = makeTone(1000, 0.5)->play();
  int freshCompletions = 0;
  countCompletions(fresh, &freshCompletions);
  EXPECT_NE(fresh, stale);
  stale->stop();
  stale->set_soundTransform(SoundTransform(0.0, 0.0));
  EXPECT_TRUE(fresh->isPlaying());
  EXPECT_EQ(fresh->get_soundTransform().volume, 1.0);
  EXPECT_GT(loudest(render(100), 2, 0), 0.2);
  EXPECT_NEAR(stale->get_position(), 100.0, 1.0);
  for (int step = 0; step < 20 && freshCompletions == 0; ++step) render(100);
  EXPECT_EQ(freshCompletions, 1);
  EXPECT_EQ(staleCompletions, 1);
}

// A channel that lost its voice to a newer sound is not handed out before its
// completion has gone to its owner, even when nobody holds it.
TEST_F(SoundChannelTest, ChannelThatLostItsVoiceCompletesBeforeReuse) {
  auto sound = makeTone(5000);
  int calls = 0;
  const SoundChannel* oldest = nullptr;
  for (int i = 0; i < AudioDevice::kVoiceCount; ++i) {
    auto channel = sound->play();
    channel->setCompletionHandler([&] { ++calls; });
    if (i == 0) oldest = channel.get();
  }
  auto extra = sound->play();
  EXPECT_NE(extra.get(), oldest);
  EXPECT_EQ(calls, 0);
  _device->update();
  EXPECT_EQ(calls, 1);
  extra->stop();
  extra.reset();
  auto next = sound->play();  // the freed voice; a channel nobody holds
  _device->update();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(next->isPlaying());
}

TEST_F(SoundChannelTest, TransformAppliesAtOnce) {
  auto channel = makeTone(2000, 0.5)->play();
  EXPECT_GT(loudest(render(50), 2, 0), 0.1);

  // The mixer glides to a new gain over the block it mixes next (up to 2048
  // frames when a loopback renders a long block), so look after that.
  const size_t settled = kRate * 60 / 1000;
  channel->set_soundTransform(SoundTransform(0.0, 0.0));
  EXPECT_LT(loudest(render(100), 2, 0, settled), 0.002);

  channel->set_soundTransform(SoundTransform(1.0, -1.0));  // hard left
  const auto left = render(100);
  EXPECT_GT(loudest(left, 2, 0, settled), 0.2);
  EXPECT_LT(loudest(left, 2, 1, settled), 0.05);
  EXPECT_EQ(channel->get_soundTransform().pan, -1.0);
}

TEST_F(SoundChannelTest, LongSoundStreamsFromItsOwnSamples) {
  using hostkit::system::MemoryLedger;
  // Long enough to stream; loudness rises over its length, so the output tells where it plays.
  constexpr double kLengthMs = 16000;
  auto ramp = makeSound(kLengthMs, 2, kRate, [](size_t f, int) {
    const double t = static_cast<double>(f) / kRate;
    return (0.1 + 0.05 * t) * std::sin(2 * std::numbers::pi * 440.0 * t);
  });
  const auto levelAt = [](double ms) { return 0.1 + 0.05 * ms / 1000.0; };
  const std::int64_t buffersBefore = MemoryLedger::bytes(MemoryLedger::SOUND_BUFFERS);
  auto channel = ramp->play(1000);
  int completions = 0;
  countCompletions(channel, &completions);
  // OpenAL holds the queued pieces only, not a copy of the sound.
  const auto soundBytes = static_cast<std::int64_t>(kLengthMs * kRate / 1000) * 2 * 2;
  EXPECT_LT(MemoryLedger::bytes(MemoryLedger::SOUND_BUFFERS) - buffersBefore, soundBytes / 4);

  // Frame by frame past several refills: the right part of the sound, the position with it.
  double played = 1000;
  for (int step = 0; step < 40; ++step) {
    const auto out = render(50);
    played += 50;
    EXPECT_NEAR(channel->get_position(), played, kSlackMs) << step;
    if (step > 0) {
      EXPECT_NEAR(loudest(out, 2, 0), levelAt(played - 25), 0.02) << step;
    }
  }
  // The main thread held up for 3 s (no update meanwhile): the queue outlasts it. Every 50 ms of
  // the output is the sound at the place it has reached, and the position went on with the output.
  {
    const auto stalled = _device->renderLoopback(3000 * kRate / 1000);
    constexpr size_t kBlock = kRate / 20;
    for (size_t block = 0; (block + 1) * kBlock <= stalled.size() / 2; ++block) {
      const std::vector<int16_t> part(stalled.begin() + std::ptrdiff_t(block * kBlock * 2),
                                      stalled.begin() + std::ptrdiff_t((block + 1) * kBlock * 2));
      EXPECT_NEAR(loudest(part, 2, 0), levelAt(played + 50.0 * double(block) + 25), 0.02) << block;
    }
    played += 3000;
    EXPECT_NEAR(channel->get_position(), played, kSlackMs);
    _device->update();
    EXPECT_NEAR(channel->get_position(), played, kSlackMs);
    const auto out = render(100);
    played += 100;
    EXPECT_NEAR(loudest(out, 2, 0), levelAt(played - 50), 0.02);
    EXPECT_NEAR(channel->get_position(), played, kSlackMs);
  }
  // Refilled again, frame by frame.
  for (int step = 0; step < 30; ++step) {
    render(50);
    played += 50;
  }
  // A stall longer than the queue runs it dry: the sound goes on from where the queue ended.
  render(5000);
  const double resumedAt = channel->get_position();
  EXPECT_GT(resumedAt, played + 3000);
  EXPECT_LT(resumedAt, played + 5000);
  const auto out = render(100);
  EXPECT_NEAR(loudest(out, 2, 0, kRate * 20 / 1000), levelAt(resumedAt + 60), 0.03);
  EXPECT_NEAR(channel->get_position(), resumedAt + 100, kSlackMs);
  EXPECT_EQ(completions, 0);

  // On to the end: one completion, at the sound's length.
  for (int step = 0; step < 200 && completions == 0; ++step) render(100);
  EXPECT_EQ(completions, 1);
  EXPECT_NEAR(channel->get_position(), kLengthMs, 1.0);
  EXPECT_FALSE(channel->isPlaying());
}

TEST_F(SoundChannelTest, PeaksFollowTheSoundVolumeAndPan) {
  auto sound = makeTone(1000, 0.5);
  const SoundTransform transform(0.8, 0.5);  // right side full, left halved
  auto channel = sound->play(0, 0, &transform);
  render(100);
  EXPECT_NEAR(channel->get_rightPeak(), 0.5 * 0.8, 0.01);
  EXPECT_NEAR(channel->get_leftPeak(), 0.5 * 0.8 * 0.5, 0.01);
  channel->stop();
  EXPECT_EQ(channel->get_leftPeak(), 0.0);
  EXPECT_EQ(channel->get_rightPeak(), 0.0);
}

// ---- sounds decoded as they play -------------------------------------------

const std::string kTonePath = std::string(KESTRUNE_TEST_DATA) + "/sound_tone.ogg";

// The test tone kept as Ogg Vorbis and decoded as it plays, whatever its
// length, and the same tone decoded whole.
std::shared_ptr<Sound> streamedTone() {
  DecodedSound decoded = loadSound(testing::readFile(kTonePath), 0);
  EXPECT_TRUE(decoded.pcm.decodesAsItPlays());
  return std::make_shared<Sound>(std::move(decoded));
}
PcmData wholeTone() { return decodeOggVorbis(testing::readFile(kTonePath)).pcm; }

// A sound of the given frames of a decoded one, one range after the other.
std::shared_ptr<Sound> joined(const PcmData& pcm, std::initializer_list<std::pair<size_t, size_t>> ranges) {
  DecodedSound out;
  out.pcm.sampleRate = pcm.sampleRate;
  out.pcm.channels = pcm.channels;
  const auto channels = static_cast<size_t>(pcm.channels);
  for (const auto& [from, to] : ranges)
    out.pcm.samples.insert(out.pcm.samples.end(), pcm.samples.begin() + static_cast<long>(from * channels),
                           pcm.samples.begin() + static_cast<long>(to * channels));
  return std::make_shared<Sound>(std::move(out));
}

// The largest difference between two outputs, in 1/32768.
int largestDifference(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
  int largest = a.size() == b.size() ? 0 : 32768;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) largest = std::max(largest, std::abs(a[i] - b[i]));
  return largest;
}

// What a sound plays, frame by frame through updates of `stepMs`, from a new
// device: the output and the number of completions.
std::pair<std::vector<int16_t>, int> playedOutput(const std::function<std::shared_ptr<SoundChannel>()>& play,
                                                  double totalMs, double stepMs) {
  AudioDevice& device = AudioDevice::openLoopback(kRate);
  auto channel = play();
  int completions = 0;
  channel->addEventListener("soundComplete", [&](events::Event&) { ++completions; });
  std::vector<int16_t> out;
  for (double ms = 0; ms < totalMs; ms += stepMs) {
    const auto block = device.renderLoopback(static_cast<int>(stepMs * kRate / 1000));
    out.insert(out.end(), block.begin(), block.end());
    device.update();
  }
  return {out, completions};
}

TEST(DecodedAsItPlays, OnlyLongOggSoundsKeepTheirBytes) {
  const std::vector<uint8_t> bytes = testing::readFile(kTonePath);
  const DecodedSound whole = loadSound(bytes);  // half a second: decoded whole
  EXPECT_FALSE(whole.pcm.decodesAsItPlays());
  const DecodedSound kept = loadSound(bytes, 0);
  ASSERT_TRUE(kept.pcm.decodesAsItPlays());
  EXPECT_TRUE(kept.pcm.samples.empty());
  EXPECT_EQ(kept.pcm.heldBytes(), bytes.size());
  EXPECT_EQ(kept.pcm.frames(), whole.pcm.frames());
  EXPECT_EQ(kept.id3.songName, "Test Tone");
  const auto wav = testing::wavBytes(1, 1, 8000, 16, std::vector<uint8_t>(40000, 0));
  EXPECT_FALSE(loadSound(wav, 0).pcm.decodesAsItPlays());
}

TEST(DecodedAsItPlays, SoundsGivenTheOwnerOfTheirBytesReadThemWhereTheyAre) {
  auto bytes = std::make_shared<const std::vector<uint8_t>>(testing::readFile(kTonePath));
  const DecodedSound copied = loadSound(*bytes, 0);
  const DecodedSound held = loadSound(*bytes, bytes, 0);
  ASSERT_TRUE(held.pcm.decodesAsItPlays());
  EXPECT_EQ(held.pcm.vorbis.data(), bytes->data());
  EXPECT_EQ(held.pcm.heldBytes(), 0u) << "the bytes are their owner's, not the sound's";
  EXPECT_EQ(held.pcm.vorbisOwner, bytes);
  EXPECT_NE(copied.pcm.vorbis.data(), bytes->data());
  EXPECT_EQ(copied.pcm.heldBytes(), bytes->size());
  // Both decode to the same samples.
  std::vector<std::vector<int16_t>> decoded;
  for (const DecodedSound* sound : {&copied, &held}) {
    VorbisReader reader(std::make_shared<const PcmData>(sound->pcm));
    std::vector<int16_t> out(sound->pcm.frames() * size_t(sound->pcm.channels));
    EXPECT_EQ(reader.read(out.data(), sound->pcm.frames()), sound->pcm.frames());
    decoded.push_back(std::move(out));
  }
  EXPECT_EQ(decoded[0], decoded[1]);
}

// A repeat follows the end in the queue: the output across the loop point is
// the whole-decoded sound's end followed by its loop start, with no gap.
TEST(DecodedAsItPlays, LoopPointIsSeamless) {
  const PcmData whole = wholeTone();
  constexpr double loopStartMs = 100;
  const auto loopStart = static_cast<size_t>(whole.sampleRate / 10);
  auto streamed = streamedTone();
  auto reference = joined(whole, {{loopStart, whole.frames()}, {loopStart, whole.frames()}});
  const double totalMs = 2 * (whole.lengthMs() - loopStartMs) + 100;
  const auto [looped, loopedCompletions] = playedOutput([&] { return streamed->play(loopStartMs, 1); }, totalMs, 20);
  const auto [expected, expectedCompletions] = playedOutput([&] { return reference->play(); }, totalMs, 20);
  AudioDevice::shutdown();
  EXPECT_EQ(loopedCompletions, 1);
  EXPECT_EQ(expectedCompletions, 1);
  EXPECT_GT(loudest(expected, 2, 0), 0.3);
  EXPECT_LE(largestDifference(looped, expected), 2);
}

// Stopped and played again, a track starts at its start; its decoder goes
// when it stops, ends or its device closes.
TEST(DecodedAsItPlays, RestartsAtItsStartAndLetsItsDecoderGo) {
  auto streamed = streamedTone();
  auto reference = joined(wholeTone(), {{0, wholeTone().frames()}});
  const std::vector<int16_t> expected = playedOutput([&] { return reference->play(); }, 200, 20).first;
  const auto restarted = playedOutput(
      [&] {
        auto first = streamed->play();
        AudioDevice::get().renderLoopback(kRate / 4);
        AudioDevice::get().update();
        EXPECT_GT(first->get_position(), 200.0);
        first->stop();
        EXPECT_EQ(streamed->pcm().use_count(), 1);      // the decoder and its hold on the sound are gone
        AudioDevice::get().renderLoopback(kRate / 50);  // the stopped voice's last fade
        auto again = streamed->play();
        EXPECT_EQ(again->get_position(), 0.0);
        return again;
      },
      200, 20);
  EXPECT_LE(largestDifference(restarted.first, expected), 2);

  struct Case {
    const char* name;
    std::function<void(AudioDevice&, SoundChannel&)> end;
  };
  const Case cases[] = {
      {"stop", [](AudioDevice&, SoundChannel& channel) { channel.stop(); }},
      {"end",
       [](AudioDevice& device, SoundChannel&) {
         for (int i = 0; i < 20; ++i) {
           device.renderLoopback(kRate / 20);
           device.update();
         }
       }},
      {"device closed", [](AudioDevice&, SoundChannel&) { AudioDevice::shutdown(); }},
  };
  for (const Case& c : cases) {
    AudioDevice& device = AudioDevice::openLoopback(kRate);
    auto channel = streamed->play();
    device.renderLoopback(kRate / 10);
    device.update();
    EXPECT_GT(streamed->pcm().use_count(), 1) << c.name;
    c.end(device, *channel);
    EXPECT_FALSE(channel->isPlaying()) << c.name;
    EXPECT_EQ(streamed->pcm().use_count(), 1) << c.name;
  }
  AudioDevice::shutdown();
}

// Level meters read the decoded pieces: the same levels as the sound decoded whole.
TEST(DecodedAsItPlays, PeaksFollowTheDecodedPieces) {
  AudioDevice& device = AudioDevice::openLoopback(kRate);
  auto streamed = streamedTone()->play();
  auto whole = joined(wholeTone(), {{0, wholeTone().frames()}})->play();
  device.renderLoopback(kRate / 10);
  device.update();
  EXPECT_GT(whole->get_leftPeak(), 0.5);
  EXPECT_NEAR(streamed->get_leftPeak(), whole->get_leftPeak(), 0.05);
  EXPECT_NEAR(streamed->get_rightPeak(), whole->get_rightPeak(), 0.05);
  streamed->stop();
  EXPECT_EQ(streamed->get_leftPeak(), 0.0);
  AudioDevice::shutdown();
}

TEST(Sound, EmptySoundPlaysNothing) {
  Sound empty;
  EXPECT_EQ(empty.get_length(), 0);
  EXPECT_EQ(empty.play(), nullptr);
}

// Without a sound output, channels follow the clock and complete all the same.
TEST(SilentAudio, ChannelsAdvanceWithTheClockAndComplete) {
  double clock = 1000.0;
  AudioDevice& device = AudioDevice::openSilent([&clock] { return clock; });
  EXPECT_TRUE(device.isSilent());
  auto sound = makeTone(200);
  auto channel = sound->play(50);
  ASSERT_NE(channel, nullptr);
  int completions = 0;
  channel->addEventListener("soundComplete", [&](events::Event&) { ++completions; });
  EXPECT_NEAR(channel->get_position(), 50.0, 0.1);

  clock += 100;
  device.update();
  EXPECT_NEAR(channel->get_position(), 150.0, 0.1);
  EXPECT_EQ(completions, 0);

  channel->stop();
  clock += 30;
  EXPECT_NEAR(channel->get_position(), 150.0, 0.1);
  auto resumed = sound->play(channel->get_position());
  resumed->addEventListener("soundComplete", [&](events::Event&) { ++completions; });
  clock += 60;
  device.update();
  EXPECT_EQ(completions, 1);
  EXPECT_NEAR(resumed->get_position(), 200.0, 0.1);
  AudioDevice::shutdown();
}

// Nothing opens the system's output until a sound plays: then the first play
// opens it, and that play is on it.
TEST(AudioOutput, OpensWithTheFirstSoundPlayed) {
  AudioDevice::shutdown();
  EXPECT_EQ(AudioDevice::current(), nullptr);
  auto sound = makeTone(200);
  auto channel = sound->play();
  ASSERT_NE(AudioDevice::current(), nullptr);
  EXPECT_NE(AudioDevice::current()->mode(), AudioDevice::Mode::Loopback);
  ASSERT_NE(channel, nullptr);
  AudioDevice::shutdown();
  EXPECT_EQ(AudioDevice::current(), nullptr);
}

// With no sound device (here an ALSA set-up that names none) the program
// says so in one line of its own; neither OpenAL nor the ALSA library adds
// theirs. Run in a fresh process, before anything has started OpenAL.
TEST(SilentAudio, NoDeviceIsOneLineOfOurs) {
#if defined(_WIN32)
  GTEST_SKIP() << "the sound set-up that names no device is ALSA's, which only Linux has";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string noCards = ::testing::TempDir() + "kestrune-no-sound-cards.conf";
  std::FILE* empty = std::fopen(noCards.c_str(), "w");
  ASSERT_NE(empty, nullptr);
  std::fclose(empty);
  EXPECT_EXIT(
      {
        setenv("ALSOFT_DRIVERS", "alsa", 1);
        setenv("ALSA_CONFIG_PATH", noCards.c_str(), 1);
        unsetenv("ALSOFT_LOGLEVEL");
        const bool silent = AudioDevice::openOutput(testing::untilOpenOrHung()).isSilent();
        AudioDevice::shutdown();
        std::fflush(stderr);
        _exit(silent ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "^No sound device: playing silently\n$");
  std::remove(noCards.c_str());
#endif
}

}  // namespace
}  // namespace scene::media
