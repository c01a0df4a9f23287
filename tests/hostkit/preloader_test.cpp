/*
 * Checks when a Preloader delivers progress and completion, and what an unknown library name does.
 * The tests call load() and then run MainThread::pump() by hand, because the callbacks are
 * expected from the pump and not from load(). The handlers write to locals of the test, which are
 * compared after the pump.
 */
#include "hostkit/utils/Preloader.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "hostkit/app/MainThread.h"

using hostkit::app::MainThread;
using hostkit::utils::AssetLibrary;
using hostkit::utils::Assets;
using hostkit::utils::Preloader;

TEST(Preloader, ReportsProgressThenCompletesAtTheNextPump) {
  Assets::registerLibrary("named", std::make_shared<AssetLibrary>());
  Preloader preloader;
  std::vector<std::string> events;
  preloader.onProgress.add([&](int loaded, int total) {
    events.push_back("progress " + std::to_string(loaded) + "/" + std::to_string(total));
  });
  preloader.onComplete.add([&] { events.push_back("complete"); });
  preloader.addLibrary(AssetLibrary::fromEmbedded());
  preloader.addLibraryName("named");
  preloader.load();
  EXPECT_TRUE(events.empty()) << "events come from the event loop, not from load()";
  EXPECT_FALSE(preloader.complete());
  MainThread::pump();
  EXPECT_EQ(events, (std::vector<std::string>{"progress 1/2", "progress 2/2", "complete"}));
  EXPECT_TRUE(preloader.complete());
  preloader.load();
  MainThread::pump();
  EXPECT_EQ(events.size(), 3u) << "loading runs once";
  Assets::unregisterLibrary("named");
}

TEST(Preloader, WithNothingToLoadCompletesAndAnUnknownNameFails) {
  {
    Preloader empty;
    bool complete = false;
    empty.onComplete.add([&] { complete = true; });
    empty.load();
    MainThread::pump();
    EXPECT_TRUE(complete);
  }
  Preloader unknown;
  unknown.addLibraryName("no-such-library");
  // Left outside EXPECT_THROW, so an exception from load() itself would fail the test: the unknown
  // name has to surface in the pump.
  unknown.load();
  EXPECT_THROW(MainThread::pump(), std::runtime_error);
  EXPECT_FALSE(unknown.complete());
}

TEST(Preloader, DestroyedBeforeTheLoopRunsDeliversNothing) {
  // Declared outside the inner scope, so the handler's reference would still be valid if the pump
  // did call it after the preloader is gone.
  bool complete = false;
  {
    Preloader gone;
    gone.onComplete.add([&] { complete = true; });
    gone.load();
  }
  MainThread::pump();
  EXPECT_FALSE(complete);
}
