/*
 * Exercises the sound front end: reuse of finished sounds, music kept apart from them, pause and
 * resume, global volume, hot keys and saved preferences. Playback runs on a silent audio device
 * whose clock is a variable of the test, so positions can be predicted and no real time is spent.
 * After moving the clock, the device has to update before the front end does, and changes such as
 * a sound's end show up only then. The front end, keyboard and save slot are reached through
 * static GxG members, so set-up and tear-down must install and release them in order. The final
 * test lets a running game create the front end itself.
 */
#include "gx/system/frontEnds/SoundFrontEnd.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <vector>

#include "gx/GxG.h"
#include "gx/GxGame.h"
#include "gx/GxState.h"
#include "gx/input/GxKeyboard.h"
#include "gx/util/GxSave.h"
#include "save/SharedObject.h"
#include "scene/Lib.h"
#include "scene/display/Stage.h"
#include "scene/events/KeyboardEvent.h"
#include "scene/media/AudioDevice.h"
#include "scene/sound_test_support.h"
#include "value/Objects.h"

namespace gx::system::frontEnds {
namespace {

using scene::media::AudioDevice;
using scene::media::testing::makeTone;

// A front end as GxG::sound over a silent device whose clock the test moves.
class SoundFrontEndTest : public ::testing::Test {
 protected:
  // The device is opened before the front end that plays through it. The lambda captures the
  // fixture and reads now at each query, so assigning now is enough to move the clock.
  void SetUp() override {
    AudioDevice::openSilent([this] { return now; });
    front = std::make_unique<SoundFrontEnd>();
    GxG::sound = front.get();
  }
  // Runs in the reverse order of use: the static pointers are cleared first, then the front end
  // goes, and the device last. The keyboard pointer may refer to a local object of a test that has
  // already ended, so it must not survive either.
  void TearDown() override {
    GxG::sound = nullptr;
    GxG::keys = nullptr;
    front.reset();
    AudioDevice::shutdown();
  }

  // Moves the clock to an absolute time in milliseconds, then updates the device and after it the
  // front end, which thereby sees the device's new state. The elapsed time handed over can be 0
  // because playback positions follow the device's clock.
  void at(double ms) {
    now = ms;
    AudioDevice::get().update();
    front->update(0);
  }

  double now = 0;
  std::unique_ptr<SoundFrontEnd> front;
};

TEST_F(SoundFrontEndTest, LoadWithoutAssetOrUrlGivesNothing) {
  EXPECT_EQ(front->load(), nullptr);
  EXPECT_EQ(front->list.length, 0);
}

TEST_F(SoundFrontEndTest, DestroyedSoundsAreHandedOutAgainFirstMemberFirst) {
  auto tone = makeTone(1000);
  GxSound* a = front->load(tone);
  // Passing no group puts the sound in the default one. The last two arguments make it reset
  // itself at its end and start at once; the first sound is loaded without playing.
  GxSound* b = front->load(tone, 0.5, false, nullptr, true, true);
  EXPECT_EQ(a->get_group(), &front->defaultSoundGroup);
  EXPECT_EQ(b->get_volume(), 0.5);
  EXPECT_TRUE(b->get_playing());
  EXPECT_EQ(front->list.length, 2);

  // Destroying frees the sounds but keeps them in the list. The next two loads return a and b in
  // list order, and only the third load makes the list grow, from 2 to 3.
  front->destroy();
  EXPECT_FALSE(a->get_exists());
  EXPECT_FALSE(b->get_exists());
  EXPECT_TRUE(front->defaultSoundGroup.sounds.empty());
  EXPECT_EQ(front->load(tone), a);
  EXPECT_EQ(front->load(tone), b);
  EXPECT_NE(front->load(tone), nullptr);
  EXPECT_EQ(front->list.length, 3);

  // A sound that reset itself at its end is free too.
  GxSound* ending = front->load(makeTone(100), 1, false, nullptr, true, true);
  at(200);
  EXPECT_FALSE(ending->get_exists());
  // The earlier three sounds are idle but still exist, since each was loaded and not destroyed.
  // Idle is not free, so the search passes them and returns the sound that ended.
  EXPECT_EQ(front->load(tone), ending);
}

TEST_F(SoundFrontEndTest, SoundWhoseStartFailedIsNotHandedOutTwice) {
  // An empty sound asset cannot start. The front end must still count the object as taken, because
  // the caller holds it; handing it out again would give two owners the same sound.
  GxSound* refused = front->load(std::make_shared<scene::media::Sound>(), 1, false, nullptr, false, true);
  EXPECT_FALSE(refused->get_playing());
  EXPECT_NE(front->load(makeTone(100)), refused);
}

TEST_F(SoundFrontEndTest, MusicIsKeptOutOfTheListAndSurvivesAnUnforcedDestroy) {
  front->playMusic(makeTone(5000));
  GxSound* music = front->music;
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->persist);
  EXPECT_TRUE(music->looped);
  EXPECT_EQ(music->get_group(), &front->defaultMusicGroup);
  EXPECT_EQ(front->list.length, 0);
  // Lets a second of the first track pass, so that the check below can tell a restart from a
  // continued position.
  at(1000);

  front->playMusic(makeTone(3000));  // stops the first and starts from 0
  EXPECT_EQ(front->music, music);
  at(1100);
  // The second track began at 1000, so at 1100 its position is 100; had the old position been kept
  // it would be near 1100. The same music object is reused with the new asset.
  EXPECT_NEAR(music->get_time(), 100, 1);
  EXPECT_EQ(music->get_length(), 3000);

  // The persist flag protects the music from the plain destroy. Only the forced one removes it and
  // clears the pointer, so callers must not hold on to the music across that call.
  front->destroy();
  EXPECT_EQ(front->music, music);
  EXPECT_TRUE(music->get_playing());
  front->destroy(true);
  EXPECT_EQ(front->music, nullptr);
}

TEST_F(SoundFrontEndTest, PauseAndResumeContinueWhatPlayed) {
  GxSound* playing = front->load(makeTone(5000), 1, false, nullptr, false, true);
  // Loaded but not started: resume may only continue what pause stopped, so this sound has to stay
  // silent.
  GxSound* never = front->load(makeTone(5000));
  front->playMusic(makeTone(5000));
  at(1000);
  front->pause();
  EXPECT_FALSE(playing->get_playing());
  EXPECT_FALSE(front->music->get_playing());
  at(3000);
  front->resume();
  EXPECT_TRUE(playing->get_playing());
  EXPECT_TRUE(front->music->get_playing());
  EXPECT_FALSE(never->get_playing());
  at(3200);
  // The position stood still for the two seconds of the pause: 1000 before it and 3200 - 3000 =
  // 200 after it give 1200.
  EXPECT_NEAR(playing->get_time(), 1200, 1);
}

TEST_F(SoundFrontEndTest, FocusLossAndReturnWithoutMusicOrSounds) {
  // With no music the pointer is null and the list is empty; both focus handlers have to cope with
  // that.
  front->onFocusLost();
  front->onFocus();
  EXPECT_EQ(front->music, nullptr);
}

TEST_F(SoundFrontEndTest, GlobalVolumeIsClampedReportedAndApplied) {
  std::vector<double> reported;
  front->volumeHandler = [&](double v) { reported.push_back(v); };
  EXPECT_EQ(front->set_volume(1.4), 1);
  EXPECT_EQ(front->set_volume(std::numeric_limits<double>::quiet_NaN()), 1);
  EXPECT_EQ(front->set_volume(0.95), 0.95);
  front->toggleMuted();
  EXPECT_EQ(front->set_volume(0.5), 0.5);
  front->changeVolume(0.6);
  EXPECT_FALSE(front->muted);
  EXPECT_EQ(front->get_volume(), 1);
  // The five reports come from 1.4 clamped to 1, from 0.95, from muting, from setting 0.5 while
  // muted, and from changeVolume. The NaN is dropped without a report. While muted the handler is
  // told 0 although the volume itself changes. changeVolume also lifts the mute, and 0.5 + 0.6 is
  // clamped to 1.
  EXPECT_EQ(reported, (std::vector<double>{1, 0.95, 0, 0, 1}));

  // Sounds apply the global volume and the mute switch at their next update.
  GxSound* sound = front->load(makeTone(5000), 0.5, false, nullptr, false, true);
  front->set_volume(0.5);
  front->toggleMuted();
  // Still the value from the start, 0.5 x 1, because neither change reaches the sound before an
  // update. Once unmuted and updated it is 0.5 x 0.5 = 0.25.
  EXPECT_DOUBLE_EQ(sound->get_transform()->volume, 0.5);
  at(10);
  EXPECT_DOUBLE_EQ(sound->get_transform()->volume, 0);
  front->toggleMuted();
  at(20);
  EXPECT_DOUBLE_EQ(sound->get_transform()->volume, 0.25);
}

TEST_F(SoundFrontEndTest, HotKeysActOnReleaseAndNoneSwitchesThemOff) {
  input::GxKeyboard keys;
  GxG::keys = &keys;
  front->muteKeys = std::vector<int>{48};
  // Plays one key stroke through the keyboard. The update between down and up makes press and
  // release separate steps. The front end must update after the release and before the keyboard's
  // next update, as it acts on a release that is reported for that one step.
  auto tap = [&](int code) {
    scene::events::KeyboardEvent down(scene::events::KeyboardEvent::KEY_DOWN, true, true, 0, code);
    keys.onKeyDown(down);
    keys.update();
    scene::events::KeyboardEvent up(scene::events::KeyboardEvent::KEY_UP, true, true, 0, code);
    keys.onKeyUp(up);
    at(now + 16);
    keys.update();
  };
  tap(48);
  EXPECT_TRUE(front->muted);
  tap(48);
  EXPECT_FALSE(front->muted);
  front->set_volume(0.5);
  tap(187);
  EXPECT_DOUBLE_EQ(front->get_volume(), 0.6);
  tap(109);
  EXPECT_DOUBLE_EQ(front->get_volume(), 0.5);

  // An empty optional means no keys for that action. All six codes are then tapped, and neither
  // the mute switch nor the volume may move.
  front->muteKeys.reset();
  front->volumeUpKeys.reset();
  front->volumeDownKeys.reset();
  for (int code : {48, 96, 187, 107, 189, 109}) tap(code);
  EXPECT_FALSE(front->muted);
  EXPECT_DOUBLE_EQ(front->get_volume(), 0.5);
}

// The engine's slot "gx" read at construction.
class SoundFrontEndPrefsTest : public ::testing::Test {
 protected:
  // The statics are created before the bind because the slot is reached through GxG::save. The
  // storage directory is set earlier still, so that the slot is opened in the test's own folder.
  void SetUp() override {
    storage = std::filesystem::temp_directory_path() / ("kestrune_soundprefs_" + std::to_string(::getpid()));
    std::filesystem::create_directories(storage);
    save::SharedObject::setStorageDirectory(storage.string() + "/");
    GxG::initStatics();
    ASSERT_TRUE(GxG::save->bind("gx"));
  }
  void TearDown() override {
    GxG::save->destroy();
    std::error_code ignored;
    std::filesystem::remove_all(storage, ignored);
  }
  // Writes to the open slot. A front end reads its preferences at construction, so the values must
  // be put before one is made.
  void put(const char* key, value::Value v) { GxG::save->data.getObject()->set(key, std::move(v)); }
  std::filesystem::path storage;
};

TEST_F(SoundFrontEndPrefsTest, SavedVolumeAndMuteAreApplied) {
  struct Case {
    value::Value volume;
    value::Value mute;
    double expectedVolume;
    bool expectedMuted;
  };
  // Numbers, infinities included, are clamped to 0..1. A volume that is not a number, such as text
  // or true, gives 0 rather than the default. For the mute switch 2.5 counts as true, while 0.4,
  // text and null count as false.
  const Case cases[] = {
      {0.3, true, 0.3, true},
      {1.7, 2.5, 1, true},
      {-1, 0.4, 0, false},
      {std::numeric_limits<double>::infinity(), "yes", 1, false},
      {-std::numeric_limits<double>::infinity(), false, 0, false},
      {std::numeric_limits<double>::quiet_NaN(), false, 1, false},  // no place in 0..1: left at its default
      {"loud", value::Value(), 0, false},
      {true, false, 0, false},
  };
  for (const Case& c : cases) {
    put("volume", c.volume);
    put("mute", c.mute);
    // Built anew for each case, since the preferences are read only at construction.
    SoundFrontEnd front;
    EXPECT_DOUBLE_EQ(front.get_volume(), c.expectedVolume);
    EXPECT_EQ(front.muted, c.expectedMuted);
  }
}

// The real front end in a running game: a state switch ends the screen's
// sounds while the music plays on.
TEST(SoundFrontEndGameTest, MusicPlaysAcrossAStateSwitch) {
  double now = 0;
  AudioDevice::openSilent([&] { return now; });
  auto storage = std::filesystem::temp_directory_path() / ("kestrune_soundgame_" + std::to_string(::getpid()));
  std::filesystem::create_directories(storage);
  save::SharedObject::setStorageDirectory(storage.string() + "/");
  GxG::initStatics();
  auto stage = std::make_shared<scene::display::Stage>(320, 240);
  scene::Lib::attach(stage);
  {
    auto game = std::make_shared<GxGame>(320, 240, nullptr, 1.0, 60, 60, true);
    // The game's timer is separate from the device's clock in now; both are set by hand.
    int clock = 0;
    game->getTimer = [&] { return clock; };
    scene::Lib::get_current()->addChild(game);
    ASSERT_NE(GxG::sound, nullptr);
    GxG::sound->playMusic(makeTone(60000));
    GxSound* effect = GxG::sound->load(makeTone(60000), 1, false, nullptr, false, true);
    clock = 20;
    stage->enterFrame();
    // The switch is only requested here and takes place in the next frame, at 40. That frame
    // destroys the effect, while the persisting music goes on. The effect pointer can still be
    // read because the front end keeps destroyed sounds for reuse.
    game->requestState(std::make_unique<GxState>());
    clock = 40;
    now = 40;
    stage->enterFrame();
    EXPECT_FALSE(effect->get_exists());
    ASSERT_NE(GxG::sound->music, nullptr);
    EXPECT_TRUE(GxG::sound->music->get_playing());
    // Drops the display list's reference, so the game ends with this block, before the statics,
    // the stage and the device are taken down.
    scene::Lib::get_current()->removeChild(game.get());
  }
  GxG::release();
  scene::Lib::detach();
  AudioDevice::shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(storage, ignored);
}

}  // namespace
}  // namespace gx::system::frontEnds
