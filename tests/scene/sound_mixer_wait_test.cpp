// What the frame's work asks of OpenAL: nothing that waits on its mixer. Asking for a source's
// offset waits for a mix in progress to end; starting or stopping a source takes the lock the
// mixer holds while it mixes. This program's own definitions of those OpenAL calls count them
// and pass them on to the library.
#include <gtest/gtest.h>

#include <AL/al.h>
#include <AL/alext.h>

#include <memory>
#include <vector>

#include "scene/media/AudioDevice.h"
#include "scene/media/Sound.h"
#include "sound_test_support.h"

#if defined(__linux__)
#include <dlfcn.h>

namespace {

int offsetQueries = 0;
int startsAndStops = 0;

bool isOffset(ALenum param) {
  return param == AL_SEC_OFFSET || param == AL_SAMPLE_OFFSET || param == AL_BYTE_OFFSET ||
         param == AL_SAMPLE_OFFSET_LATENCY_SOFT || param == AL_SEC_OFFSET_LATENCY_SOFT;
}

template <class Function>
Function library(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// A query passed on to the library's own definition, counted when it asks for an offset.
template <class Value>
void passOn(const char* name, ALuint source, ALenum param, Value* value) {
  using Query = void (*)(ALuint, ALenum, Value*);
  if (isOffset(param)) ++offsetQueries;
  library<Query>(name)(source, param, value);
}

// A start, stop, pause or rewind passed on to the library, counted.
void countedChange(const char* name, ALuint source) {
  ++startsAndStops;
  library<void (*)(ALuint)>(name)(source);
}

}  // namespace

extern "C" {

void alGetSourcei(ALuint source, ALenum param, ALint* value) { passOn("alGetSourcei", source, param, value); }
void alGetSourceiv(ALuint source, ALenum param, ALint* values) { passOn("alGetSourceiv", source, param, values); }
void alGetSourcef(ALuint source, ALenum param, ALfloat* value) { passOn("alGetSourcef", source, param, value); }
void alGetSourcefv(ALuint source, ALenum param, ALfloat* values) { passOn("alGetSourcefv", source, param, values); }

void alSourcePlay(ALuint source) { countedChange("alSourcePlay", source); }
void alSourceStop(ALuint source) { countedChange("alSourceStop", source); }
void alSourcePause(ALuint source) { countedChange("alSourcePause", source); }
void alSourceRewind(ALuint source) { countedChange("alSourceRewind", source); }

}  // extern "C"

namespace scene::media {
namespace {

constexpr int kRate = 44100;

struct Counts {
  int offsetQueries = 0;
  int startsAndStops = 0;
};

// The calls made by `work`.
template <class Work>
Counts counted(Work&& work) {
  const int offsets = offsetQueries, starts = startsAndStops;
  work();
  return {offsetQueries - offsets, startsAndStops - starts};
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
    EXPECT_EQ(counts.offsetQueries, 0) << step;
    EXPECT_EQ(counts.startsAndStops, 0) << step;
  }
  for (const auto& channel : channels) EXPECT_FALSE(channel->isPlaying());
  EXPECT_TRUE(musicChannel->isPlaying());
  EXPECT_NEAR(musicChannel->get_position(), 500 + played, 12.0);

  // Stopping a channel that plays stops its source; one whose sound ended needs no stop.
  EXPECT_EQ(counted([&] { channels[0]->stop(); }).startsAndStops, 0);
  EXPECT_EQ(counted([&] { musicChannel->stop(); }).startsAndStops, 1);
  AudioDevice::shutdown();
}

}  // namespace
}  // namespace scene::media

#endif  // __linux__
