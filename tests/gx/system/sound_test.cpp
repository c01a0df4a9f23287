/*
 * Drives GxSound and GxSoundGroup against a silent audio device, with no real playback and no
 * waiting. Time is the fixture's now, which the device reads through a callback, so a test jumps
 * to any moment with at() and then compares positions, flags and completion counts with exact
 * figures. An end shows only after the device has been updated, which is why the tests call at()
 * rather than setting the clock alone. Fades run on a separate tween manager that one test
 * installs and updates in seconds.
 */
#include "gx/system/GxSound.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "gx/GxG.h"
#include "gx/tweens/GxTween.h"
#include "gx/tweens/GxTweenManager.h"
#include "scene/media/AudioDevice.h"
#include "scene/sound_test_support.h"

namespace gx::system {
namespace {

using scene::media::AudioDevice;
using scene::media::Sound;
using scene::media::testing::makeTone;

// Sounds on a silent device whose clock the test moves: positions follow the
// clock, and ends are reported by the device's update, as in a frame.
class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The callback captures the fixture and reads now at each call, so a plain assignment to now
    // moves the device's clock. The device must therefore be shut down before the fixture goes,
    // which TearDown does.
    AudioDevice::openSilent([this] { return now; });
  }
  void TearDown() override {
    AudioDevice::shutdown();
    // The pointer is static and would otherwise carry over into the next test of the same process.
    GxG::sound = nullptr;
  }

  // Moves the clock to ms, lets ended channels report, then updates the sound.
  void at(double ms, GxSound& sound) {
    // The time is an absolute reading, not a step. The device update covers the whole device, but
    // only the sound passed in gets its own update.
    now = ms;
    AudioDevice::get().update();
    sound.update(0);
  }

  // The volume handed to the channel: the sound's own volume times that of its group, if it has
  // one.
  double applied(const GxSound& sound) const { return sound.get_transform()->volume; }

  double now = 0;
};

TEST_F(SoundTest, NewSoundIsEmptyUntilLoaded) {
  GxSound sound;
  EXPECT_FALSE(sound.get_exists());
  EXPECT_FALSE(sound.get_active());
  EXPECT_TRUE(sound.get_alive());
  // Playing before anything is loaded must be harmless and leave the sound stopped.
  sound.play();
  EXPECT_FALSE(sound.get_playing());

  sound.loadEmbedded(makeTone(2000));
  EXPECT_TRUE(sound.get_exists());
  EXPECT_FALSE(sound.get_active());
  EXPECT_EQ(sound.get_length(), 2000);
  // Loading presets the end time to the full length.
  EXPECT_EQ(sound.endTime, 2000);
}

TEST_F(SoundTest, UnknownAssetIdLoadsASilentSound) {
  GxSound sound;
  // An unknown id still counts as loaded. The sound exists with length 0, and play() then leaves
  // it stopped instead of failing.
  sound.loadEmbedded("assets/sounds/no_such_sound.wav");
  EXPECT_TRUE(sound.get_exists());
  EXPECT_EQ(sound.get_length(), 0);
  EXPECT_EQ(sound.endTime, 0);
  sound.play();
  EXPECT_FALSE(sound.get_playing());
}

// Sounds by address are read from local files only; every other address, and
// anything that is not a regular file, gives a silent sound without reading it.
TEST_F(SoundTest, StreamsReadOnlyLocalRegularFiles) {
  // The process id keeps test processes that run at the same time out of each other's folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kestrune_stream_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "tone.wav").string();
  {
    std::vector<uint8_t> samples(44100 * 2, 0);  // one second of 16-bit mono silence
    std::vector<uint8_t> wav = scene::media::testing::wavBytes(1, 1, 44100, 16, samples);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // any case reads the file.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
  }
  const struct {
    std::string url;
    double length;
  } cases[] = {
      {file, 1000},
      {"file://" + file, 1000},
      {"file://localhost" + file, 1000},
      {"http://example.com" + file, 0},
      {"https://localhost" + file, 0},
      {"file://otherhost" + file, 0},
      {"file://relative/tone.wav", 0},
      {folder.string(), 0},
      {"/dev/zero", 0},
      {(folder / "missing.wav").string(), 0},
      {"", 0},
  };
  for (const auto& c : cases) {
#if defined(_WIN32)
    // A Windows path has no file address of this form (Windows' are file:///C:/...).
    if (c.url.starts_with("file://localhost") || c.url == "file://" + file) continue;
#endif
    GxSound sound;
    sound.loadStream(c.url);
    EXPECT_TRUE(sound.get_exists()) << c.url;
    EXPECT_EQ(sound.get_length(), c.length) << c.url;
  }
  // With an error code the removal does not throw, so a failed cleanup cannot fail the test.
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

TEST_F(SoundTest, VolumeIsClampedAndMultipliedWithGroup) {
  GxSound sound;
  sound.loadEmbedded(makeTone(1000));
  struct Case {
    double given;
    double stored;
  };
  for (Case c : {Case{1.5, 1}, Case{-0.2, 0}, Case{0.4, 0.4}}) {
    // The setter returns the value given, not the one stored: 1.5 comes back as 1.5 while the
    // volume becomes 1.
    EXPECT_EQ(sound.set_volume(c.given), c.given);
    EXPECT_DOUBLE_EQ(sound.get_volume(), c.stored);
    EXPECT_DOUBLE_EQ(applied(sound), c.stored);
  }
  // The loop left the sound at 0.4, so a group volume of 2 gives 0.8 and one of 0.5 gives 0.2. The
  // group's 2 is not cut to 1.
  GxSoundGroup group(2);
  sound.set_group(&group);
  EXPECT_DOUBLE_EQ(applied(sound), 0.8);
  group.set_volume(0.5);
  EXPECT_DOUBLE_EQ(applied(sound), 0.2);
}

TEST_F(SoundTest, PlayOnAPlayingSoundChangesNothingButForcedRestartDoes) {
  GxSound sound;
  sound.loadEmbedded(makeTone(5000));
  sound.play(false, 0, 4000.0);
  at(300, sound);
  EXPECT_NEAR(sound.get_time(), 300, 1);
  // An unforced play() has no end time of its own; had it restarted the sound, the 4000 would be
  // lost.
  sound.play();
  EXPECT_EQ(sound.endTime, 4000);  // untouched
  at(400, sound);
  EXPECT_NEAR(sound.get_time(), 400, 1);

  // The forced restart happens at clock 400 from position 500, so at 600 the position is 500 + 200
  // = 700. No end time is passed, which clears the old one.
  sound.play(true, 500);
  EXPECT_FALSE(sound.endTime.has_value());
  at(600, sound);
  EXPECT_NEAR(sound.get_time(), 700, 1);
}

TEST_F(SoundTest, PauseKeepsThePositionAndPlayResumesThere) {
  GxSound sound;
  sound.loadEmbedded(makeTone(5000));
  sound.play();
  at(1200, sound);
  sound.pause();
  EXPECT_FALSE(sound.get_playing());
  EXPECT_FALSE(sound.get_active());
  EXPECT_TRUE(sound.get_paused());
  // 1800 ms pass on the clock while the sound is paused, and none of them may count.
  at(3000, sound);
  EXPECT_NEAR(sound.get_time(), 1200, 1);

  // Playback goes on at clock 3000 from 1200, so 3100 reads 1300; starting at the 2000 passed here
  // would read 2100.
  sound.play(false, 2000);  // the paused position wins
  at(3100, sound);
  EXPECT_NEAR(sound.get_time(), 1300, 1);

  sound.pause();
  sound.resume();
  at(3200, sound);
  EXPECT_NEAR(sound.get_time(), 1400, 1);
}

TEST_F(SoundTest, LoopRestartsAtLoopTimeAndCompletesEachTime) {
  GxSound sound;
  int completions = 0;
  sound.loadEmbedded(makeTone(2000), true, false, [&] { ++completions; });
  // The first pass runs from 0 to 2000, later ones only from 1000 to 2000. They end at clock 2000
  // and 3000, so 2500 reads 1000 + 500 = 1500 and 3100 reads 1100.
  sound.loopTime = 1000;
  sound.play();
  at(2000, sound);
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(sound.get_playing());
  at(2500, sound);
  EXPECT_NEAR(sound.get_time(), 1500, 1);
  at(3000, sound);
  EXPECT_EQ(completions, 2);
  at(3100, sound);
  EXPECT_NEAR(sound.get_time(), 1100, 1);
}

TEST_F(SoundTest, EndTimeEndsTheSoundAndALoopKeepsIt) {
  GxSound once;
  once.loadEmbedded(makeTone(5000));
  once.play(false, 0, 3000.0);
  // One millisecond before the end time the sound must still play; at 3000 it stops, although its
  // data lasts 5000.
  at(2999, once);
  EXPECT_TRUE(once.get_playing());
  at(3000, once);
  EXPECT_FALSE(once.get_playing());
  EXPECT_TRUE(once.get_exists());
  EXPECT_EQ(once.get_time(), 0);

  // The clock may go back here because the first sound has already ended.
  now = 0;
  GxSound looped;
  looped.loadEmbedded(makeTone(5000), true);
  looped.loopTime = 1000;
  looped.play(false, 0, 3000.0);
  at(3000, looped);
  EXPECT_TRUE(looped.get_playing());
  EXPECT_EQ(looped.endTime, 3000);
  // If the loop had dropped the end time, the sound would run on past 3000 and read 3010 at clock
  // 5010 instead of 1010.
  at(5000, looped);  // 1000 + 2000: the end time again
  at(5010, looped);
  EXPECT_NEAR(looped.get_time(), 1010, 1);
}

TEST_F(SoundTest, AutoDestroyResetsAtTheEnd) {
  struct Case {
    bool autoDestroy;
    bool existsAfter;
  };
  for (Case c : {Case{true, false}, Case{false, true}}) {
    now = 0;
    GxSound sound;
    sound.loadEmbedded(makeTone(500), false, c.autoDestroy);
    sound.play();
    at(600, sound);
    EXPECT_FALSE(sound.get_playing());
    EXPECT_EQ(sound.get_exists(), c.existsAfter) << c.autoDestroy;
    // A sound that destroyed itself has nothing left to play, while one that merely ended can
    // start again, from 0 and not from where it stopped.
    sound.play();
    EXPECT_EQ(sound.get_playing(), c.existsAfter);
    if (c.existsAfter) {
      EXPECT_EQ(sound.get_time(), 0);
    }
  }
}

TEST_F(SoundTest, FocusLossResumesOnlyWhatItPaused) {
  GxSound playing, pausedByGame;
  playing.loadEmbedded(makeTone(5000));
  pausedByGame.loadEmbedded(makeTone(5000));
  playing.play();
  pausedByGame.play();
  at(1000, playing);
  // Paused before the focus is lost, so regaining the focus must leave this sound alone.
  pausedByGame.pause();

  playing.onFocusLost();
  pausedByGame.onFocusLost();
  EXPECT_FALSE(playing.get_playing());
  at(4000, playing);
  playing.onFocus();
  pausedByGame.onFocus();
  EXPECT_TRUE(playing.get_playing());
  EXPECT_FALSE(pausedByGame.get_playing());
  // The 3000 ms without focus are not counted: 1000 before the loss plus 100 after the return.
  at(4100, playing);
  EXPECT_NEAR(playing.get_time(), 1100, 1);
}

TEST_F(SoundTest, RefusedStartLeavesTheSoundLoadedButInactive) {
  // An empty platform sound gives no channel.
  GxSound sound;
  sound.loadEmbedded(std::make_shared<Sound>());
  // The start fails only when the channel is asked for, so the sound must end up inactive without
  // being unloaded.
  sound.play();
  EXPECT_FALSE(sound.get_playing());
  EXPECT_FALSE(sound.get_active());
  EXPECT_TRUE(sound.get_exists());
}

TEST_F(SoundTest, GroupMembershipFollowsTheSound) {
  GxSound sound;
  GxSoundGroup a, b;
  // add() reports whether the group changed, so a second add gives false. It also sets the sound's
  // own link to the group.
  EXPECT_TRUE(a.add(&sound));
  EXPECT_FALSE(a.add(&sound));
  EXPECT_EQ(sound.get_group(), &a);
  // Changing the group takes the sound out of the old list as well, so it is never in both.
  sound.set_group(&b);
  EXPECT_TRUE(a.sounds.empty());
  ASSERT_EQ(b.sounds.size(), 1u);
  EXPECT_TRUE(b.remove(&sound));
  EXPECT_FALSE(b.remove(&sound));
  EXPECT_EQ(sound.get_group(), nullptr);
}

TEST_F(SoundTest, FadeReplacesARunningFadeAndItsHandleEndsWithIt) {
  tweens::GxTweenManager manager;
  // The fades register with this static pointer, so it must be set before the first one starts.
  tweens::GxTween::globalManager = &manager;
  GxSound sound;
  sound.loadEmbedded(makeTone(5000));
  sound.play();
  int done = 0;
  sound.fadeOut(1, 0, [&] { ++done; });
  auto first = sound.fadeTween.get();
  manager.update(0.5);
  EXPECT_NEAR(sound.get_volume(), 0.5, 1e-9);

  // The new fade starts from the current volume, 0.5, so half of its second brings it to 0.25. The
  // replaced fade must not call its callback, which is why done ends at 1 and not 2.
  sound.fadeOut(1, 0, [&] { ++done; });
  EXPECT_TRUE(first->isDestroyed() || first->finished);
  manager.update(0.5);
  EXPECT_NEAR(sound.get_volume(), 0.25, 1e-9);
  // 0.5 + 0.6 seconds exceed the fade's one second, so it finishes here and the handle is emptied.
  manager.update(0.6);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(sound.get_volume(), 0);
  EXPECT_TRUE(sound.get_playing());  // a fade does not stop the sound
  EXPECT_FALSE(sound.fadeTween);

  // A fade of a sound that is gone stops touching it.
  auto gone = std::make_unique<GxSound>();
  gone->loadEmbedded(makeTone(5000));
  gone->fadeOut(1);
  // The sound is deleted in the middle of its fade while the manager lives on. Unless the sound
  // cancels the fade as it goes, the next update would write to freed memory.
  gone.reset();
  manager.update(0.5);
  // The manager is local to this test, so the static pointer must not outlast it.
  tweens::GxTween::globalManager = nullptr;
}

}  // namespace
}  // namespace gx::system
