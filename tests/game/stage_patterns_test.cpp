// The game's stages, bosses and endless ships played without a window and
// without the player's ship, from the pattern files in the source tree, with a
// fixed random seed: every stage director reaches its boss in 3 to 5 minutes
// of game time with the bullets in bounds and away from the player's start,
// and its boss goes through its whole script, each phase shot down.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "StageField.h"
#include "actor/ActorSprite.h"
#include "bloc/BlocMath.h"
#include "game/EventManager.h"
#include "support/embedded_assets.h"

namespace {

using stagerun::StageField;

constexpr int MIN_FRAMES_TO_BOSS = 3 * 60 * 60;
constexpr int MAX_FRAMES_TO_BOSS = 5 * 60 * 60;
constexpr int BULLET_BOUND = 1600;
// No bullet may appear nearer than this to where the player's ship starts.
constexpr double SAFE_DISTANCE = 250;
// Readable at 60 frames per second.
constexpr double FASTEST_BULLET = 6;

class StagePatterns : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::useEmbeddedAssets();
    random.seed(20261216);
    bloc::BlocMath::setRandomSource([this] { return static_cast<std::uint32_t>(random()); });
  }
  void TearDown() override { bloc::BlocMath::setRandomSource({}); }

  std::mt19937 random;
};

// What the boss table says a boss does, as the field reports it.
std::vector<std::string> scriptOf(const std::string& number) {
  std::vector<std::string> kinds;
  for (const auto& step : game::EventManager::bossSetup(number)->script) {
    switch (step.kind) {
      case game::BossStep::Kind::Phase: kinds.push_back("phase " + step.pattern); break;
      case game::BossStep::Kind::Interval: kinds.push_back("interval " + step.pattern); break;
      case game::BossStep::Kind::Notice: kinds.push_back("notice "); break;
      case game::BossStep::Kind::Dying: kinds.push_back("dying "); break;
    }
  }
  return kinds;
}

void expectFairBullets(const stagerun::Report& r) {
  EXPECT_GT(r.bulletsFired, 0);
  EXPECT_LE(r.peakBullets, BULLET_BOUND) << "at frame " << r.peakBulletsFrame;
  EXPECT_LE(r.fastestBullet, FASTEST_BULLET);
  EXPECT_GE(r.closestNewBullet, SAFE_DISTANCE) << "a bullet appeared at (" << r.closestNewBulletX << ", "
                                               << r.closestNewBulletY << ") in frame " << r.closestNewBulletFrame;
}

// The director's own events (sounds left out): its music first, the field
// cleared between the waves, then the boss's entrance: the music fades over 5
// seconds, the pre-appearance effect 5 seconds later, and 60 frames after it
// the flash, the post-appearance effect, the boss music and the boss.
void expectDirectorScript(const stagerun::Report& r, const std::string& number) {
  std::vector<std::pair<int, std::string>> events;
  for (const auto& line : r.events) {
    std::size_t space = line.find(' ');
    std::string name = line.substr(space + 1);
    if (name.size() > 6 && name.compare(name.size() - 6, 6, "_sound") == 0) continue;
    events.emplace_back(std::stoi(line.substr(0, space)), name);
  }
  ASSERT_GE(events.size(), 7u);
  EXPECT_EQ(events.front().second, "stage_" + number + "_bgm");
  EXPECT_LE(events.front().first, 2);
  auto breaks = std::count_if(events.begin(), events.end(), [](const auto& e) { return e.second == "break_sprites"; });
  EXPECT_GE(breaks, 9);
  std::vector<std::pair<int, std::string>> entrance(events.end() - 6, events.end());
  int fade = entrance[0].first;
  EXPECT_EQ(entrance, (std::vector<std::pair<int, std::string>>{{fade, "fade_out_music 5"},
                                                                {fade + 300, "boss_pre_appearance_effect"},
                                                                {fade + 360, "flash"},
                                                                {fade + 360, "boss_post_appearance_effect"},
                                                                {fade + 360, "boss_" + number + "_bgm"},
                                                                {fade + 360, "boss " + number}}));
}

// The director of each stage with no player: the boss event comes in time,
// and the boss, its phases weakened and shot down at a steady rate, runs its
// whole script and ends the stage.
TEST_F(StagePatterns, EachStageReachesItsBossAndTheBossRunsEveryPhase) {
  for (std::string number : {"1", "2"}) {
    SCOPED_TRACE("stage " + number);
    StageField field(KESTRUNE_SOURCE_DIR "/assets/data", true);
    field.keepEvents = true;
    field.bossDamagePerFrame = 1;
    field.loadPatterns({"bloc_common", "bloc_stage_" + number, "bloc_boss_" + number});
    field.startDirector(number + "_stage");
    while (field.frameCount() < MAX_FRAMES_TO_BOSS + 6000 && field.report.bossDestroyedFrame < 0) field.frame();
    for (int i = 0; i < 60 && !field.report.stageCleared; ++i) field.frame();

    const stagerun::Report& r = field.report;
    expectDirectorScript(r, number);
    EXPECT_GE(r.bossFrame, MIN_FRAMES_TO_BOSS);
    EXPECT_LE(r.bossFrame, MAX_FRAMES_TO_BOSS);
    expectFairBullets(r);
    std::vector<std::string> played;
    for (const auto& a : r.bossActions) {
      played.push_back(a.kind + " " + a.pattern);
      EXPECT_EQ(a.endedBy, a.kind == "phase" ? "health" : "time") << a.kind << " " << a.pattern;
    }
    EXPECT_EQ(played, scriptOf(number));
    EXPECT_GE(r.bossDestroyedFrame, 0);
    EXPECT_TRUE(r.stageCleared);
  }
}

// A field keeps the events it raised only when asked: a long run raises
// millions.
TEST_F(StagePatterns, EventsAreKeptOnlyWhenAsked) {
  for (bool keep : {false, true}) {
    StageField field(KESTRUNE_SOURCE_DIR "/assets/data");
    field.keepEvents = keep;
    field.loadPatterns({"bloc_common", "bloc_stage_1", "bloc_boss_1"});
    field.startDirector("1_stage");
    for (int i = 0; i < 5; ++i) field.frame();
    EXPECT_EQ(field.report.events.empty(), !keep) << keep;
  }
}

// Each boss alone at full health: every phase fires, stays in bounds and
// lasts as long as its health takes to shoot down at a steady rate, and the
// phases grow denser towards the last.
TEST_F(StagePatterns, EveryBossPhaseIsFairAtFullHealth) {
  for (std::string number : {"1", "2"}) {
    SCOPED_TRACE("boss " + number);
    StageField field(KESTRUNE_SOURCE_DIR "/assets/data");
    field.bossDamagePerFrame = 2;
    field.loadPatterns({"bloc_common", "bloc_boss_" + number});
    field.startBoss(number);
    while (field.frameCount() < 20000 && field.report.bossDestroyedFrame < 0) field.frame();
    expectFairBullets(field.report);
    EXPECT_GE(field.report.bossDestroyedFrame, 0);
    // The phases escalate: the first is the lightest, the last the densest.
    std::vector<int> peaks;
    for (const auto& a : field.report.bossActions)
      if (a.kind == "phase") peaks.push_back(a.peakBullets);
    ASSERT_EQ(peaks.size(), 5u);
    EXPECT_EQ(std::min_element(peaks.begin(), peaks.end()), peaks.begin());
    EXPECT_EQ(std::max_element(peaks.begin(), peaks.end()), peaks.end() - 1);
  }
}

// Every ship of the endless mode comes in, fires, and is gone with its
// bullets within 20 seconds, without firing near the player's start.
TEST_F(StagePatterns, EveryEndlessShipFiresAndLeaves) {
  StageField field(KESTRUNE_SOURCE_DIR "/assets/data");
  field.loadPatterns({"bloc_common", "bloc_endless_calmness"});
  for (int k = 1; k <= 30; ++k) {
    std::string name = "endless_calmness_" + std::to_string(k);
    SCOPED_TRACE(name);
    ASSERT_TRUE(field.hasPattern(name));
    field.report = {};
    field.spawnEnemy(name, k % 2 == 0 ? -256 : 255, -515);
    int start = field.frameCount();
    bool gone = false;
    while (!gone && field.frameCount() - start < 1200) {
      field.frame();
      gone = field.frameCount() - start > 2 && field.liveEnemyAgents() == 0 && field.liveEnemyBullets() == 0;
    }
    EXPECT_TRUE(gone);
    expectFairBullets(field.report);
  }
  EXPECT_FALSE(field.hasPattern("endless_calmness_31"));
}

// The endless generator's mix over its first levels: the bullets stay in
// bounds and away from the player's start, and the field fills as more ships
// may live at once.
TEST_F(StagePatterns, TheEndlessMixGrowsDenserWithTheGeneratorsLevel) {
  StageField field(KESTRUNE_SOURCE_DIR "/assets/data");
  field.loadPatterns({"bloc_common", "bloc_endless_calmness"});
  field.startEndless("endless_calmness", 20261216);
  for (int f = 0; f < 6 * 1200; ++f) field.frame();
  expectFairBullets(field.report);
  const std::vector<double>& mean = field.report.meanBulletsByLevel;
  ASSERT_GE(mean.size(), 6u);
  // While 7 or 8 ships may live, half as many bullets again as with 3 or 4.
  EXPECT_GT(mean[4] + mean[5], (mean[0] + mean[1]) * 1.5);
}

// The shared burst: its passes come from a hidden carrier, so the ship that
// calls it moves on at once. Unbound, every pass comes from where the ship
// fired; bound, the carrier keeps its place beside the moving ship. The
// carrier is gone after the last pass.
TEST_F(StagePatterns, ABurstFiresItsPassesFromAHiddenCarrierWhileTheShipMovesOn) {
  namespace fs = std::filesystem;
  fs::path data = fs::temp_directory_path() / ("stage_patterns_burst_" + std::to_string(::getpid()));
  fs::create_directories(data);
  fs::copy_file(KESTRUNE_SOURCE_DIR "/assets/data/bloc_common.yaml", data / "bloc_common.yaml",
                fs::copy_options::overwrite_existing);
  std::ofstream(data / "bloc_burst.yaml") << R"(patterns:
  burst_and_go:
    - shot_velocity: [set, 2, 180]
    - burst: {count: 3, interval_frames: 5, pattern: fire_simple}
    - velocity: [set, 4, 90]
  bound_burst_and_go:
    - shot_velocity: [set, 2, 180]
    - burst: {count: 3, interval_frames: 5, bind: true, pattern: fire_simple}
    - velocity: [set, 4, 90]
)";
  struct Case {
    const char* pattern;
    double xStep;  // how far each pass lies right of the last
  };
  for (Case c : {Case{"burst_and_go", 0}, Case{"bound_burst_and_go", 20}}) {
    SCOPED_TRACE(c.pattern);
    StageField field(data.string());
    field.loadPatterns({"bloc_common", "bloc_burst"});
    struct Pass {
      int frame;
      double x, y, vx, vy;
    };
    std::vector<Pass> passes;
    int hiddenAlive = 0;
    field.onFrame = [&](StageField& f) {
      hiddenAlive = 0;
      for (actor::Bullet* b : f.enemies().bullets.members) {
        if (!b->get_exists() || !b->get_alive()) continue;
        if (b->isHidden) {
          ++hiddenAlive;
          continue;
        }
        if (b->properFrameCount != 0) continue;
        bloc::Vector& at = actor::ActorSprite::temporalVector();
        b->position.getAbsolute(at);
        passes.push_back(
            {f.frameCount(), at.get_x(), at.get_y(), b->motionVelocity.get_x(), b->motionVelocity.get_y()});
      }
    };
    field.spawnEnemy(c.pattern, 0, -200);
    for (int i = 0; i < 30; ++i) field.frame();

    ASSERT_EQ(passes.size(), 3u);
    for (std::size_t k = 0; k < passes.size(); ++k) {
      EXPECT_EQ(passes[k].frame, passes[0].frame + 5 * static_cast<int>(k));
      EXPECT_NEAR(passes[k].x, passes[0].x + c.xStep * k, 1e-6);
      EXPECT_NEAR(passes[k].y, -200, 1e-6);
      EXPECT_NEAR(passes[k].vx, 0, 1e-6);
      EXPECT_NEAR(passes[k].vy, 2, 1e-6);
    }
    // The ship had moved on before the first pass.
    EXPECT_NEAR(passes[0].x, c.xStep == 0 ? 0 : 4, 1e-6);
    EXPECT_EQ(hiddenAlive, 0);
  }
  fs::remove_all(data);
}

// line_2 works its step out once from an expression text; each pass of the
// line is faster than the last by that step.
TEST_F(StagePatterns, ALineOfTheSecondFormStepsItsSpeedByAnExpression) {
  namespace fs = std::filesystem;
  fs::path data = fs::temp_directory_path() / ("stage_patterns_line_2_" + std::to_string(::getpid()));
  fs::create_directories(data);
  fs::copy_file(KESTRUNE_SOURCE_DIR "/assets/data/bloc_common.yaml", data / "bloc_common.yaml",
                fs::copy_options::overwrite_existing);
  std::ofstream(data / "bloc_line.yaml") << R"(patterns:
  stepped_line:
    - shot_velocity: [set, 2, 180]
    - line_2: {count: 3, speed_change: "0.25 * 4", pattern: fire_simple}
)";
  StageField field(data.string());
  field.loadPatterns({"bloc_common", "bloc_line"});
  std::vector<double> speeds;
  field.onFrame = [&](StageField& f) {
    for (actor::Bullet* b : f.enemies().bullets.members)
      if (b->get_exists() && b->get_alive() && !b->isHidden && b->properFrameCount == 0)
        speeds.push_back(b->motionVelocity.get_length());
  };
  field.spawnEnemy("stepped_line", 0, -200);
  for (int i = 0; i < 5; ++i) field.frame();
  std::sort(speeds.begin(), speeds.end());
  ASSERT_EQ(speeds.size(), 3u);
  EXPECT_NEAR(speeds[0], 2, 1e-6);
  EXPECT_NEAR(speeds[1], 3, 1e-6);
  EXPECT_NEAR(speeds[2], 4, 1e-6);
  fs::remove_all(data);
}

}  // namespace
