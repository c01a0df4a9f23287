#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bloc/Actor.h"
#include "bloc/parser/TreeBounds.h"
#include "parser_support.h"

namespace {

using namespace parsertest;

// Builds the files as a load does (repeated names found while reading) and
// gives every report.
std::vector<DroppedItem> load(const std::vector<std::string>& texts) {
  Drops drops;
  Parser::reset();
  for (std::size_t i = 0; i < texts.size(); ++i)
    Parser::loadedYamlDataArray.push_back(Parser::readYaml("doc" + std::to_string(i), texts[i]));
  Parser::parseLoadedBloc();
  drops.items.insert(drops.items.end(), drops.notices.begin(), drops.notices.end());
  return drops.items;
}

bool reported(const std::vector<DroppedItem>& items, DroppedItem::Kind kind, const std::string& pattern,
              const std::string& start) {
  return std::any_of(items.begin(), items.end(), [&](const DroppedItem& item) {
    return item.kind == kind && item.pattern == pattern && item.message.rfind(start, 0) == 0;
  });
}

// Small files that stand for huge trees end in an error naming the bound,
// quickly and without exhausting the stack.
TEST(ParserBounds, AliasesAndDefinitionsThatMultiplyFailWithAClearError) {
  // Aliases: each level holds the one below ten times.
  std::string aliases = "l0: &l0 [{event: a}]\n";
  for (int i = 1; i <= 10; ++i) {
    aliases += 'l' + std::to_string(i) + ": &l" + std::to_string(i) + " [";
    for (int k = 0; k < 10; ++k) aliases += std::string(k ? ", " : "") + "*l" + std::to_string(i - 1);
    aliases += "]\n";
  }
  auto items = load({aliases + "patterns:\n  huge: *l10\n  small: *l1\n"});
  EXPECT_TRUE(reported(items, DroppedItem::PATTERN, "huge", "Pattern too large")) << items.size();
  EXPECT_FALSE(patternNamed("huge"));
  EXPECT_TRUE(patternNamed("small"));

  // Definitions that use the one below ten times.
  std::string definitions = "definitions:\n  d0: [{event: a}]\n";
  for (int i = 1; i <= 10; ++i) {
    definitions += "  d" + std::to_string(i) + ": [";
    for (int k = 0; k < 10; ++k) definitions += std::string(k ? ", " : "") + "{d" + std::to_string(i - 1) + ": {}}";
    definitions += "]\n";
  }
  items = load({definitions + "patterns:\n  huge: [{d10: {}}]\n  small: [{d2: {}}]\n"});
  EXPECT_TRUE(reported(items, DroppedItem::PATTERN, "huge", "Pattern too large"));
  EXPECT_TRUE(patternNamed("small"));
}

TEST(ParserBounds, LongChainsAndDeepListsFailWithAClearError) {
  // A long chain of names: each pattern is the next one.
  const int chain = 3000;
  std::string names = "patterns:\n";
  for (int i = 0; i < chain; ++i) names += "  p" + std::to_string(i) + ": [p" + std::to_string(i + 1) + "]\n";
  names += "  p" + std::to_string(chain) + ": [{event: end}]\n";
  auto items = load({names});
  EXPECT_TRUE(reported(items, DroppedItem::PATTERN, "p0", "Pattern nested too deeply"));
  EXPECT_FALSE(patternNamed("p0"));
  ASSERT_TRUE(patternNamed('p' + std::to_string(chain - 10)));
  EXPECT_EQ(run(patternNamed('p' + std::to_string(chain - 10)), 1), std::vector<std::string>{"1: event end"});

  // Deep lists in one pattern.
  std::string deep = "patterns:\n  deep: " + std::string(300, '[') + "{event: a}" + std::string(300, ']') + "\n";
  items = load({deep});
  EXPECT_TRUE(reported(items, DroppedItem::PATTERN, "deep", "Pattern nested too deeply"));
}

// Things read otherwise than written are noticed; what is built stays as it was.
TEST(ParserBounds, OddFilesAreNoticed) {
  struct Case {
    std::vector<std::string> files;
    DroppedItem::Kind kind;
    const char* pattern;
    const char* message;
  };
  const Case cases[] = {
      {{"patterns:\n  p: [{wait: -3}]\n"}, DroppedItem::NOTICE, "p", "wait -3 is no frame count"},
      {{"patterns:\n  p: [{wait: .inf}]\n"}, DroppedItem::NOTICE, "p", "wait Infinity is no frame count"},
      {{"patterns:\n  p: [{wait: 1e10}]\n"}, DroppedItem::NOTICE, "p", "wait 10000000000 is no frame count"},
      {{"patterns:\n  p: [{speed: {operation: set, value: 1, frames: 1e10}}]\n"},
       DroppedItem::NOTICE,
       "p",
       "frames 10000000000 beyond the 32-bit range"},
      {{"patterns: [a, b]\n"}, DroppedItem::NOTICE, "", "section \"patterns\" is not a mapping"},
      {{"definitions: 3\n"}, DroppedItem::NOTICE, "", "section \"definitions\" is not a mapping"},
      {{"pattern:\n  p: [{event: a}]\n"}, DroppedItem::NOTICE, "", "unknown section \"pattern\""},
      {{"patterns:\n  p: [{event: a}]\n  p: [{event: b}]\n"}, DroppedItem::NOTICE, "", "repeated name in patterns p"},
      {{"patterns:\n  p: [{event: a}]\n", "patterns:\n  p: [{event: b}]\n"},
       DroppedItem::NOTICE,
       "p",
       "pattern name \"p\" given again"},
      {{"patterns:\n  p: [{nothing: 1}]\n"}, DroppedItem::PATTERN, "p", "no element is left"},
  };
  for (const Case& c : cases) {
    auto items = load(c.files);
    EXPECT_TRUE(reported(items, c.kind, c.pattern, c.message)) << c.files.front();
  }
  // An empty pattern is no fault.
  EXPECT_TRUE(load({"patterns:\n  p:\n"}).empty());
}

}  // namespace
