/*
 * Drives EnemyGenerator against a live enemy army and checks when it adds enemies, where they
 * appear and which pattern they run. Small patterns that raise an event under their own name take
 * the place of real ones, so the fixture's tally of events tells which pattern an enemy drew. A
 * generator looks its patterns up while it is being made, so the armies, the pattern dictionary
 * and the stage counts must be in place first. The last test swaps in the shipped patterns and
 * runs those.
 */
#include "game/EnemyGenerator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include "actor/field_support.h"
#include "game/Effects.h"
#include "game/Settings.h"
#include "value/Yaml.h"

namespace {

using game::EnemyGenerator;

// Each endless pattern raises an event of its own name once, then waits.
constexpr const char* PATTERNS = R"(
patterns:
  endless_test_1: [{event: endless_test_1}, {wait: 1000}]
  endless_test_2: [{event: endless_test_2}, {wait: 1000}]
  endless_test_3: [{event: endless_test_3}, {wait: 1000}]
  other_1: [{event: other_1}, {wait: 1000}]
)";

class Generator : public fieldtest::Field {
 protected:
  void SetUp() override {
    Field::SetUp();
    fieldtest::buildPatterns(PATTERNS);
    // The count map is static and outlives the test, so TearDown puts it back.
    savedCounts = game::Settings::endlessBlocPatternsCountMap;
    // Stage other has no entry, which the test of a stage without a count relies on.
    game::Settings::endlessBlocPatternsCountMap = {{"endless_calmness", 30}, {"endless_test", 3}};
    for (const char* name : {"endless_test_1", "endless_test_2", "endless_test_3", "other_1"})
      events.eventMap[name] = [this](const std::string& name, const std::vector<std::string>&, actor::ActorArmy&) {
        ++raised[name];
      };
    // Seeded like the generator's own source in make, so the tallies do not vary by chance from
    // run to run.
    game::RandomEffect::generator().seed(2024);
  }
  void TearDown() override {
    game::Settings::endlessBlocPatternsCountMap = savedCounts;
    Field::TearDown();
  }

  // Needs makeArmies first, since it dereferences enemy, and works with the counts that Settings
  // holds at that moment.
  std::unique_ptr<EnemyGenerator> make(const std::string& stage) {
    auto generator = std::make_unique<EnemyGenerator>(*enemy, bloc::parser::Parser::patternDictionary, stage);
    generator->_random = gx::math::GxRandom(77);
    return generator;
  }

  std::vector<std::pair<std::string, int>> savedCounts;
  std::map<std::string, int> raised;
};

TEST_F(Generator, PatternCountsAreCheckedWhenTheGeneratorIsMade) {
  makeArmies();
  struct Case {
    std::string stage;
    int count;
    std::string error;
  };
  // A count of 4 fails on endless_test_4, the first name without a pattern. A count of -1 means no
  // entry; the stage then still needs its first pattern, so other passes through other_1 while
  // missing fails on missing_1.
  for (const Case& c : {Case{"endless_test", 3, ""}, Case{"endless_test", 4, "endless_test_4"},
                        Case{"endless_test", 0, ""}, Case{"other", -1, ""}, Case{"missing", -1, "missing_1"}}) {
    game::Settings::endlessBlocPatternsCountMap.clear();
    if (c.count >= 0) game::Settings::endlessBlocPatternsCountMap.emplace_back(c.stage, c.count);
    std::string error;
    try {
      EnemyGenerator generator(*enemy, bloc::parser::Parser::patternDictionary, c.stage);
      EXPECT_EQ(generator.blocPatternsCount, std::max(c.count, 0)) << c.stage;
    } catch (const std::runtime_error& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.error.empty() ? "" : "invalid pattern specified in EnemyGenerator: " + c.error)
        << c.stage << " " << c.count;
  }
}

// Seeded: about one step in five brings an enemy in above the top edge, with
// each of the stage's patterns in turn by chance.
TEST_F(Generator, EnemiesComeOneStepInFiveAtTheTopWithEveryPattern) {
  makeArmies(8, 8, 16);
  auto generator = make("endless_test");
  generator->maxAgentCount = 100;
  constexpr int STEPS = 3000;
  int spawned = 0;
  for (int step = 0; step < STEPS; ++step) {
    generator->update(STEP);
    // killAll empties the army at the end of each step, so an agent alive here was added by this
    // step's update.
    for (actor::Agent* agent : enemy->agents.members) {
      if (agent == nullptr || !agent->get_alive()) continue;
      ++spawned;
      EXPECT_GE(agent->position.get_x(), -256);
      EXPECT_LT(agent->position.get_x(), 256);
      EXPECT_EQ(agent->position.get_y(), -515);
      // The sprite's x and y are its top left corner, so adding half the size must give back the
      // centre held in position.
      EXPECT_DOUBLE_EQ(agent->get_x() + agent->get_width() / 2, agent->position.get_x());
      EXPECT_DOUBLE_EQ(agent->get_y() + agent->get_height() / 2, -515);
    }
    // Born at the end of one frame, the enemy runs its pattern in the next.
    frame(2);
    enemy->killAll();
  }
  // One in five of 3000 steps is 600 enemies, give or take 60.
  EXPECT_NEAR(spawned, STEPS / 5, STEPS / 50);
  int runs = 0;
  for (int k = 1; k <= 3; ++k) {
    const int count = raised["endless_test_" + std::to_string(k)];
    // With about 600 enemies, a pattern should run about 200 times, within 60.
    EXPECT_NEAR(count, spawned / 3.0, spawned / 10.0) << k;
    runs += count;
  }
  // An enemy killed before its pattern ran, or one that raised its event twice, would upset this
  // sum.
  EXPECT_EQ(runs, spawned);
}

TEST_F(Generator, AStageWithoutACountRunsItsFirstPattern) {
  makeArmies();
  auto generator = make("other");
  EXPECT_EQ(generator->blocPatternsCount, 0);
  generator->addEnemy();
  frame(2);
  EXPECT_EQ(raised["other_1"], 1);
}

// No new enemy while the limit or more live; the limit starts at 3 and grows
// at the end of every 1200th step; a reset starts the growth over.
TEST_F(Generator, TheLimitStartsAtThreeAndGrowsEvery1200Steps) {
  makeArmies(8, 8, 16);
  auto generator = make("endless_test");
  // addEnemy adds at once, without the one in five draw, so only the limit holds back the last two
  // of these five.
  for (int i = 0; i < 5; ++i) generator->addEnemy();
  EXPECT_EQ(living(enemy->agents), 3);
  enemy->killAll();
  generator->addEnemy();
  generator->addEnemy();
  EXPECT_EQ(living(enemy->agents), 2);
  generator->addEnemy();
  EXPECT_EQ(living(enemy->agents), 3);

  struct Case {
    int steps;
    int maxAgentCount;
    int remaining;
  };
  // The cases run on from one another. After 1199 steps one remains; the next raises the limit to
  // 4 and refills the count to 1200. Another 1200 give 5, then 601 leave 599, and those 599 give
  // 6.
  for (Case c : {Case{1199, 3, 1}, Case{1, 4, 1200}, Case{1200, 5, 1200}, Case{601, 5, 599}, Case{599, 6, 1200}}) {
    for (int i = 0; i < c.steps; ++i) generator->update(STEP);
    EXPECT_EQ(generator->maxAgentCount, c.maxAgentCount) << c.steps;
    EXPECT_EQ(generator->remainingFrameCount, c.remaining) << c.steps;
  }
  generator->reset();
  EXPECT_EQ(generator->maxAgentCount, 3);
  EXPECT_EQ(generator->remainingFrameCount, 1200);
}

TEST_F(Generator, AnEmptyPoolLosesTheSpawnQuietly) {
  makeArmies(8, 2, 16);
  auto generator = make("endless_test");
  // Above the pool's two places, so the pool and not the limit stops the third enemy.
  generator->maxAgentCount = 10;
  // The spare agent comes from a static function, not from this army's pool, so a failed spawn
  // must neither move nor revive it.
  actor::Agent& spare = actor::ActorArmy::dummyAgent();
  const double spareX = spare.position.get_x();
  for (int i = 0; i < 4; ++i) generator->addEnemy();
  EXPECT_EQ(living(enemy->agents), 2);
  EXPECT_EQ(spare.position.get_x(), spareX);
  EXPECT_FALSE(spare.get_alive());
}

// A file that cannot be opened gives an empty string, not an error.
std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The shipped endless stage: the pattern count of the settings file and the
// stage's pattern file agree.
TEST_F(Generator, TheShippedEndlessStageDefinesEveryPatternItCounts) {
  const std::filesystem::path data = std::filesystem::path(KESTRUNE_SOURCE_DIR) / "assets" / "data";
  if (!std::filesystem::exists(data / "bloc_endless_calmness.yaml")) GTEST_SKIP() << "no endless pattern file yet";
  const value::Value settings = value::Yaml::parse(readText(data / "settings.yaml"));
  const value::Map* counts = settings.getMap()->get(value::Value("endless_bloc_patterns_count")).getMap();
  ASSERT_NE(counts, nullptr);
  const int count = counts->get(value::Value("endless_calmness")).asInt();
  EXPECT_EQ(count, 30);
  // With the count taken from the file, the constructor below looks up as many patterns as the
  // settings promise and throws if one is absent.
  game::Settings::endlessBlocPatternsCountMap = {{"endless_calmness", count}};

  // Drops the fixture's small patterns, so that names are looked up in the shipped files alone.
  bloc::parser::Parser::reset();
  for (const char* file : {"bloc_common.yaml", "bloc_endless_calmness.yaml"})
    bloc::parser::Parser::loadedYamlDataArray.push_back(
        bloc::parser::LoadedYamlData{file, value::Yaml::parse(readText(data / file))});
  bloc::parser::Parser::parseLoadedBloc();
  makeArmies();
  EnemyGenerator generator(*enemy, bloc::parser::Parser::patternDictionary, "endless_calmness");
  EXPECT_EQ(generator.blocPatternsCount, count);
  // The patterns run on enemies (half a second each) without error.
  for (int step = 1; step <= 3000; ++step) {
    generator.update(STEP);
    frame();
    // Clearing the army every 30 steps makes room under the limit, so enemies keep coming over 100
    // rounds.
    if (step % 30 == 0) enemy->killAll();
  }
}

}  // namespace
