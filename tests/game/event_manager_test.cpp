/*
 * Checks how EventManager turns an event name and its text parameters into sound, music, camera
 * effects, breaking sprites or a boss. The manager fills eventMap when it is made, from a sound
 * text, a music text and a fixed set of special events; triggerEvent then looks the name up and
 * acts on the army passed in. The fixture puts recording doubles behind the sound organizer, so a
 * test triggers an event and reads what arrived. Boss events also need a pattern dictionary handed
 * to the manager beforehand, and camera events act on the global camera list, which a second
 * fixture fills.
 */
#include "game/EventManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <stdexcept>

#include "actor/field_support.h"
#include "game/SoundOrganizer.h"
#include "game/Utility.h"
#include "gx/GxCamera.h"
#include "gx/system/frontEnds/CameraFrontEnd.h"
#include "support/embedded_assets.h"

namespace {

using game::BossStep;
using game::EventManager;

// Has both categories, because stage sounds become events while common ones such as
// cursor_move_sound must not.
constexpr const char* SOUNDS = R"(common_sounds:
  cursor_move_sound: {file_name: a}
stage_sounds:
  weak_shot_sound: {file_name: b}
  hit_sound: {file_name: c}
)";
constexpr const char* MUSIC = "title_bgm: {file_name: t}\nboss_1_bgm: {file_name: b}\n";

// Notes the requested names in order instead of playing music, so a test can compare the whole
// list.
class RecordingOrganizer final : public game::SoundOrganizer {
 public:
  void playMusic(const std::string& name) override { music.push_back(name); }
  std::vector<std::string> music;
};

class CountingSound final : public game::AbstractSoundAsset {
 public:
  void play() override { ++plays; }
  int plays = 0;
};

class Events : public fieldtest::Field {
 protected:
  void SetUp() override {
    Field::SetUp();
    test_support::useEmbeddedAssets();
    // weak_shot_sound gets no asset here, so it is a known event whose sound is not loaded.
    organizer.soundMap["hit_sound"] = &hit;
    manager = std::make_unique<EventManager>(&organizer, SOUNDS, MUSIC);
    // Replaces the army of the base fixture with one that reports to this manager, which therefore
    // has to be made first.
    enemy = std::make_unique<actor::ActorArmy>(&state, &observer, manager.get(), 4, 16, agent(), bullet());
  }

  // Gives the message of the refusal, or an empty string when the boss event went through.
  // Exceptions of other types are not caught and fail the test.
  std::string errorOf(const std::vector<std::string>& parameters) {
    try {
      manager->triggerEvent("boss", parameters, *enemy);
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    return "";
  }

  RecordingOrganizer organizer;
  CountingSound hit;
  std::unique_ptr<EventManager> manager;
};

TEST_F(Events, TheMapHoldsStageSoundsMusicAndTheSpecialEvents) {
  std::vector<std::string> names;
  for (const auto& [name, handler] : manager->eventMap) names.push_back(name);
  // Sorted so that the comparison does not depend on the order of the map. The eleven names are
  // two stage sounds, two pieces of music and seven special events.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"boss", "boss_1_bgm", "boss_post_appearance_effect",
                                             "boss_pre_appearance_effect", "break_sprites", "fade_out_music", "flash",
                                             "hit_sound", "shake", "title_bgm", "weak_shot_sound"}));
}

TEST_F(Events, TheShippedFilesGiveEveryStageSoundAndMusicId) {
  // Without the two texts, the manager takes its ids from the shipped settings.
  EventManager shipped(&organizer);
  for (const char* name : {"machinegun_shot_sound", "player_extend_sound", "boss_destruction_sound", "title_bgm",
                           "endless_calmness_bgm", "boss_4_bgm_2"})
    EXPECT_TRUE(shipped.eventMap.contains(name)) << name;
  EXPECT_FALSE(shipped.eventMap.contains("cursor_move_sound"));
}

TEST_F(Events, WithoutStageSoundsTheManagerIsNotMade) {
  try {
    EventManager broken(&organizer, "common_sounds: {a: {file_name: a}}\n", MUSIC);
    FAIL() << "made a manager without stage sounds";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Found no category \"stage_sounds\" in sound settings file.");
  }
}

TEST_F(Events, SoundsMusicAndBreakingReachTheirTargets) {
  manager->triggerEvent("hit_sound", {}, *enemy);
  manager->triggerEvent("weak_shot_sound", {}, *enemy);  // not loaded: nothing
  manager->triggerEvent("boss_1_bgm", {"ignored"}, *enemy);
  // An unknown name is ignored, unlike an unknown boss number, which throws.
  manager->triggerEvent("no_such_event", {}, *enemy);
  manager->triggerEvent("break_sprites", {}, *enemy);
  EXPECT_EQ(hit.plays, 1);
  EXPECT_EQ(organizer.music, (std::vector<std::string>{"boss_1_bgm"}));
  // Breaking lasts for a number of frames, so a count above zero shows that the event reached the
  // army.
  EXPECT_GT(enemy->spritesBreakingRemainingFrameCount, 0);
}

TEST_F(Events, FadeOutDurationDefaultsToThreeSecondsForAnythingButANumber) {
  struct Case {
    std::vector<std::string> parameters;
    double duration;
  };
  // Only the first parameter counts, and the whole of it must be a finite number: 5s gives 3, not
  // 5. Zero and negative numbers are numbers too and pass through unchanged.
  for (const Case& c :
       {Case{{}, 3.0}, Case{{"5"}, 5.0}, Case{{"2.5", "9"}, 2.5}, Case{{"soon"}, 3.0}, Case{{"5s"}, 3.0},
        Case{{""}, 3.0}, Case{{"nan"}, 3.0}, Case{{"inf"}, 3.0}, Case{{"0"}, 0.0}, Case{{"-1"}, -1.0}})
    EXPECT_EQ(EventManager::fadeOutDuration(c.parameters), c.duration)
        << (c.parameters.empty() ? "(none)" : c.parameters[0]);
}

TEST_F(Events, TheBossTableGivesEachNumberItsLookAndScript) {
  struct Case {
    std::string number;
    int frame, hitbox, phases, intervals, notices;
    int firstHealth;
    bool trueBoss;
  };
  // The number is a text key, not an integer, which lets 4_true have a row of its own. It also
  // forms the image name, as in boss_4_true.png.
  for (const Case& c : {Case{"1", 116, 64, 5, 4, 1, 2000, false}, Case{"2", 130, 72, 5, 4, 1, 1000, false},
                        Case{"3", 144, 90, 8, 7, 1, 2500, false}, Case{"4", 174, 112, 4, 3, 0, 1500, true},
                        Case{"4_true", 264, 160, 9, 10, 1, 2000, false}}) {
    const game::BossSetup* s = EventManager::bossSetup(c.number);
    ASSERT_NE(s, nullptr) << c.number;
    EXPECT_EQ(s->image, "assets/images/boss_" + c.number + ".png");
    EXPECT_EQ(s->frameSize, c.frame) << c.number;
    EXPECT_EQ(s->hitbox, c.hitbox) << c.number;
    auto count = [&](BossStep::Kind k) {
      return std::count_if(s->script.begin(), s->script.end(), [k](auto& x) { return x.kind == k; });
    };
    EXPECT_EQ(count(BossStep::Kind::Phase), c.phases) << c.number;
    EXPECT_EQ(count(BossStep::Kind::Interval), c.intervals) << c.number;
    EXPECT_EQ(count(BossStep::Kind::Notice), c.notices) << c.number;
    // The script opens with a phase, whose amount is the health the boss starts with.
    EXPECT_EQ(s->script.front().amount, c.firstHealth) << c.number;
    EXPECT_EQ(s->script.back().kind, BossStep::Kind::Dying) << c.number;
    EXPECT_EQ(s->callsTrueBoss, c.trueBoss) << c.number;
  }
  // Only boss 4 dies with two lives and the music stopped, and is never marked defeated.
  EXPECT_TRUE(EventManager::bossSetup("4")->script.back().zenza);
  EXPECT_FALSE(EventManager::bossSetup("4")->script.back().defeated);
  EXPECT_TRUE(EventManager::bossSetup("1")->script.back().defeated);
  // Here the defeated mark is looked for two steps before the closing Dying step, where boss 1 has
  // it on the Dying step itself.
  const auto& t = EventManager::bossSetup("4_true")->script;
  EXPECT_TRUE(t[t.size() - 3].defeated);
  EXPECT_EQ(EventManager::bossSetup("2")->script[1].pattern, "2_boss_return_to_initial_position");
}

TEST_F(Events, AMissingOrUnknownBossNumberIsRefused) {
  // The number is matched exactly, with no trimming and no change of case. A missing one is
  // reported as null.
  EXPECT_EQ(errorOf({}), "Invalid boss number: null");
  EXPECT_EQ(errorOf({"5"}), "Invalid boss number: 5");
  EXPECT_EQ(errorOf({" 1"}), "Invalid boss number:  1");
  EXPECT_EQ(errorOf({"4_TRUE"}), "Invalid boss number: 4_TRUE");
  EXPECT_EQ(enemy->bosses.length, 0);
}

TEST_F(Events, AMissingPatternAddsNoBoss) {
  // The first phase's pattern exists but that of the second step does not, so the lookup gets past
  // one step before it fails.
  fieldtest::buildPatterns("patterns: {2_boss_1: [{wait: 1000}]}\n");
  manager->setBlocPatternDictionary(bloc::parser::Parser::patternDictionary);
  EXPECT_EQ(errorOf({"2"}), "invalid pattern: 2_boss_return_to_initial_position");
  // The patterns are checked before the boss joins the army, so a refusal leaves no half-made boss
  // behind.
  EXPECT_EQ(enemy->bosses.length, 0);
}

TEST_F(Events, ABossComesInAtItsHomeWithItsFirstPhase) {
  // Boss 2 has five phases and returns to its initial position between them, so its whole script
  // needs these six patterns.
  fieldtest::buildPatterns(
      "patterns: {2_boss_1: [{wait: 1000}], 2_boss_2: [{wait: 1000}], 2_boss_3: [{wait: 1000}], "
      "2_boss_4: [{wait: 1000}], 2_boss_5: [{wait: 1000}], 2_boss_return_to_initial_position: [{wait: 1000}]}\n");
  manager->setBlocPatternDictionary(bloc::parser::Parser::patternDictionary);
  bloc::Vector home;
  home.setCartesian(0, -330);
  // Utility keeps a bare pointer to this local vector. It is cleared right after the event, ahead
  // of the ASSERT that could leave the test early, so it never outlives home.
  game::Utility::bossInitialPosition = &home;
  manager->triggerEvent("boss", {"2"}, *enemy);
  game::Utility::bossInitialPosition = nullptr;
  ASSERT_EQ(enemy->bosses.length, 1);
  actor::BossSprite* boss = enemy->bosses.members[0];
  EXPECT_TRUE(boss->get_alive());
  // The frame is the size of the picture and the width is the smaller hitbox, 130 and 72 in the
  // boss table.
  EXPECT_EQ(boss->frameWidth, 130);
  EXPECT_DOUBLE_EQ(boss->get_width(), 72);
  EXPECT_DOUBLE_EQ(boss->position.get_x(), 0);
  EXPECT_DOUBLE_EQ(boss->position.get_y(), -330);
  EXPECT_TRUE(boss->get_antialiasing());
  // The health comes from the script's first phase, which takes effect as the state updates; 1000
  // is that phase's amount.
  for (int i = 0; i < 3; ++i) state.update(STEP);
  EXPECT_DOUBLE_EQ(boss->maxHealth, 1000);
}

// The play cameras as the play state lists them: the front camera last.
class EventCameras : public Events {
 protected:
  void SetUp() override {
    Events::SetUp();
    for (auto& camera : cameras) {
      camera = std::make_unique<gx::GxCamera>(0, 0, 64, 48, 1);
      gx::GxG::cameras->add(camera.get());
    }
  }
  void TearDown() override {
    // Passing false keeps the list from destroying the cameras, which the fixture owns. They leave
    // the global list here, before their owners are gone.
    auto& list = gx::GxG::cameras->list;
    while (!list.empty()) gx::GxG::cameras->remove(list.front(), false);
    Events::TearDown();
  }
  gx::GxCamera& front() { return *cameras.back(); }
  std::array<std::unique_ptr<gx::GxCamera>, 3> cameras;
};

// The flash alpha falls evenly from 1 to 0 over its duration, so 0.25 of 0.5 seconds leaves 0.5. A
// second flash starts again from 1 instead of waiting for the first to end.
TEST_F(EventCameras, AFlashWhitensTheFrontCameraForHalfASecondAndRestarts) {
  manager->triggerEvent("flash", {"ignored"}, *enemy);
  EXPECT_EQ(front()._fxFlashColor, 0xFFFFFFFFu);
  EXPECT_DOUBLE_EQ(front()._fxFlashDuration, 0.5);
  EXPECT_DOUBLE_EQ(front()._fxFlashAlpha, 1);
  EXPECT_EQ(cameras[0]->_fxFlashAlpha, 0);
  EXPECT_EQ(cameras[1]->_fxFlashAlpha, 0);

  front().update(0.25);
  EXPECT_NEAR(front()._fxFlashAlpha, 0.5, 1e-9);
  manager->triggerEvent("flash", {}, *enemy);
  EXPECT_DOUBLE_EQ(front()._fxFlashAlpha, 1);
  front().update(0.5);
  EXPECT_LE(front()._fxFlashAlpha, 0);

  // Without cameras nothing happens.
  auto& list = gx::GxG::cameras->list;
  while (!list.empty()) gx::GxG::cameras->remove(list.front(), false);
  // The cameras are off the list but still alive in the fixture, so front can show that its
  // finished flash did not start again.
  manager->triggerEvent("flash", {}, *enemy);
  EXPECT_LE(front()._fxFlashAlpha, 0);
}

TEST_F(EventCameras, AShakeShakesEveryCameraAndRestarts) {
  manager->triggerEvent("shake", {}, *enemy);
  for (auto& camera : cameras) {
    EXPECT_DOUBLE_EQ(camera->_fxShakeIntensity, 0.04);
    EXPECT_DOUBLE_EQ(camera->_fxShakeDuration, 0.5);
    EXPECT_EQ(camera->_fxShakeAxes, gx::util::GxAxes::XY);
    // The duration field counts down the time left: 0.5 less 0.3 leaves 0.2. The second shake must
    // bring it back to 0.5, which it would not if a running shake were left alone.
    camera->update(0.3);
    EXPECT_NEAR(camera->_fxShakeDuration, 0.2, 1e-9);
  }
  manager->triggerEvent("shake", {}, *enemy);
  for (auto& camera : cameras) EXPECT_DOUBLE_EQ(camera->_fxShakeDuration, 0.5);
}

}  // namespace
