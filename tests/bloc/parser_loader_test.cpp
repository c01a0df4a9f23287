/*
 * Runs the pattern file loader over a small in-memory library and checks when completions run,
 * which documents are left waiting to be built and how a failed load surfaces. A load reads its
 * files on a worker and finishes on the main thread, so the tests start one, pump the main thread,
 * then look at the static state of Parser. That state is shared between tests, which is why the
 * fixture resets it before and after each one.
 */
#include <gtest/gtest.h>

#include <functional>

#include "hostkit/app/MainThread.h"
#include "hostkit/system/BackgroundWorker.h"
#include "hostkit/utils/Assets.h"
#include "parser_support.h"
#include "support/pump_until.h"

namespace {

using namespace parsertest;
using hostkit::app::MainThread;
using hostkit::system::BackgroundWorker;
using hostkit::utils::AssetLibrary;
using hostkit::utils::Assets;
using hostkit::utils::AssetType;

// A library "parsertest" of small pattern files; paths are "parsertest:<name>".
class ParserLoader : public ::testing::Test {
 protected:
  void SetUp() override {
    auto library = std::make_shared<AssetLibrary>();
    auto add = [&](const char* id, const std::string& text) {
      library->add(id, AssetType::TEXT, std::vector<unsigned char>(text.begin(), text.end()));
    };
    add("common.yaml", "definitions:\n  twice: [{event: $what}, {event: $what}]\npatterns:\n  base: [{event: base}]\n");
    // Needs common.yaml built first, since both "base" and the definition "twice" come from there.
    add("stage.yaml", "patterns:\n  stage: [base, {twice: {what: stage}}]\n");
    add("other.yaml", "patterns:\n  other: [{event: other}]\n");
    // This file and empty.yaml are valid YAML whose top level is a sequence or null, while
    // broken.yaml leaves its bracket open and fails in the YAML reader itself.
    add("list.yaml", "- a\n- b\n");
    add("empty.yaml", "# nothing here\n");
    add("broken.yaml", "patterns: [a, b\n");
    Assets::registerLibrary("parsertest", library);
    Parser::reset();
  }
  void TearDown() override {
    // A running worker may still read from the library, so the jobs are drained before the state
    // is reset and the library goes away.
    waitForWorkers();
    Parser::reset();
    Assets::unregisterLibrary("parsertest");
  }

  // Pumps the main thread until `done` holds (a wait on the event; only a hung load meets
  // test_support::kHung).
  static void pumpUntil(const std::function<bool()>& done) { EXPECT_TRUE(test_support::pumpUntil(done)); }
  static void waitForWorkers() {
    pumpUntil([] { return BackgroundWorker::active() == 0; });
  }
  static std::vector<std::string> waitingPaths() {
    std::vector<std::string> paths;
    for (const auto& data : Parser::loadedYamlDataArray) paths.push_back(data.path);
    return paths;
  }
};

TEST_F(ParserLoader, ReadsNewFilesOnAWorkerAndCompletesOnTheMainThread) {
  int completions = 0;
  bool loadingDuringCompletion = false;
  // common.yaml is listed twice on purpose: the repeated path must give one waiting document, not
  // two.
  Parser::startLoadingYaml({"parsertest:common.yaml", "parsertest:stage.yaml", "parsertest:common.yaml"}, [&] {
    ++completions;
    loadingDuringCompletion = Parser::isLoading;
    EXPECT_TRUE(MainThread::isCurrent());
  });
  EXPECT_TRUE(Parser::isLoading);
  // Still zero even if the worker is already done, because the completion needs the main thread,
  // which has not been pumped yet.
  EXPECT_EQ(completions, 0);
  pumpUntil([&] { return completions > 0; });
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(loadingDuringCompletion);
  EXPECT_FALSE(Parser::isLoading);
  EXPECT_EQ(waitingPaths(), (std::vector<std::string>{"parsertest:common.yaml", "parsertest:stage.yaml"}));

  Parser::parseLoadedBloc();
  EXPECT_TRUE(Parser::loadedYamlDataArray.empty());
  // "base" gives one event and "twice" repeats its $what, here "stage", two times; nothing waits,
  // so all three fall in frame 1.
  EXPECT_EQ(run(patternNamed("stage"), 1),
            (std::vector<std::string>{"1: event base", "1: event stage", "1: event stage"}));

  // Files already read: the completion runs at once and nothing is read again.
  completions = 0;
  Parser::startLoadingYaml({"parsertest:stage.yaml", "parsertest:common.yaml"}, [&] { ++completions; });
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(Parser::isLoading);
  EXPECT_TRUE(Parser::loadedYamlDataArray.empty());
  Parser::startLoadingYaml({"parsertest:stage.yaml"});
  EXPECT_FALSE(Parser::isLoading);
  // Building with no document waiting is allowed and keeps the patterns built earlier.
  Parser::parseLoadedBloc();
  EXPECT_TRUE(patternNamed("stage"));
}

TEST_F(ParserLoader, OverlappingLoadsKeepTheFlagUntilTheLastCompletes) {
  // Each completion runs before its load clears the flag, so a completion that
  // sees the flag down means an earlier completion lowered it too soon.
  std::vector<bool> flagSeen;
  Parser::startLoadingYaml({"parsertest:common.yaml"}, [&] { flagSeen.push_back(Parser::isLoading); });
  Parser::startLoadingYaml({"parsertest:other.yaml"}, [&] { flagSeen.push_back(Parser::isLoading); });
  EXPECT_TRUE(Parser::isLoading);
  pumpUntil([&] { return flagSeen.size() == 2; });
  EXPECT_EQ(flagSeen, (std::vector<bool>{true, true}));
  EXPECT_FALSE(Parser::isLoading);
  EXPECT_EQ(Parser::loadedYamlDataArray.size(), 2u);
}

TEST_F(ParserLoader, AResetDropsTheLoadsItSuperseded) {
  int completions = 0;
  Parser::startLoadingYaml({"parsertest:common.yaml"}, [&] { ++completions; });
  // Resets while the first load is still under way; its worker may finish later, but its result
  // must not reach the new state.
  Parser::reset();
  EXPECT_FALSE(Parser::isLoading);
  EXPECT_TRUE(Parser::registeredFilePathSet.empty());
  Parser::startLoadingYaml({"parsertest:other.yaml"}, [&] { ++completions; });
  waitForWorkers();
  // Only the second load may count. The check directly follows the wait, so it relies on active()
  // staying above zero until the completion has run.
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(waitingPaths(), std::vector<std::string>{"parsertest:other.yaml"});
  EXPECT_FALSE(Parser::isLoading);
}

TEST_F(ParserLoader, AFileThatCannotBeReadEndsTheLoadWithAnError) {
  struct Case {
    const char* path;
    const char* messageStart;
  };
  const Case cases[] = {
      {"parsertest:missing.yaml", "Cannot load pattern file parsertest:missing.yaml: "},
      {"parsertest:broken.yaml", "Cannot load pattern file parsertest:broken.yaml: Invalid YAML at line "},
      {"parsertest:list.yaml", "Cannot load pattern file parsertest:list.yaml: the top level is not a mapping"},
      {"parsertest:empty.yaml", "Cannot load pattern file parsertest:empty.yaml: the top level is not a mapping"},
  };
  for (const auto& c : cases) {
    // Forgets the paths of the previous case, so that other.yaml is read anew each time.
    Parser::reset();
    bool completed = false;
    // Pairs a good file with a bad one: the failure of one must keep both out of the waiting list
    // and skip the completion.
    Parser::startLoadingYaml({"parsertest:other.yaml", c.path}, [&] { completed = true; });
    std::string message;
    try {
      // The worker's error is rethrown on the main thread, out of the pump, so the catch has to
      // surround the pump and not the start of the load.
      pumpUntil([] { return !Parser::isLoading; });
    } catch (const value::Thrown& e) {
      message = e.what();
    }
    // Compares only the start, as the rest of the text depends on the reader; a load that throws
    // nothing leaves an empty message and fails here too.
    EXPECT_EQ(message.rfind(c.messageStart, 0), 0u) << message;
    EXPECT_FALSE(Parser::isLoading) << c.path;
    EXPECT_FALSE(completed) << c.path;
    EXPECT_TRUE(Parser::loadedYamlDataArray.empty()) << c.path;
  }
}

}  // namespace
