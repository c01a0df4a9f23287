#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "hostkit/utils/Assets.h"
#include "parser_support.h"
#include "support/pump_until.h"

namespace {

using namespace parsertest;

// Every pattern file of the game loads and builds without leaving anything out.
TEST(ParserFiles, EveryPatternFileBuildsWithoutDrops) {
  namespace fs = std::filesystem;
  std::vector<std::string> paths;
  for (const auto& entry : fs::directory_iterator(fs::path(KESTRUNE_SOURCE_DIR) / "assets" / "data")) {
    std::string name = entry.path().filename().string();
    if (name.rfind("bloc_", 0) == 0 && entry.path().extension() == ".yaml") paths.push_back("assets/data/" + name);
  }
  if (paths.empty()) return;  // nothing to check until the pattern files exist
  // The shared file first, as every screen loads it; the others in name order.
  std::sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
    bool aCommon = a == "assets/data/bloc_common.yaml", bCommon = b == "assets/data/bloc_common.yaml";
    return aCommon != bCommon ? aCommon : a < b;
  });

  using hostkit::utils::Assets;
  bool ownLibrary = !Assets::getLibrary("default");
  if (ownLibrary) Assets::registerLibrary("default", hostkit::utils::AssetLibrary::fromEmbedded());

  Drops drops;
  Parser::reset();
  Parser::startLoadingYaml(paths);
  ASSERT_TRUE(test_support::pumpUntil([] { return !Parser::isLoading; })) << "the pattern files never loaded";
  ASSERT_EQ(Parser::loadedYamlDataArray.size(), paths.size());
  Parser::parseLoadedBloc();
  for (const auto& item : drops.items) ADD_FAILURE() << item.file << ": " << item.pattern << ": " << item.message;
  EXPECT_FALSE(Parser::patternDictionary.empty());
  Parser::reset();
  if (ownLibrary) Assets::unregisterLibrary("default");
}

}  // namespace

namespace {

std::string sourceText(const std::string& path) {
  std::ifstream in(std::filesystem::path(KESTRUNE_SOURCE_DIR) / path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Builds the shared file and, when given, a second file of the game, as the screens load them.
void buildGameFiles(const std::string& second = "") {
  std::vector<std::string> texts{sourceText("assets/data/bloc_common.yaml")};
  if (!second.empty()) texts.push_back(sourceText(second));
  buildDocuments(texts);
}

// The ship's pattern fires only while a shot command arrives, upwards, wide for "fire" and
// narrow for "fire_focused", and not faster than every 4 frames while the key is held.
TEST(ParserFiles, ShipFiresUpwardsOnItsShotCommands) {
  Drops drops;
  buildGameFiles();
  auto player = patternNamed("player");
  ASSERT_TRUE(player);
  struct Case {
    const char* command;
    int bulletsPerVolley;
    bool straight;  // every bullet flies straight up
  };
  for (const Case& c : {Case{"", 0, true}, Case{"fire", 5, false}, Case{"fire_focused", 3, true}}) {
    SCOPED_TRACE(c.command);
    bloc::testing::TestWorld world;
    auto& ship = world.spawn();
    ship.start(player);
    std::vector<int> volleyFrames;
    std::size_t seen = 1;  // the ship itself
    for (int f = 0; f < 12; ++f) {
      if (*c.command) ship.receiveCommand(c.command);
      world.runFrame();
      const auto& actors = world.actors();
      if (actors.size() == seen) continue;
      volleyFrames.push_back(world.frame);
      EXPECT_EQ(actors.size() - seen, static_cast<std::size_t>(c.bulletsPerVolley));
      for (; seen < actors.size(); ++seen) {
        auto& v = actors[seen]->velocity;
        EXPECT_LT(v.get_y(), -20.0);
        if (c.straight)
          EXPECT_NEAR(v.get_x(), 0.0, 1e-9);
        else
          EXPECT_LT(std::abs(v.get_x()), std::abs(v.get_y()) * 0.2);
      }
    }
    if (c.bulletsPerVolley == 0) {
      EXPECT_TRUE(volleyFrames.empty());
    } else {
      ASSERT_EQ(volleyFrames.size(), 3u);
      EXPECT_EQ(volleyFrames[1] - volleyFrames[0], 4);
      EXPECT_EQ(volleyFrames[2] - volleyFrames[1], 4);
    }
  }
  EXPECT_TRUE(drops.items.empty());
  Parser::reset();
}

// Every demonstration of the title and credits screens exists, holds its fire for its first 20
// frames and then fires, and is still firing long after (they run for ever).
TEST(ParserFiles, TitleDemonstrationsStartAfterTwentyFramesAndKeepFiring) {
  Drops drops;
  buildGameFiles("assets/data/bloc_title.yaml");
  for (const char* name :
       {"title_play", "title_config", "title_credits", "title_quit", "title_mode_normal", "title_mode_endless",
        "title_stage_1", "title_stage_2", "title_stage_3", "title_stage_4", "title_back"}) {
    SCOPED_TRACE(name);
    auto demo = patternNamed(name);
    ASSERT_TRUE(demo);
    bloc::testing::TestWorld world;
    world.spawn().start(demo);
    int first = 0, last = 0;
    for (int f = 0; f < 600; ++f) {
      std::size_t before = world.log.size();
      world.runFrame();
      for (std::size_t i = before; i < world.log.size(); ++i)
        if (world.log[i].actor == 0 && world.log[i].text.rfind("fire", 0) == 0) {
          if (!first) first = world.frame;
          last = world.frame;
        }
    }
    EXPECT_EQ(first, 21);
    EXPECT_GT(last, 530);
  }
  EXPECT_TRUE(drops.items.empty());
  Parser::reset();
}

}  // namespace
