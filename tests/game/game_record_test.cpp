// Stage records: the time shown for a frame count, and the best records kept
// in the save slot "record" (read once, stored as a copy, odd slot contents
// read as no record).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "game/GameRecord.h"
#include "game_world.h"
#include "gx/util/GxSave.h"
#include "save/SharedObject.h"

namespace {

using game::GameRecord;
using game::GameRecordWrapper;
using game::TimeRecord;
using game_test::storeBestRecord;

TEST(TimeRecordTest, MinutesAndSecondsUpTo5959) {
  struct Case {
    int frames, minutes, seconds;
  };
  for (Case c : {Case{0, 0, 0},
                 {59, 0, 0},
                 {60, 0, 1},
                 {3599, 0, 59},
                 {3600, 1, 0},
                 {4500, 1, 15},
                 {3600 * 60 - 1, 59, 59},
                 {3600 * 60, 59, 59},
                 {3600 * 99 + 120, 59, 59}}) {
    TimeRecord t(c.frames);
    EXPECT_EQ(t.minutes, c.minutes) << c.frames;
    EXPECT_EQ(t.seconds, c.seconds) << c.frames;
  }
}

class RecordTest : public game_test::GameWorld {
 protected:
  void SetUp() override {
    GameWorld::SetUp();
    GameRecord::registerClasses();
  }
  std::string slotText() {
    std::ifstream in(storage / "record.sol");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The slot as a later run reads it.
  value::Value reread() {
    save::SharedObject::reset();
    gx::util::GxSave save;
    EXPECT_TRUE(save.bind("record"));
    value::Value data = save.data;
    save.destroy();
    return data;
  }
  // Pumps the main thread until the outcome of the wrapper's saves is in.
  static void awaitSave(const GameRecordWrapper& w) {
    ASSERT_TRUE(test_support::pumpUntil([&] { return !w.savePending(); }));
  }
  static std::unique_ptr<GameRecordWrapper> wrapperFor(const std::string& stage, int kills, int deaths, int frames) {
    auto w = std::make_unique<GameRecordWrapper>();
    w->setStage(stage);
    w->gameRecord->killDeath().kills = kills;
    w->gameRecord->killDeath().deaths = deaths;
    w->gameRecord->bossTimeRecordFrameCount = frames;
    return w;
  }
};

TEST_F(RecordTest, AFreshSlotHasNoBestRecordAndTheFirstClearStoresACopy) {
  auto wOwned = wrapperFor("stage_1", 12, 1, 4500);
  auto& w = *wOwned;
  EXPECT_EQ(w.bestGameRecord, nullptr);
  EXPECT_FALSE(std::filesystem::exists(storage / "record.sol"));  // reading writes nothing
  w.saveBestRecordIfAbsent();
  awaitSave(w);
  EXPECT_FALSE(w.saveFailed);
  EXPECT_EQ(slotText(),
            "oy9:recordMapby7:stage_1cy10:GameRecordy15:killDeathRecordcy15:KillDeathRecordy5:killsi12y6:deathsi1gy24:"
            "bossTimeRecordFrameCounti4500ghg");
  // Counts that change after the save stay out of the slot, also when it is written again at exit.
  w.gameRecord->killDeath().kills = 99;
  save::SharedObject::application_onExit();
  GameRecordWrapper later;
  save::SharedObject::reset();
  later.setStage("stage_1");
  ASSERT_NE(later.bestGameRecord, nullptr);
  EXPECT_EQ(later.bestGameRecord->killDeath().kills, 12);
  EXPECT_EQ(later.bestGameRecord->killDeath().deaths, 1);
  EXPECT_EQ(later.bestGameRecord->bossTimeRecordFrameCount, 4500);
}

TEST_F(RecordTest, SavingReplacesTheStageAndKeepsTheOthers) {
  storeBestRecord(*wrapperFor("stage_1", 1, 1, 1));
  storeBestRecord(*wrapperFor("endless_calmness", 7, 0, 600));
  auto againOwned = wrapperFor("stage_1", 30, 2, 900);
  auto& again = *againOwned;
  ASSERT_NE(again.bestGameRecord, nullptr);
  again.saveBestRecordIfAbsent();  // a best record was stored: nothing happens
  EXPECT_EQ(GameRecordWrapper::loadBestRecord(reread(), "stage_1")->killDeath().kills, 1);
  EXPECT_TRUE(storeBestRecord(again));
  value::Value data = reread();
  EXPECT_EQ(GameRecordWrapper::loadBestRecord(data, "stage_1")->killDeath().kills, 30);
  EXPECT_EQ(GameRecordWrapper::loadBestRecord(data, "endless_calmness")->bossTimeRecordFrameCount, 600);
}

TEST_F(RecordTest, ASlotOfTheWrongShapeReadsAsNoRecord) {
  auto entry = [](const std::string& killDeath, const std::string& frames) {
    return "oy9:recordMapby7:stage_1cy10:GameRecordy15:killDeathRecord" + killDeath + "y24:bossTimeRecordFrameCount" +
           frames + "ghg";
  };
  const std::string counts = "cy15:KillDeathRecordy5:killsi3y6:deathsi0g";
  const std::pair<const char*, std::string> cases[] = {
      {"recordMap is a number", "oy9:recordMapi3g"},
      {"recordMap is a list", "oy9:recordMapai3hg"},
      {"the entry is a string", "oy9:recordMapby7:stage_1y4:besthg"},
      {"killDeathRecord is null", entry("n", "i5")},
      {"a count is text", entry("cy15:KillDeathRecordy5:killsy1:9y6:deathsi0g", "i5")},
      {"the time is a fraction", entry(counts, "d2.5")},
  };
  std::ofstream(storage / "record.sol") << entry(counts, "i5");
  ASSERT_NE(GameRecordWrapper::loadBestRecord(reread(), "stage_1"), nullptr) << "the well-formed control";
  for (const auto& [what, text] : cases) {
    save::SharedObject::reset();
    std::ofstream(storage / "record.sol", std::ios::trunc) << text;
    auto wOwned = wrapperFor("stage_1", 4, 0, 60);
    EXPECT_EQ(wOwned->bestGameRecord, nullptr) << what;
    // The first clear then stores its record in a proper map.
    wOwned->saveBestRecordIfAbsent();
    auto stored = GameRecordWrapper::loadBestRecord(reread(), "stage_1");
    ASSERT_NE(stored, nullptr) << what;
    EXPECT_EQ(stored->killDeath().kills, 4) << what;
  }
}

// An entry whose counts are missing or not integers reads as no record, and
// the slot's writes keep it as it was read: never a record of zeros that a
// later result would show as the best and offer to replace.
TEST_F(RecordTest, AMalformedEntryIsNeverWrittenAsARecord) {
  auto killDeath = [](const std::string& fields) { return "y15:killDeathRecordcy15:KillDeathRecord" + fields + "g"; };
  auto time = [](const std::string& count) { return "y24:bossTimeRecordFrameCount" + count; };
  const std::string counts = killDeath("y5:killsi3y6:deathsi1");
  struct Case {
    const char* what;
    std::string fields;  // of the GameRecord
  };
  const Case cases[] = {
      {"a time too large for a count", counts + time("d1e300")},
      {"a time that is not a number", counts + time("k")},
      {"a fraction of a kill", killDeath("y5:killsd2.5y6:deathsi1") + time("i5")},
      {"a count that is text", killDeath("y5:killsy1:9y6:deathsi1") + time("i5")},
      {"no kill and death record", time("i5")},
      {"a kill and death record that is null", "y15:killDeathRecordn" + time("i5")},
      {"no deaths", killDeath("y5:killsi3") + time("i5")},
      {"no time", counts},
      {"no fields", ""},
  };
  auto slot = [](const std::string& fields) { return "oy9:recordMapby7:stage_1cy10:GameRecord" + fields + "ghg"; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    save::SharedObject::reset();
    std::ofstream(storage / "record.sol", std::ios::trunc) << slot(c.fields);
    GameRecordWrapper w;
    w.setStage("stage_1");
    EXPECT_EQ(w.bestGameRecord, nullptr);
    save::SharedObject::application_onExit();  // the run changed nothing: the file is as it was
    EXPECT_EQ(slotText(), slot(c.fields));

    // Another stage's record stored beside it leaves it as it is too.
    storeBestRecord(*wrapperFor("stage_2", 4, 0, 60));
    save::SharedObject::application_onExit();
    value::Value data = reread();
    EXPECT_EQ(GameRecordWrapper::loadBestRecord(data, "stage_1"), nullptr);
    ASSERT_NE(GameRecordWrapper::loadBestRecord(data, "stage_2"), nullptr);
    GameRecordWrapper later;
    later.setStage("stage_1");
    EXPECT_EQ(later.bestGameRecord, nullptr);
  }
}

// A record that cannot be written is reported: false, the flag the result
// screens read, and the reason on the standard error. The slot's data then
// holds the best record stored before, if any: the write at exit stores the
// one that was not written only when there was none.
TEST_F(RecordTest, ARecordThatCannotBeWrittenIsReported) {
  for (const bool stored : {false, true}) {
    SCOPED_TRACE(stored ? "a best record stored" : "no best record");
    save::SharedObject::reset();
    std::filesystem::remove_all(storage / "record.sol");
    if (stored) {
      ASSERT_TRUE(storeBestRecord(*wrapperFor("stage_1", 1, 0, 60)));
    }
    auto w = wrapperFor("stage_1", 4, 0, 60);
    std::filesystem::remove(storage / "record.sol");
    std::filesystem::create_directories(storage / "record.sol");  // the file cannot be replaced
    testing::internal::CaptureStderr();
    EXPECT_FALSE(storeBestRecord(*w));
    const std::string reason = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(w->saveFailed);
    EXPECT_EQ(reason, "Could not save the best record: " + storage.string() + "/record.sol" +
                          " is not a regular file; the file is kept as it is\n");
    std::filesystem::remove(storage / "record.sol");
    save::SharedObject::application_onExit();
    if (stored) {
      EXPECT_FALSE(std::filesystem::exists(storage / "record.sol")) << "the run changed nothing it could write";
    } else {
      EXPECT_EQ(GameRecordWrapper::loadBestRecord(reread(), "stage_1")->killDeath().kills, 4);
    }
    EXPECT_TRUE(storeBestRecord(*w));
    EXPECT_FALSE(w->saveFailed);
  }
}

// The save made in play (the first clear's) does not wait for the disk: a
// failure reaches the flag the results read once the write has ended, and
// an earlier save that ends after a later one does not undo what it told.
TEST_F(RecordTest, ASaveInPlayThatFailsReachesTheFlag) {
  auto w = wrapperFor("stage_1", 4, 0, 60);
  ASSERT_EQ(w->bestGameRecord, nullptr);
  std::filesystem::create_directories(storage / "record.sol");  // the file cannot be replaced
  save::SharedObject::holdWrites(true);
  testing::internal::CaptureStderr();
  w->saveBestRecordIfAbsent();
  EXPECT_TRUE(w->savePending());
  EXPECT_FALSE(w->saveFailed);
  save::SharedObject::holdWrites(false);
  awaitSave(*w);
  EXPECT_TRUE(w->saveFailed);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Could not save the best record: " + storage.string() +
                "/record.sol is not a regular file; the file is kept as it is\n");

  // Fails again, but the answer to the results' question saves after it.
  save::SharedObject::holdWrites(true);
  testing::internal::CaptureStderr();
  w->saveBestRecordIfAbsent();
  std::filesystem::remove(storage / "record.sol");
  w->gameRecord->killDeath().kills = 5;
  save::SharedObject::holdWrites(false);
  EXPECT_TRUE(storeBestRecord(*w));  // ends behind the queued one
  awaitSave(*w);
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(w->saveFailed);
  EXPECT_EQ(GameRecordWrapper::loadBestRecord(reread(), "stage_1")->killDeath().kills, 5);

  // A wrapper gone before its writes end tells no one, and they are made.
  auto gone = wrapperFor("stage_2", 1, 0, 60);
  save::SharedObject::holdWrites(true);
  gone->saveBestRecordIfAbsent();
  bool told = false;
  gone->saveBestRecord([&told](bool) { told = true; });
  gone.reset();
  save::SharedObject::waitForWrites();
  hostkit::app::MainThread::pump();
  EXPECT_FALSE(told);
  EXPECT_NE(GameRecordWrapper::loadBestRecord(reread(), "stage_2"), nullptr);
}

TEST_F(RecordTest, ASlotThatCannotBeBoundIsNeitherReadNorWritten) {
  const std::string name = GameRecordWrapper::saveName;
  GameRecordWrapper::saveName = "bad name~";  // refused by the slot store
  auto wOwned = wrapperFor("stage_1", 4, 0, 60);
  auto& w = *wOwned;
  EXPECT_EQ(w.bestGameRecord, nullptr);
  std::optional<bool> outcome;
  EXPECT_NO_THROW(w.saveBestRecord([&outcome](bool written) { outcome = written; }));
  EXPECT_EQ(outcome, false) << "told at once";
  GameRecordWrapper::saveName = name;
  EXPECT_TRUE(std::filesystem::is_empty(storage));
}

TEST_F(RecordTest, TheBossTimeCountsOnlyWhileRecording) {
  GameRecordWrapper w;
  w.update(0);
  EXPECT_EQ(w.gameRecord->bossTimeRecordFrameCount, 0);
  w.isRecordingBossTime = true;
  for (int i = 0; i < 3; ++i) w.update(0);
  w.isRecordingBossTime = false;
  w.update(0);
  EXPECT_EQ(w.gameRecord->bossTimeRecordFrameCount, 3);
}

}  // namespace
