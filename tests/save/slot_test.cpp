#include <gtest/gtest.h>
#include <sys/resource.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "RecordClasses.h"
#include "gx/util/GxSave.h"
#include "hostkit/app/Application.h"
#include "save/SharedObject.h"
#include "value/Value.h"

using gx::util::GxSave;
using save::SharedObject;
using value::Value;
namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void writeText(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

class SlotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kestrune-slots-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    SharedObject::reset();
    SharedObject::setStorageDirectory(dir.string() + "/");
    savetest::registerRecordClasses();
  }
  void TearDown() override {
    SharedObject::reset();
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, ec);
    fs::remove_all(dir, ec);
  }
  // A new run of the program: every slot is read again from its file.
  void restart() { SharedObject::reset(); }
  fs::path file(const std::string& relative) const { return dir / relative; }

  fs::path dir;
};

TEST_F(SlotTest, FilePathsFollowTheNameRules) {
  const std::string base = dir.string() + "/";
  struct Case {
    const char* localPath;
    const char* name;
    std::string path;
  };
  const Case cases[] = {
      {"", "settings", base + "//settings.sol"},
      {"p", "a/b/c", base + "/p/#a/#b/c.sol"},
      {"", "a//b", base + "//#a/b.sol"},
      {"", "a/b", base + "//#a/b.sol"},
      {"", "/a/", base + "//a.sol"},
      {"", "a///b", base + "//#a/b.sol"},
  };
  for (const auto& c : cases) EXPECT_EQ(SharedObject::_getPath(c.localPath, c.name), c.path) << c.name;
}

TEST_F(SlotTest, OneObjectPerSlotForTheWholeRun) {
  SharedObject* a = SharedObject::getLocal("settings");
  EXPECT_EQ(SharedObject::getLocal("settings"), a);
  EXPECT_EQ(a->client, a);
  EXPECT_EQ(a->objectEncoding, 10);
  EXPECT_EQ(a->localPath(), "");
  GxSave save;
  ASSERT_TRUE(save.bind("settings"));
  save.data.asObject().set("musicVolume", 1);
  EXPECT_EQ(a->data.asObject().get("musicVolume").asInt(), 1);  // one data object
  // Two names that lead to one file are still two slots.
  EXPECT_NE(SharedObject::getLocal("a//b"), SharedObject::getLocal("a/b"));
  EXPECT_NE(SharedObject::getLocal("x", "p"), SharedObject::getLocal("x"));
}

TEST_F(SlotTest, NamesThatAreNotAllowed) {
  const char* names[] = {"", "a b", "x#y", "c:d", "~", "%", "&", "\\", ";", "\"", "'", ",", "<", ">", "?"};
  for (const char* name : names) {
    try {
      SharedObject::getLocal(name);
      ADD_FAILURE() << "allowed: " << name;
    } catch (const save::SharedObjectError& e) {
      EXPECT_STREQ(e.what(), "Error #2134: Cannot create SharedObject.");
      EXPECT_STREQ(e.name(), "Error");
      EXPECT_EQ(e.errorID(), 0);
    }
    GxSave save;
    ASSERT_TRUE(save.bind("settings"));
    EXPECT_FALSE(save.bind(name)) << name;
    EXPECT_FALSE(save.checkBinding());
    EXPECT_TRUE(save.data.isNull());
    EXPECT_TRUE(save.name.empty());
  }
}

TEST_F(SlotTest, FlushWritesTheTextAndTheNextRunReadsIt) {
  GxSave save;
  ASSERT_TRUE(save.bind("record"));
  Value map = Value::stringMap();
  map.asMap().set("stage_1", savetest::gameRecord(120, 2, 3600));
  save.data.asObject().set("recordMap", map);
  std::vector<bool> reports;
  EXPECT_TRUE(save.flush(0, [&](bool ok) { reports.push_back(ok); }));
  EXPECT_EQ(reports, std::vector<bool>{true});
  EXPECT_EQ(readText(file("record.sol")),
            "oy9:recordMapby7:stage_1cy10:GameRecordy15:killDeathRecordcy15:KillDeathRecordy5:killsi120y6:deathsi2gy24:"
            "bossTimeRecordFrameCounti3600ghg");

  restart();
  Value data = SharedObject::getLocal("record")->data;
  Value entry = data.asObject().get("recordMap").asMap().get("stage_1");
  ASSERT_NE(dynamic_cast<savetest::GameRecord*>(entry.getHost()), nullptr);
  EXPECT_EQ(value::getProperty(value::getProperty(entry, "killDeathRecord"), "kills").asInt(), 120);

  // A name with directory parts makes its directories, named with "#".
  GxSave nested;
  ASSERT_TRUE(nested.bind("a/b/c"));
  nested.data.asObject().set("x", 1);
  EXPECT_TRUE(nested.flush());
  EXPECT_EQ(readText(file("#a/#b/c.sol")), "oy1:xi1g");
}

TEST_F(SlotTest, EmptyDataWritesNothing) {
  writeText(file("settings.sol"), "oy1:ai1g");
  GxSave save;
  ASSERT_TRUE(save.bind("settings"));
  save.data.asObject().remove("a");
  EXPECT_TRUE(save.flush());
  EXPECT_EQ(readText(file("settings.sol")), "oy1:ai1g");
  EXPECT_EQ(SharedObject::getLocal("gx")->flush(), 0);
  EXPECT_FALSE(fs::exists(file("gx.sol")));
}

TEST_F(SlotTest, TextAfterTheFirstValueIsIgnored) {
  writeText(file("settings.sol"), "oy1:ai1gi2junk");
  Value data = SharedObject::getLocal("settings")->data;
  EXPECT_EQ(data.asObject().get("a").asInt(), 1);
  EXPECT_FALSE(fs::exists(file("settings.sol.bad")));
}

// A file that cannot be used opens as an empty slot and is moved aside, so
// the next write cannot destroy it.
TEST_F(SlotTest, UndecodableFilesAreMovedAside) {
  std::string deep(80, 'a');
  auto repeatedLong = [](int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += "R1";  // string 0 is the key "a"
    return text;
  };
  constexpr std::size_t kFull = SharedObject::kMaxFileSize - SharedObject::kRoomToGrow;
  struct Case {
    const char* slot;
    std::string text;
  };
  const Case cases[] = {
      {"settings", "oy1:ai1"},
      {"settings", std::string(SharedObject::kMaxFileSize + 1, 'n')},
      {"settings", "oy1:a" + deep},
      {"settings", "i1"},                      // not an object
      {"settings", "oy1:acy10:GameRecordgg"},  // no class belongs in this slot
      {"gx", "oy1:acy15:KillDeathRecordgg"},
      {"record", "oy1:acy7:Unknowngg"},
      {"record", "oy1:acy15:KillDeathRecordy5:livesi1gg"},
      {"record", "oy1:aCy10:GameRecordgg"},
      {"record", "oy1:axi1g"},
      {"record", "oy1:awy24:gx.util.GxSaveStatusy7:SUCCESS:0g"},
      {"record", "oy1:aAy10:GameRecordg"},
      // Reads within the bound, but its "%20"s would write three times as
      // large: every save would fail.
      {"settings", "oy1:aay1000:" + std::string(1000, '+') + repeatedLong(400) + "hg"},
      // Fills the bound, leaving no room for what the game adds before it writes.
      {"settings", "oy1:ay" + std::to_string(kFull) + ":" + std::string(kFull, 'x') + "g"},
  };
  for (const auto& c : cases) {
    restart();
    const fs::path path = file(std::string(c.slot) + ".sol");
    const fs::path aside = file(std::string(c.slot) + ".sol.bad");
    writeText(path, c.text);
    GxSave save;
    ASSERT_TRUE(save.bind(c.slot));
    EXPECT_EQ(save.data.asObject().size(), 0u) << c.text.substr(0, 60);
    EXPECT_FALSE(fs::exists(path)) << c.text.substr(0, 60);
    EXPECT_EQ(readText(aside), c.text);
    save.data.asObject().set("fresh", true);
    EXPECT_TRUE(save.flush());
    EXPECT_EQ(readText(path), "oy5:freshtg");
    EXPECT_EQ(readText(aside), c.text);  // still kept
    fs::remove(aside);
  }
}

TEST_F(SlotTest, AFileThatCannotBeMovedAsideIsNeverOverwritten) {
  writeText(file("record.sol"), "oy1:ai1");
  // Every name a kept copy may take is occupied.
  writeText(file("record.sol.bad/occupied"), "x");
  for (int i = 1; i < SharedObject::kMaxKeptCopies; ++i) writeText(file("record.sol.bad" + std::to_string(i)), "x");
  GxSave save;
  ASSERT_TRUE(save.bind("record"));
  save.data.asObject().set("recordMap", Value::stringMap());
  std::vector<bool> reports;
  EXPECT_FALSE(save.flush(0, [&](bool ok) { reports.push_back(ok); }));
  EXPECT_EQ(reports, std::vector<bool>{false});
  EXPECT_EQ(readText(file("record.sol")), "oy1:ai1");
}

TEST_F(SlotTest, AFailedWriteKeepsTheOldFileAndReportsAnError) {
  writeText(file("settings.sol"), "oy1:ai1g");
  GxSave save;
  ASSERT_TRUE(save.bind("settings"));
  save.data.asObject().set("long", std::string(4096, 'x'));

  // Files may grow to 1 KiB only: the write is cut off part way.
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::vector<bool> reports;
  bool result = save.flush(0, [&](bool ok) { reports.push_back(ok); });
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(result);
  EXPECT_EQ(reports, std::vector<bool>{false});
  EXPECT_EQ(save.failure().rfind("Cannot write ", 0), 0u) << save.failure();
  EXPECT_EQ(readText(file("settings.sol")), "oy1:ai1g");
  for (const auto& entry : fs::directory_iterator(dir))
    EXPECT_EQ(entry.path().filename(), "settings.sol") << "left behind: " << entry.path();

  // A storage place that cannot hold the file fails the same way.
  restart();
  writeText(file("blocker"), "");
  SharedObject::setStorageDirectory(file("blocker").string() + "/");
  GxSave other;
  ASSERT_TRUE(other.bind("settings"));
  other.data.asObject().set("a", 1);
  EXPECT_FALSE(other.flush());
}

TEST_F(SlotTest, ExitWritesEveryOpenSlotEachOnItsOwn) {
  writeText(file("kept.sol"), "oy1:ai1g");
  GxSave broken;
  ASSERT_TRUE(broken.bind("broken"));
  auto fn = value::make<value::NativeFunction>([](const Value&, std::span<const Value>) { return Value(); });
  broken.data.asObject().set("f", Value::function(fn));  // cannot be encoded
  GxSave changed;
  ASSERT_TRUE(changed.bind("changed"));
  changed.data.asObject().set("b", 2);
  changed.destroy();  // forgetting the handle keeps the slot open
  SharedObject::getLocal("kept");
  SharedObject::getLocal("empty");

  testing::internal::CaptureStderr();
  SharedObject::application_onExit(0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Could not save \"broken\": Cannot serialize function\n");
  EXPECT_FALSE(fs::exists(file("broken.sol")));
  EXPECT_EQ(readText(file("changed.sol")), "oy1:bi2g");
  EXPECT_EQ(readText(file("kept.sol")), "oy1:ai1g");
  EXPECT_FALSE(fs::exists(file("empty.sol")));

  // The same value raises its error to a direct flush.
  try {
    broken.flush();
    ADD_FAILURE() << "no error";
  } catch (const value::Thrown& e) {
    EXPECT_STREQ(e.what(), "Cannot serialize function");
  }
}

TEST_F(SlotTest, TheApplicationsExitWritesTheSlots) {
  hostkit::app::Application app;
  GxSave save;
  ASSERT_TRUE(save.bind("settings"));
  save.data.asObject().set("framerate", 30);
  SharedObject::getLocal("settings");  // listens once, however many slots open
  SharedObject::getLocal("other");
  EXPECT_EQ(app.onExit.size(), 1u);
  app.onExit.dispatch(0);
  EXPECT_EQ(readText(file("settings.sol")), "oy9:frameratei30g");
}

TEST_F(SlotTest, HandleLifecycle) {
  GxSave save;
  int calls = 0;
  EXPECT_FALSE(save.checkBinding());
  EXPECT_FALSE(save.flush(0, [&](bool) { ++calls; }));  // unbound: nothing happens
  EXPECT_EQ(calls, 0);
  ASSERT_TRUE(save.bind("settings"));
  EXPECT_TRUE(save.checkBinding());
  EXPECT_EQ(save.name, "settings");
  EXPECT_TRUE(save.flush(0, [&](bool ok) { calls += ok ? 1 : 100; }));  // empty data: SUCCESS
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(save.onDone(gx::util::GxSaveStatus::PENDING));
  EXPECT_EQ(calls, 101);
  save.destroy();
  EXPECT_FALSE(save.checkBinding());
  EXPECT_TRUE(save.data.isNull());
  EXPECT_TRUE(save.name.empty());
}

// Each undecodable file is kept; a later one never replaces an earlier copy.
TEST_F(SlotTest, EveryUndecodableFileIsKept) {
  const std::string texts[] = {"first", "second", "third"};
  for (const std::string& text : texts) {
    restart();
    writeText(file("settings.sol"), text);
    SharedObject::getLocal("settings");
  }
  EXPECT_EQ(readText(file("settings.sol.bad")), "first");
  EXPECT_EQ(readText(file("settings.sol.bad1")), "second");
  EXPECT_EQ(readText(file("settings.sol.bad2")), "third");
}

// A file that is there but cannot be read may still hold the player's data:
// the slot refuses to write over it for the whole run.
TEST_F(SlotTest, AFileThatCannotBeReadIsNeverOverwritten) {
  writeText(file("settings.sol"), "oy1:ai1g");
  fs::permissions(dir, fs::perms::all);
  fs::permissions(file("settings.sol"), fs::perms::none);
  // Permissions do not hold back the superuser: the run drops to another user.
  EXPECT_EXIT(
      {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        if (std::ifstream(file("settings.sol")).is_open()) _exit(3);  // still readable
        GxSave save;
        if (!save.bind("settings")) _exit(4);
        save.data.asObject().set("b", 2);
        std::vector<bool> reports;
        bool result = save.flush(0, [&](bool ok) { reports.push_back(ok); });
        SharedObject::application_onExit(0);
        _exit(!result && reports == std::vector<bool>{false} ? 0 : 5);
      },
      ::testing::ExitedWithCode(0), "");
  fs::permissions(file("settings.sol"), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(readText(file("settings.sol")), "oy1:ai1g");
}

// Data that would write a text past the bound is refused: the flush reports
// an error and the old file stays.
TEST_F(SlotTest, DataTooLargeIsNotWritten) {
  writeText(file("settings.sol"), "oy1:ai1g");
  Value shared = Value::array({1});
  for (int i = 0; i < 40; ++i) shared = Value::array({shared, shared});
  const Value tooLarge[] = {shared, Value(std::string(SharedObject::kMaxFileSize, 'x'))};
  for (const Value& v : tooLarge) {
    GxSave save;
    ASSERT_TRUE(save.bind("settings"));
    save.data.asObject().set("big", v);
    std::vector<bool> reports;
    EXPECT_FALSE(save.flush(0, [&](bool ok) { reports.push_back(ok); }));
    EXPECT_EQ(reports, std::vector<bool>{false});
    EXPECT_EQ(save.failure(), "Data too large");
    SharedObject::application_onExit(0);
    EXPECT_EQ(readText(file("settings.sol")), "oy1:ai1g");
    save.data.asObject().remove("big");
  }
}

// A write killed part way leaves its temporary file: opening the slot removes
// it, but not the temporary file of a writer still running.
TEST_F(SlotTest, OpeningASlotRemovesTemporariesOfEndedWriters) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(0);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);  // a process id that has ended
  const fs::path stale = file("settings.sol.tmp" + std::to_string(child) + "-1");
  const fs::path running = file("settings.sol.tmp" + std::to_string(getpid()) + "-999");
  const fs::path otherSlot = file("record.sol.tmp" + std::to_string(child) + "-1");
  for (const fs::path& p : {stale, running, otherSlot}) writeText(p, "oy1");
  writeText(file("settings.sol"), "oy1:ai1g");
  EXPECT_EQ(SharedObject::getLocal("settings")->data.asObject().get("a").asInt(), 1);
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(running));
  EXPECT_TRUE(fs::exists(otherSlot));
}

}  // namespace
