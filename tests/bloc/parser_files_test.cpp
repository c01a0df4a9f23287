#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "hostkit/app/MainThread.h"
#include "hostkit/utils/Assets.h"
#include "parser_support.h"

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
  for (int i = 0; i < 2000 && Parser::isLoading; ++i)
    hostkit::app::MainThread::waitAndPump(std::chrono::milliseconds(5));
  ASSERT_FALSE(Parser::isLoading);
  ASSERT_EQ(Parser::loadedYamlDataArray.size(), paths.size());
  Parser::parseLoadedBloc();
  for (const auto& item : drops.items) ADD_FAILURE() << item.file << ": " << item.pattern << ": " << item.message;
  EXPECT_FALSE(Parser::patternDictionary.empty());
  Parser::reset();
  if (ownLibrary) Assets::unregisterLibrary("default");
}

}  // namespace
