// The stage table from stages.yaml.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "game/Stages.h"
#include "game_world.h"

namespace {

using game::Stages;

// The table is static and shared, so SetUp loads the shipped one before each test. A test that
// loads a table of its own therefore leaves nothing behind for the next one.
class StagesTest : public game_test::GameWorld {
 protected:
  void SetUp() override {
    GameWorld::SetUp();
    Stages::initialize();
  }
};

TEST_F(StagesTest, ShippedTableHasTheFiveStages) {
  EXPECT_EQ(Stages::stageMap.size(), 5u);
  auto stage1 = Stages::get("stage_1");
  ASSERT_NE(stage1, nullptr);
  EXPECT_EQ(stage1->nextStageName, "stage_2");
  EXPECT_TRUE(stage1->instruction);
  EXPECT_EQ(stage1->loadingSoundsCategoryName, "loading_sounds_1");
  EXPECT_EQ(stage1->stageBlocFilePath, "assets/data/bloc_stage_1.yaml");
  EXPECT_EQ(stage1->bossBlocFilePath, "assets/data/bloc_boss_1.yaml");
  EXPECT_EQ(stage1->nameTextFile, "1");
  EXPECT_EQ(stage1->blocPatternName, "1_stage");

  auto endless = Stages::get("endless_calmness");
  ASSERT_NE(endless, nullptr);
  // The endless stage has neither boss nor successor. Its missing single values come out as
  // nullopt and its missing music list as an empty vector, so callers must test the two
  // differently.
  EXPECT_EQ(endless->blocPatternName, "dummy");
  EXPECT_TRUE(endless->bossMusicNameArray.empty());
  EXPECT_EQ(endless->nextStageName, std::nullopt);
  EXPECT_EQ(endless->bossBlocFilePath, std::nullopt);
  EXPECT_EQ(endless->nameTextFile, std::nullopt);
  EXPECT_TRUE(endless->endless);

  auto stage4 = Stages::get("stage_4");
  ASSERT_NE(stage4, nullptr);
  EXPECT_EQ(stage4->bossMusicNameArray, (std::vector<std::string>{"boss_4_bgm_1", "boss_4_bgm_2"}));
  EXPECT_TRUE(stage4->lastStage);
  EXPECT_FALSE(stage4->lastDemoStage);
  EXPECT_TRUE(Stages::get("stage_2")->lastDemoStage);
}

TEST_F(StagesTest, ValuesAreConvertedAsTheTableSays) {
  // The unquoted 2 is a YAML number and must still arrive as the text "2", while the 1 given for
  // endless must not count as true.
  Stages::initializeFrom(
      "a:\n  stage_bloc_file: bloc_a\n  stage_music_list: one_track\n  name_text_file: 2\n  last_level: false\n"
      "  endless: 1\n");
  auto a = Stages::get("a");
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->stageMusicNameArray.empty());  // a single string is not a list
  EXPECT_EQ(a->nameTextFile, "2");
  EXPECT_FALSE(a->lastStage);
  EXPECT_FALSE(a->endless);                    // only the boolean true sets a flag
  EXPECT_EQ(Stages::get("stage_1"), nullptr);  // a new table replaces the old one
}

TEST_F(StagesTest, UnknownStagesAndMalformedTablesFailNamingTheStage) {
  EXPECT_EQ(Stages::get("stage_9"), nullptr);
  // Each table breaks at another level: an entry that is plain text, an entry without its required
  // key, and a top level that is a list and so has no stage to name.
  struct Case {
    const char* yaml;
    const char* message;
  } cases[] = {
      {"stage_9: just text\n", "stage \"stage_9\" is not a mapping"},
      {"stage_9:\n  bloc_pattern: x\n", "stage \"stage_9\" has no stage_bloc_file"},
      {"- a\n- b\n", "not a mapping"},
  };
  for (const Case& c : cases) {
    try {
      Stages::initializeFrom(c.yaml);
      // ADD_FAILURE records the failure without throwing, so the catch below does not see it and
      // the remaining tables are still tried.
      ADD_FAILURE() << "accepted: " << c.yaml;
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // Loads the shipped table again, because require("stage_2") below needs it whatever the rejected
  // tables left behind.
  Stages::initialize();
  try {
    // Where get() answers an unknown name with null, require() throws.
    Stages::require("stage_9");
    ADD_FAILURE() << "found stage_9";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("stage_9"), std::string::npos);
  }
  EXPECT_EQ(Stages::require("stage_2")->name, "stage_2");
}

}  // namespace
