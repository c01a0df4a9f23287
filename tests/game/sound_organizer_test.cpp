// Sound effects and the organizer: the restart gate, voice rotation, volumes
// and fades, categories from sounds.yaml, and music loaded on a worker,
// failures and overlapping loads included.

#include "game/SoundOrganizer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/Settings.h"
#include "game/Utility.h"
#include "game/game_test_support.h"
#include "gx/system/GxSound.h"
#include "hostkit/app/MainThread.h"
#include "hostkit/system/BackgroundWorker.h"
#include "hostkit/utils/Assets.h"
#include "scene/media/SoundChannel.h"
#include "support/pump_until.h"

using game::AbstractSoundAsset;
using game::ParallelSoundAsset;
using game::Settings;
using game::SoundAsset;
using game::SoundOrganizer;
using game::Utility;
using gx::system::GxSound;

namespace {

constexpr double kFrame = 1.0 / 60;

class SoundTest : public game_test::GameTest {
 protected:
  void TearDown() override {
    waitForWorkers();
    SoundOrganizer::musicFile = "assets/data/music.yaml";
    Utility::loadingMusic = false;
    GameTest::TearDown();
  }

  // One frame: the asset counts, is played, and time moves on.
  void frame(AbstractSoundAsset& asset, bool play = true) {
    asset.update(kFrame);
    if (play) asset.play();
    advance(kFrame);
  }

  static void pumpUntil(const std::function<bool()>& done) { test_support::pumpUntil(done); }
  static void waitForWorkers() {
    pumpUntil([] { return hostkit::system::BackgroundWorker::active() == 0; });
  }
};

TEST_F(SoundTest, ARestartingSoundRestartsOnlyEveryCountedFrames) {
  SoundAsset asset(game::soundPath("decision"), true, 4);  // 0.18 s, longer than 8 frames
  std::vector<int> accepted;
  for (int f = 0; f < 10; ++f) {
    asset.update(kFrame);
    asset.play();
    if (asset.playingFrameCount == 0) accepted.push_back(f);
    EXPECT_TRUE(asset.sound->get_playing());
    advance(kFrame);
  }
  EXPECT_EQ(accepted, (std::vector<int>{0, 4, 8}));

  // Once the sound has ended it starts at once.
  for (int f = 0; f < 20; ++f) frame(asset, false);
  EXPECT_FALSE(asset.sound->get_playing());
  asset.playingFrameCount = 2;
  asset.play();
  EXPECT_TRUE(asset.sound->get_playing());

  SoundAsset gateless(game::soundPath("decision"), true, 0);
  int plays = 0;
  for (int f = 0; f < 3; ++f) {
    gateless.update(kFrame);
    gateless.playingFrameCount = 5;
    gateless.play();
    plays += gateless.playingFrameCount == 0;
  }
  EXPECT_EQ(plays, 3);
}

TEST_F(SoundTest, AParallelSoundStartsTheNextIdleVoice) {
  std::vector<std::string> alternatives;
  for (int i = 2; i <= 7; ++i) alternatives.push_back("weak_shot_" + std::to_string(i));
  ParallelSoundAsset asset(game::soundPath("weak_shot_1"), alternatives, true, 4);
  ASSERT_EQ(asset.sound.size(), 7u);
  auto playingVoices = [&] {
    std::vector<int> v;
    for (size_t i = 0; i < asset.sound.size(); ++i)
      if (asset.sound[i]->get_playing()) v.push_back(int(i));
    return v;
  };
  asset.play();
  asset.play();  // the same frame: refused
  EXPECT_EQ(playingVoices(), std::vector<int>{0});
  advance(kFrame);
  std::vector<int> expected = {0};
  for (int f = 1; f <= 24; ++f) {
    frame(asset);
    if (f % 4 == 0) expected.push_back(f / 4);
    EXPECT_EQ(playingVoices(), expected) << "frame " << f;
  }
  // Every voice silent: the next play passes at once.
  asset.stop();
  asset.update(kFrame);
  asset.play();
  EXPECT_EQ(playingVoices(), std::vector<int>{0});
}

TEST_F(SoundTest, VolumesAreTheSettingTimesTheAssetsOwn) {
  Settings::soundEffectVolume = 0.8;
  SoundAsset quiet(game::soundPath("hit"), true, 4, 0.25);
  EXPECT_DOUBLE_EQ(quiet.sound->get_volume(), 0.2);
  SoundAsset loud(game::soundPath("hit"), true, 4, 2.0);
  EXPECT_DOUBLE_EQ(loud.sound->get_volume(), 1.0);
  Settings::soundEffectVolume = 0.4;
  quiet.applyGlobalVolume();
  EXPECT_DOUBLE_EQ(quiet.sound->get_volume(), 0.1);

  SoundAsset missing(game::soundPath("no_such_sound"), true, 4);
  missing.play();  // silent, and no failure
}

TEST_F(SoundTest, AFadedEffectStopsAndStaysSilentUntilTheVolumesAreApplied) {
  SoundAsset asset(game::soundPath("loading_drone"), false, 1, 0.5, true);
  asset.play();
  asset.fadeOut(1.5);
  for (int f = 0; f < 45; ++f) frame(asset, false);
  EXPECT_NEAR(asset.sound->get_volume(), 0.25, 0.02);  // linear: half way, half the volume
  asset.fadeOut(1.0);                                  // a new fade starts where the last one got to
  frame(asset, false);
  EXPECT_NEAR(asset.sound->get_volume(), 0.25 * (1 - kFrame), 0.02);
  for (int f = 0; f < 70; ++f) frame(asset, false);
  EXPECT_FALSE(asset.sound->get_playing());
  EXPECT_EQ(asset.sound->get_volume(), 0);

  asset.play();
  EXPECT_TRUE(asset.sound->get_playing());
  EXPECT_EQ(asset.sound->get_volume(), 0);
  asset.applyGlobalVolume();
  EXPECT_DOUBLE_EQ(asset.sound->get_volume(), 0.5);
}

// A play or a stop during a fade leaves the fade running: the volume goes on
// falling and the effect stops when the fade ends.
TEST_F(SoundTest, PlayAndStopDuringAFadeDoNotCancelIt) {
  SoundAsset asset(game::soundPath("loading_drone"), false, 1, 1.0, true);
  asset.play();
  asset.fadeOut(0.5);  // 30 frames
  for (int f = 0; f < 10; ++f) frame(asset, false);
  asset.stop();
  EXPECT_FALSE(asset.sound->get_playing());
  frame(asset, false);
  const double afterStop = asset.sound->get_volume();
  EXPECT_NEAR(afterStop, 1 - 11.0 / 30, 0.02);
  asset.play();
  EXPECT_TRUE(asset.sound->get_playing());
  frame(asset, false);
  EXPECT_LT(asset.sound->get_volume(), afterStop);
  for (int f = 0; f < 20; ++f) frame(asset, false);
  EXPECT_FALSE(asset.sound->get_playing());
  EXPECT_EQ(asset.sound->get_volume(), 0);
}

TEST_F(SoundTest, CategoriesBuildTheirEffectsInDocumentOrder) {
  SoundOrganizer organizer;
  organizer.loadSounds("stage_sounds");
  EXPECT_EQ(organizer.soundGroup.length, 19);
  EXPECT_EQ(organizer.soundMap.size(), 19u);
  int parallel = 0;
  for (AbstractSoundAsset* asset : organizer.soundGroup.members) {
    if (auto* voices = dynamic_cast<ParallelSoundAsset*>(asset)) {
      ++parallel;
      EXPECT_EQ(asset, organizer.soundMap.at("weak_shot_sound"));
      EXPECT_EQ(voices->sound.size(), 7u);
    }
  }
  EXPECT_EQ(parallel, 1);
  EXPECT_EQ(organizer.soundGroup.members.front(), organizer.soundMap.at("machinegun_shot_sound"));
  EXPECT_EQ(organizer.soundMap.at("machinegun_shot_sound")->restartableFrameCount, 18);
  EXPECT_DOUBLE_EQ(organizer.soundMap.at("machinegun_shot_sound")->properVolume, 0.6);

  try {
    organizer.loadSounds("no_such_category");
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Invalid sound category: no_such_category");
  }
  EXPECT_EQ(organizer.soundGroup.length, 19);
}

TEST_F(SoundTest, ALaterCategoryReplacesAnIdButKeepsTheEarlierAsset) {
  SoundOrganizer organizer;
  organizer.loadSounds("loading_sounds_1", true);
  AbstractSoundAsset* first = organizer.soundMap.at("loading_sound");
  organizer.loadSounds("loading_sounds_2", true);
  AbstractSoundAsset* second = organizer.soundMap.at("loading_sound");
  EXPECT_NE(first, second);
  EXPECT_EQ(organizer.soundGroup.length, 2);
  first->play();
  second->play();
  auto* a = static_cast<SoundAsset*>(first);
  auto* b = static_cast<SoundAsset*>(second);
  EXPECT_TRUE(a->sound->get_playing() && b->sound->get_playing());
  EXPECT_TRUE(a->sound->looped);
  Settings::soundEffectVolume = 0.5;
  organizer.applyGlobalVolume();
  EXPECT_DOUBLE_EQ(a->sound->get_volume(), 0.5);
  organizer.stopSounds();
  EXPECT_FALSE(a->sound->get_playing() || b->sound->get_playing());
}

TEST_F(SoundTest, MusicIsLoadedOnAWorkerAndPlayedByItsId) {
  SoundOrganizer organizer;
  organizer.startLoadingMusic({"title_bgm", "end_credits_bgm"});
  EXPECT_TRUE(Utility::loadingMusic);
  EXPECT_TRUE(organizer.musicMap.empty());
  pumpUntil([] { return !Utility::loadingMusic; });
  EXPECT_FALSE(Utility::loadingMusic);
  ASSERT_EQ(organizer.musicMap.size(), 2u);
  EXPECT_NE(organizer.musicMap.at("title_bgm")->music, nullptr);
  EXPECT_EQ(organizer.musicMap.at("end_credits_bgm")->music, nullptr);  // no track among the assets
  EXPECT_DOUBLE_EQ(organizer.musicMap.at("end_credits_bgm")->volume, 0.9);

  Settings::musicVolume = 0.5;
  organizer.playMusic("title_bgm");
  ASSERT_NE(gx::GxG::sound->music, nullptr);
  EXPECT_TRUE(gx::GxG::sound->music->get_playing());
  EXPECT_DOUBLE_EQ(gx::GxG::sound->music->get_volume(), 0.5);
  EXPECT_EQ(organizer.playingMusic, organizer.musicMap.at("title_bgm"));

  // The track that plays, played again, starts again from its beginning.
  for (int f = 0; f < 30; ++f) advance(kFrame);
  ASSERT_GT(gx::GxG::sound->music->channel()->get_position(), 400);
  organizer.playMusic("title_bgm");
  EXPECT_TRUE(gx::GxG::sound->music->get_playing());
  EXPECT_LT(gx::GxG::sound->music->channel()->get_position(), 20);

  organizer.playMusic("stage_9_bgm");  // never loaded: nothing changes
  EXPECT_TRUE(gx::GxG::sound->music->get_playing());
  EXPECT_EQ(organizer.playingMusic, organizer.musicMap.at("title_bgm"));

  organizer.playMusic("end_credits_bgm");  // no track: the music stops
  EXPECT_FALSE(gx::GxG::sound->music->get_playing());
  EXPECT_EQ(organizer.playingMusic, organizer.musicMap.at("end_credits_bgm"));
}

TEST_F(SoundTest, AFailingLoadStillCompletes) {
  auto library = hostkit::utils::Assets::getLibrary("default");
  const std::string yaml = "good:\n  file_name: title\nbroken:\n  file_name: organizer_test_corrupt\n  volume: 0.5\n";
  library->add("organizer_test/music.yaml", hostkit::utils::AssetType::TEXT,
               std::vector<unsigned char>(yaml.begin(), yaml.end()));
  library->add("assets/music/organizer_test_corrupt.ogg", hostkit::utils::AssetType::MUSIC,
               std::vector<unsigned char>{'O', 'g', 'g', 'S', 0, 1, 2, 3});
  SoundOrganizer::musicFile = "organizer_test/music.yaml";

  SoundOrganizer organizer;
  organizer.startLoadingMusic({"good", "broken", "not_in_the_file"});
  pumpUntil([] { return !Utility::loadingMusic; });
  EXPECT_FALSE(Utility::loadingMusic);
  ASSERT_EQ(organizer.musicMap.size(), 2u);
  EXPECT_EQ(organizer.musicMap.at("broken")->music, nullptr);
  EXPECT_NE(organizer.musicMap.at("good")->music, nullptr);

  // A music file that does not exist fails the whole load; the flag clears all the same.
  SoundOrganizer::musicFile = "organizer_test/none.yaml";
  organizer.startLoadingMusic({"good"});
  EXPECT_TRUE(Utility::loadingMusic);
  pumpUntil([] { return !Utility::loadingMusic; });
  EXPECT_FALSE(Utility::loadingMusic);
  EXPECT_EQ(SoundOrganizer::pendingMusicLoads(), 0);
}

TEST_F(SoundTest, OverlappingLoadsClearTheFlagAfterTheLast) {
  SoundOrganizer first;
  SoundOrganizer second;
  first.startLoadingMusic({"title_bgm"});
  second.startLoadingMusic({"stage_1_bgm", "boss_1_bgm"});
  EXPECT_EQ(SoundOrganizer::pendingMusicLoads(), 2);
  bool consistent = true;
  pumpUntil([&] {
    consistent = consistent && Utility::loadingMusic == (SoundOrganizer::pendingMusicLoads() > 0);
    return SoundOrganizer::pendingMusicLoads() == 0;
  });
  EXPECT_TRUE(consistent);
  EXPECT_FALSE(Utility::loadingMusic);
  EXPECT_EQ(first.musicMap.size(), 1u);
  EXPECT_EQ(second.musicMap.size(), 2u);
}

// An empty list still runs a worker that reads music.yaml: the flag is raised
// and cleared at its completion, and nothing is added.
TEST_F(SoundTest, AnEmptyLoadRaisesTheFlagUntilItCompletes) {
  SoundOrganizer organizer;
  organizer.startLoadingMusic({});
  EXPECT_TRUE(Utility::loadingMusic);
  EXPECT_EQ(SoundOrganizer::pendingMusicLoads(), 1);
  pumpUntil([] { return !Utility::loadingMusic; });
  EXPECT_FALSE(Utility::loadingMusic);
  EXPECT_TRUE(organizer.musicMap.empty());
}

TEST_F(SoundTest, AnOrganizerGoneBeforeItsLoadCompletes) {
  {
    SoundOrganizer organizer;
    organizer.startLoadingMusic({"title_bgm"});
  }
  EXPECT_TRUE(Utility::loadingMusic);
  pumpUntil([] { return !Utility::loadingMusic; });
  EXPECT_FALSE(Utility::loadingMusic);
}

TEST_F(SoundTest, MusicOffLoadsNothingUnlessForced) {
  Settings::playMusic = false;
  SoundOrganizer organizer;
  organizer.startLoadingMusic({"title_bgm"});
  EXPECT_FALSE(Utility::loadingMusic);
  organizer.pauseMusic();

  Settings::musicVolume = 0;
  SoundOrganizer forced(true);
  forced.startLoadingMusic({"title_bgm"});
  pumpUntil([] { return !Utility::loadingMusic; });
  forced.playMusic("title_bgm");
  ASSERT_NE(gx::GxG::sound->music, nullptr);
  EXPECT_EQ(gx::GxG::sound->music->get_volume(), 0);
  Settings::musicVolume = 0.7;
  forced.applyGlobalVolume();
  EXPECT_DOUBLE_EQ(gx::GxG::sound->music->get_volume(), 0.7);
  EXPECT_TRUE(gx::GxG::sound->music->get_playing());
}

}  // namespace
