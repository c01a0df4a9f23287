#include <gtest/gtest.h>

#if defined(_WIN32)
// Without the GDI part, whose ERROR macro would take the save status's name.
#define NOGDI
#include <windows.h>
#else
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <csignal>
#endif
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include "RecordClasses.h"
#include "gx/util/GxSave.h"
#include "hostkit/app/Application.h"
#include "hostkit/app/MainThread.h"
#include "hostkit/system/FileLock.h"
#include "save/Serializer.h"
#include "save/SharedObject.h"
#include "support/pump_until.h"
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

#if !defined(_WIN32)
// A copy of the game as a process of its own, which reads the slot files anew: `body` runs in it
// with the reading end of a pipe from the test and the writing end of one back to it (the copy's
// standard error, where `backIsStandardError`); what it returns is the copy's exit code.
struct ForkedCopy {
  pid_t pid = -1;
  int to = -1;    // the test writes here
  int from = -1;  // and reads what the copy wrote here
};

ForkedCopy forkCopy(const std::function<int(int in, int out)>& body, bool backIsStandardError = false) {
  int toCopy[2], fromCopy[2];
  EXPECT_EQ(pipe(toCopy), 0);
  EXPECT_EQ(pipe(fromCopy), 0);
  ForkedCopy copy;
  copy.pid = fork();
  if (copy.pid == 0) {
    close(toCopy[1]);
    close(fromCopy[0]);
    if (backIsStandardError) dup2(fromCopy[1], 2);
    SharedObject::reset();
    _exit(body(toCopy[0], fromCopy[1]));
  }
  close(toCopy[0]);
  close(fromCopy[1]);
  copy.to = toCopy[1];
  copy.from = fromCopy[0];
  return copy;
}
#endif

// An anonymous object of these fields, in this order.
Value object(std::initializer_list<std::pair<const char*, Value>> fields) {
  Value v = Value::object();
  for (const auto& [name, field] : fields) v.asObject().set(name, field);
  return v;
}

// A "record" slot's data: its recordMap of stage names to records.
Value records(std::initializer_list<std::pair<const char*, Value>> entries) {
  Value map = Value::stringMap();
  for (const auto& [stage, record] : entries) map.asMap().set(Value(stage), record);
  return object({{"recordMap", map}});
}

std::string textOf(const Value& v) { return save::Serializer::run(v); }

// The outcomes of writes not waited for, in the order they reached the main thread.
struct Outcomes {
  std::vector<std::pair<int, std::string>> got;
  SharedObject::Written add() {
    return [this](int status, const std::string& error) { got.emplace_back(status, error); };
  }
  // Pumps the main thread until `count` outcomes are in.
  void await(std::size_t count) {
    while (got.size() < count) hostkit::app::MainThread::waitAndPump(std::chrono::milliseconds(5));
  }
};

class SlotTest : public ::testing::Test {
 protected:
  void SetUp() override {
#if defined(_WIN32)
    static int made = 0;
    dir = fs::temp_directory_path() /
          ("kestrune-slots-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++made));
    fs::remove_all(dir);
    fs::create_directories(dir);
#else
    char pattern[] = "/tmp/kestrune-slots-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
#endif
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
      {"", "settings", base + "settings.sol"},
      {"p", "a/b/c", base + "p/#a/#b/c.sol"},
      {"", "a//b", base + "#a/b.sol"},
      {"", "a/b", base + "#a/b.sol"},
      {"", "/a/", base + "a.sol"},
      {"", "a///b", base + "#a/b.sol"},
      {"/p//q/", "x", base + "p/q/x.sol"},
  };
  for (const auto& c : cases) EXPECT_EQ(SharedObject::_getPath(c.localPath, c.name), c.path) << c.name;
  // One separator between the parts also where the folder ends with several.
  SharedObject::setStorageDirectory(dir.string() + "///");
  EXPECT_EQ(SharedObject::_getPath("", "settings"), base + "settings.sol");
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
  testing::internal::CaptureStderr();
  GxSave save;
  ASSERT_TRUE(save.bind("record"));
  const std::string path = SharedObject::_getPath("", "record");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Could not read \"record\": " + path +
                " cannot be used: Invalid object (the file could not be moved aside and is kept as it is; playing on "
                "the defaults)\n");
  save.data.asObject().set("recordMap", Value::stringMap());
  std::vector<bool> reports;
  EXPECT_FALSE(save.flush(0, [&](bool ok) { reports.push_back(ok); }));
  EXPECT_EQ(reports, std::vector<bool>{false});
  EXPECT_EQ(readText(file("record.sol")), "oy1:ai1");
}

// A damaged file that could not be moved aside when the slot was opened
// keeps the slot from writing only while that lasts: each save looks at it
// again and, once it can be moved aside (the folder writable again, the kept
// names freed), keeps it and writes the run's data. A file another program
// moved away before this run could is not this run's to keep, and the line
// does not say it is kept as it is.
TEST_F(SlotTest, ASaveMovesAsideTheDamagedFileTheStartCouldNot) {
  const std::string damaged = "oy1:ai1";  // an object cut short
  const std::string path = SharedObject::_getPath("", "settings");
  const std::string line = "Could not read \"settings\": " + path + " cannot be used: Invalid object (";
  const fs::path folder = dir;
  struct Case {
    const char* what;
    std::function<void()> block;    // before the slot is opened
    std::function<void()> unblock;  // after a save that fails; none: the first save writes
    std::string atStart;            // what the line at the start says of the file
    bool asAnotherUser = false;     // a folder's permissions do not hold back the superuser
  };
  const std::string keptAsItIs = "the file could not be moved aside and is kept as it is; playing on the defaults";
  const std::string stillKept = "The slot's file cannot be used and could not be moved aside, and is kept as it is";
  const Case cases[] = {
      {"the folder writable again",
       [&] {
         fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                         fs::perm_options::remove);
       },
       [&] { fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add); }, keptAsItIs, true},
      {"the kept names freed",
       [&] {
         writeText(file("settings.sol.bad/occupied"), "x");
         for (int i = 1; i < SharedObject::kMaxKeptCopies; ++i)
           writeText(file("settings.sol.bad" + std::to_string(i)), "x");
       },
       [&] {
         fs::remove_all(file("settings.sol.bad"));
         for (int i = 1; i < SharedObject::kMaxKeptCopies; ++i)
           fs::remove(file("settings.sol.bad" + std::to_string(i)));
       },
       keptAsItIs},
      {"the file moved away by another program between the read and the move aside",
       [] { SharedObject::setBeforeMoveAside([](const std::string& p) { fs::rename(p, p + ".bad"); }); }, nullptr,
       "the file was moved or removed by another program meanwhile; playing on the defaults"},
  };
  // What went wrong in the case; nothing when all went right.
  auto run = [&](const Case& c) {
    std::ostringstream wrong;
    c.block();
    testing::internal::CaptureStderr();
    GxSave save;
    save.bind("settings");
    std::string said = testing::internal::GetCapturedStderr();
    if (said != line + c.atStart + ")\n") wrong << "at the start it said: " << said << "\n";
    save.data.asObject().set("fresh", true);
    if (c.unblock) {
      testing::internal::CaptureStderr();
      const bool saved = save.flush();
      said = testing::internal::GetCapturedStderr();
      if (saved || save.failure() != stillKept)
        wrong << "a save while the file cannot be moved: " << saved << ", " << save.failure() << "\n";
      if (!said.empty()) wrong << "a save while the file cannot be moved said again: " << said << "\n";
      if (readText(path) != damaged) wrong << "the file became " << readText(path) << "\n";
      c.unblock();
    }
    testing::internal::CaptureStderr();
    const bool saved = save.flush();
    said = testing::internal::GetCapturedStderr();
    if (!saved) wrong << "the save failed: " << save.failure() << "\n";
    const std::string movedBySave =
        c.unblock ? line + "the file is moved aside as " + path + ".bad; this run's data is saved in its place)\n" : "";
    if (said != movedBySave) wrong << "the save said: " << said << "\n";
    if (readText(path) != "oy5:freshtg") wrong << "the file holds " << readText(path) << "\n";
    if (readText(path + ".bad") != damaged) wrong << "the kept copy holds " << readText(path + ".bad") << "\n";
    SharedObject::setBeforeMoveAside(nullptr);
    return wrong.str();
  };
  for (const Case& c : cases) {
    restart();
    for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
    writeText(path, damaged);
    if (!c.asAnotherUser) {
      EXPECT_EQ(run(c), "") << c.what;
      continue;
    }
#if defined(_WIN32)
    // Windows keeps no one from writing a folder by its read-only mark.
#else
    // As the superuser, the case runs as another user, who owns the folder, in
    // a process of its own that says what went wrong.
    if (geteuid() == 0) {
      ASSERT_EQ(chown(dir.c_str(), 65534, 65534), 0);
    }
    ForkedCopy copy = forkCopy([&](int, int out) {
      if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 2;
      const std::string wrong = run(c);
      if (!wrong.empty() && write(out, wrong.data(), wrong.size()) < 0) return 3;
      return wrong.empty() ? 0 : 1;
    });
    close(copy.to);
    std::string wrong;
    char buffer[512];
    for (ssize_t n; (n = read(copy.from, buffer, sizeof buffer)) > 0;)
      wrong.append(buffer, static_cast<std::size_t>(n));
    close(copy.from);
    int status = -1;
    ASSERT_EQ(waitpid(copy.pid, &status, 0), copy.pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what << ": " << status;
    EXPECT_EQ(wrong, "") << c.what;
    EXPECT_EQ(readText(path), "oy5:freshtg") << c.what;
#endif
  }
}

TEST_F(SlotTest, AFailedWriteKeepsTheOldFileAndReportsAnError) {
  writeText(file("settings.sol"), "oy1:ai1g");
  GxSave save;
  ASSERT_TRUE(save.bind("settings"));
  save.data.asObject().set("long", std::string(4096, 'x'));

  // Files may grow to 1 KiB only: the write is cut off part way. (A limit of the file size is
  // POSIX's: on Windows only the storage place below is tried.)
#if !defined(_WIN32)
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
  // No temporary file is left: only the file and its lock file, which holds no data.
  for (const auto& entry : fs::directory_iterator(dir)) {
    const fs::path name = entry.path().filename();
    EXPECT_TRUE(name == "settings.sol" || name == "settings.sol.lock") << "left behind: " << entry.path();
  }
  EXPECT_EQ(readText(file("settings.sol.lock")), "");
#endif

  EXPECT_EQ(save.failure().find("//"), std::string::npos) << save.failure();

  // A storage place that cannot hold the file fails the same way, and says why.
  restart();
  writeText(file("blocker"), "");
  SharedObject::setStorageDirectory(file("blocker").string() + "/");
  GxSave other;
  ASSERT_TRUE(other.bind("settings"));
  other.data.asObject().set("a", 1);
  EXPECT_FALSE(other.flush());
  EXPECT_EQ(other.failure(), file("blocker").generic_string() + " is not a folder");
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
#if defined(_WIN32)
  GTEST_SKIP() << "Windows has no permission that keeps a file's owner from reading it";
#else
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
#endif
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
#if defined(_WIN32)
  // A process id that has ended: a child that exits at once.
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  wchar_t command[] = L"cmd.exe /c exit 0";
  ASSERT_TRUE(CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                             &process));
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  const auto child = process.dwProcessId;
  const auto self = GetCurrentProcessId();
#else
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(0);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);  // a process id that has ended
  const auto self = getpid();
#endif
  const fs::path stale = file("settings.sol.tmp" + std::to_string(child) + "-1");
  const fs::path running = file("settings.sol.tmp" + std::to_string(self) + "-999");
  const fs::path otherSlot = file("record.sol.tmp" + std::to_string(child) + "-1");
  for (const fs::path& p : {stale, running, otherSlot}) writeText(p, "oy1");
  writeText(file("settings.sol"), "oy1:ai1g");
  EXPECT_EQ(SharedObject::getLocal("settings")->data.asObject().get("a").asInt(), 1);
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(running));
  EXPECT_TRUE(fs::exists(otherSlot));
}

// A slot that is no regular file (a pipe, a link to a device that never ends)
// is neither waited for nor read: it is kept as it is, the game plays on the
// defaults and says why once; the slot never writes over it.
TEST_F(SlotTest, ASlotThatIsNotARegularFileIsKeptAsItIs) {
#if defined(_WIN32)
  GTEST_SKIP() << "pipes and /dev/zero are POSIX's";
#else
  struct Case {
    const char* slot;
    std::function<void(const fs::path&)> make;
    std::function<bool(const fs::path&)> kept;
  };
  auto fifo = [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); };
  auto isFifo = [](const fs::path& p) { return fs::is_fifo(fs::symlink_status(p)); };
  auto zeros = [](const fs::path& p) { fs::create_symlink("/dev/zero", p); };
  auto linksToZeros = [](const fs::path& p) { return fs::is_symlink(p) && fs::read_symlink(p) == "/dev/zero"; };
  const Case cases[] = {
      {"settings", fifo, isFifo},
      {"record", zeros, linksToZeros},
      {"settings", zeros, linksToZeros},
  };
  for (const Case& c : cases) {
    restart();
    const fs::path path = file(std::string(c.slot) + ".sol");
    c.make(path);
    testing::internal::CaptureStderr();
    GxSave save;
    ASSERT_TRUE(save.bind(c.slot));
    SharedObject::getLocal(c.slot);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Could not read \"" + std::string(c.slot) +
                                                          "\": " + path.string() +
                                                          " is not a regular file (the file is kept as it is; "
                                                          "playing on the defaults)\n");
    EXPECT_EQ(save.data.asObject().size(), 0u);
    save.data.asObject().set("a", 1);
    EXPECT_FALSE(save.flush());
    EXPECT_EQ(save.failure(), "The slot's file could not be read and is kept as it is");
    testing::internal::CaptureStderr();
    SharedObject::application_onExit(0);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(c.kept(path)) << path;
    EXPECT_FALSE(fs::exists(fs::symlink_status(file(std::string(c.slot) + ".sol.bad"))));
    fs::remove(path);
  }
#endif
}

// At exit, and on request, a slot is written only when this run changed it
// since it read or wrote it: what another program (another copy of the game,
// or a hand edit) wrote there meanwhile is not put back.
TEST_F(SlotTest, ASlotThisRunDidNotChangeIsNotWritten) {
  writeText(file("settings.sol"), "oy1:ai1g");
  GxSave save;
  ASSERT_TRUE(save.bind("settings"));
  writeText(file("settings.sol"), "oy1:ai2g");  // another copy saves
  save.data.asObject().set("a", 1);             // the same value again
  EXPECT_TRUE(save.flush());
  SharedObject::application_onExit(0);
  EXPECT_EQ(readText(file("settings.sol")), "oy1:ai2g");

  save.data.asObject().set("b", 2);
  EXPECT_TRUE(save.flush());
  writeText(file("settings.sol"), "oy1:ai9y1:bi2g");  // edited by hand after this run's save
  SharedObject::application_onExit(0);
  EXPECT_EQ(readText(file("settings.sol")), "oy1:ai9y1:bi2g");
}

// A file changed by another program since this run read it takes only this
// run's own changes: field by field and record by record; where both changed
// one value, this run's save, the later one, wins. A file deleted or emptied
// (what a program that crashed writing it in place, a full disk or a tool's
// reset leaves) holds nothing another program chose: it takes this run's data
// whole, also when that happens between the write's read and its rename.
TEST_F(SlotTest, ChangesGoIntoAFileChangedSinceItWasRead) {
  struct Case {
    const char* what;
    const char* slot;
    Value before;                       // the file as this run reads it
    std::optional<std::string> theirs;  // its text as another program writes it then; nothing: deleted
    std::function<void(Value&)> change;
    Value expected;
    bool beforeRename = false;  // the other program writes between the write's read of the file and its rename
  };
  using savetest::gameRecord;
  const Value settings = object({{"languageCode", "de"}, {"musicVolume", 0.5}, {"highSpeed", 9}, {"lowSpeed", 3}});
  auto settingsChanged = [](Value& d) { d.asObject().set("highSpeed", 6); };
  const Value settingsAfter = object({{"languageCode", "de"}, {"musicVolume", 0.5}, {"highSpeed", 6}, {"lowSpeed", 3}});
  auto recordAdded = [](Value& d) {
    d.asObject().get("recordMap").asMap().set(Value("stage_2"), gameRecord(4, 0, 90));
  };
  const Value recordsAfter = records({{"stage_1", gameRecord(1, 1, 60)}, {"stage_2", gameRecord(4, 0, 90)}});
  const Case cases[] = {
      {"other fields", "settings", object({{"a", 1}, {"b", 1}}), textOf(object({{"a", 2}, {"b", 1}, {"c", 3}})),
       [](Value& d) { d.asObject().set("b", 5); }, object({{"a", 2}, {"b", 5}, {"c", 3}})},
      {"one field", "settings", object({{"a", 1}, {"b", 1}}), textOf(object({{"a", 2}, {"b", 1}})),
       [](Value& d) { d.asObject().set("a", 7); }, object({{"a", 7}, {"b", 1}})},
      {"a field removed here", "settings", object({{"a", 1}, {"b", 1}}), textOf(object({{"a", 1}, {"b", 2}})),
       [](Value& d) { d.asObject().remove("a"); }, object({{"b", 2}})},
      {"a field removed there", "settings", object({{"a", 1}, {"b", 1}}), textOf(object({{"b", 1}})),
       [](Value& d) { d.asObject().set("b", 3); }, object({{"b", 3}})},
      {"records of other stages", "record", records({{"stage_1", gameRecord(1, 1, 60)}}),
       textOf(records({{"stage_1", gameRecord(2, 0, 30)}, {"endless", gameRecord(3, 0, 0)}})),
       [](Value& d) { d.asObject().get("recordMap").asMap().set(Value("stage_2"), gameRecord(4, 0, 90)); },
       records(
           {{"stage_1", gameRecord(2, 0, 30)}, {"endless", gameRecord(3, 0, 0)}, {"stage_2", gameRecord(4, 0, 90)}})},
      {"the same stage's record", "record", records({{"endless", gameRecord(1, 1, 0)}}),
       textOf(records({{"endless", gameRecord(2, 0, 0)}})),
       [](Value& d) { d.asObject().get("recordMap").asMap().set(Value("endless"), gameRecord(5, 0, 0)); },
       records({{"endless", gameRecord(5, 0, 0)}})},
      {"no file before", "record", Value(), textOf(records({{"endless", gameRecord(2, 0, 0)}})),
       [](Value& d) {
         d.asObject().set("recordMap", records({{"stage_1", gameRecord(1, 0, 0)}}).asObject().get("recordMap"));
       },
       records({{"endless", gameRecord(2, 0, 0)}, {"stage_1", gameRecord(1, 0, 0)}})},
      {"deleted", "settings", object({{"a", 1}, {"b", 1}}), std::nullopt, [](Value& d) { d.asObject().set("b", 5); },
       object({{"a", 1}, {"b", 5}})},
      {"settings emptied after the read", "settings", settings, "", settingsChanged, settingsAfter},
      {"records emptied after the read", "record", records({{"stage_1", gameRecord(1, 1, 60)}}), "", recordAdded,
       recordsAfter},
      {"settings emptied before the rename", "settings", settings, "", settingsChanged, settingsAfter, true},
      {"records emptied before the rename", "record", records({{"stage_1", gameRecord(1, 1, 60)}}), "", recordAdded,
       recordsAfter, true},
  };
  for (const Case& c : cases) {
    restart();
    const fs::path path = file(std::string(c.slot) + ".sol");
    fs::remove(path);
    if (!c.before.isNull()) writeText(path, textOf(c.before));
    GxSave save;
    ASSERT_TRUE(save.bind(c.slot));
    auto otherWrites = [&] {
      if (c.theirs)
        writeText(path, *c.theirs);
      else
        fs::remove(path);
    };
    if (c.beforeRename)
      SharedObject::setBeforeRename([&, calls = 0](const std::string&) mutable {
        if (++calls == 1) otherWrites();
      });
    else
      otherWrites();
    c.change(save.data);
    const std::string mine = textOf(save.data);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(save.flush()) << c.what << ": " << save.failure();
    const std::string said = testing::internal::GetCapturedStderr();
    SharedObject::setBeforeRename(nullptr);
    EXPECT_EQ(readText(path), textOf(c.expected)) << c.what;
    EXPECT_EQ(said, c.theirs && !c.theirs->empty() ? "The file of \"" + std::string(c.slot) +
                                                         "\" was changed by another program since it was read: "
                                                         "saved only this run's changes into it\n"
                                                   : "")
        << c.what;
    EXPECT_EQ(textOf(save.data), mine) << c.what << ": this run's data stays its own";
    // Saved: exit writes nothing more, and the file reads back.
    SharedObject::application_onExit(0);
    EXPECT_EQ(readText(path), textOf(c.expected)) << c.what;
  }
}

// Another copy of the game saves one change; then this run saves once, twice
// or three times, one more change of its own each time. The other copy's
// change stays in the file after every one of these saves: the first merges
// it, and each later one, which finds the file as this run wrote it, merges
// into it again instead of writing this run's old value over it (the slot's
// data stays this run's own). With a file at the start and without one.
TEST_F(SlotTest, EverySaveAfterAnotherCopysKeepsItsChange) {
  using savetest::gameRecord;
  struct Slot {
    const char* name;
    Value (*start)(bool file);            // the slot's data as the other copy has it before its change
    bool baseline;                        // with no file, this run counts start(false) as unchanged
    void (*theirs)(Value&);               // the other copy's change
    void (*put)(Value&, int n);           // what this run puts into its data before its save n
    Value (*expected)(bool file, int n);  // the file after save n
  };
  const Slot slots[] = {
      {"settings",  // the game's settings: every key is written at every save
       [](bool) {
         return object({{"languageCode", "en"}, {"musicVolume", 1}, {"highSpeed", 9}, {"lowSpeed", 3}});
       },
       true, [](Value& d) { d.asObject().set("languageCode", "ja"); },
       [](Value& d, int n) {
         d.asObject().set("languageCode", "en");
         d.asObject().set("musicVolume", n >= 2 ? 0.95 : 1);
         d.asObject().set("highSpeed", 8);
         d.asObject().set("lowSpeed", n >= 3 ? 4 : 3);
       },
       [](bool, int n) {
         return object({{"languageCode", "ja"},
                        {"musicVolume", n >= 2 ? 0.95 : 1},
                        {"highSpeed", 8},
                        {"lowSpeed", n >= 3 ? 4 : 3}});
       }},
      {"record",  // the best records: this run's stage gets a better one at each save
       [](bool file) {
         return file ? records({{"stage_1", gameRecord(1, 1, 60)}}) : records({});
       },
       false, [](Value& d) { d.asObject().get("recordMap").asMap().set(Value("endless"), gameRecord(50, 0, 0)); },
       [](Value& d, int n) {
         if (d.asObject().get("recordMap").isNull()) d.asObject().set("recordMap", Value::stringMap());
         d.asObject().get("recordMap").asMap().set(Value("stage_2"), gameRecord(n, 0, 60 * n));
       },
       [](bool file, int n) {
         Value v = file ? records({{"stage_1", gameRecord(1, 1, 60)}, {"endless", gameRecord(50, 0, 0)}})
                        : records({{"endless", gameRecord(50, 0, 0)}});
         v.asObject().get("recordMap").asMap().set(Value("stage_2"), gameRecord(n, 0, 60 * n));
         return v;
       }},
  };
  for (const Slot& slot : slots) {
    for (bool atStart : {false, true}) {
      for (int saves = 1; saves <= 3; ++saves) {
        const std::string what = std::string(slot.name) + (atStart ? ", a file at the start" : ", no file") + ", " +
                                 std::to_string(saves) + " saves";
        restart();
        const fs::path path = file(std::string(slot.name) + ".sol");
        fs::remove(path);
        if (atStart) writeText(path, textOf(slot.start(true)));
        GxSave save;
        ASSERT_TRUE(save.bind(slot.name));
        if (!atStart && slot.baseline) SharedObject::getLocal(slot.name)->setBaseline(slot.start(false));
        Value theirs = slot.start(atStart);
        slot.theirs(theirs);
        writeText(path, textOf(theirs));  // the other copy's save
        testing::internal::CaptureStderr();
        for (int n = 1; n <= saves; ++n) {
          slot.put(save.data, n);
          const std::string mine = textOf(save.data);
          EXPECT_TRUE(save.flush()) << what << ", save " << n << ": " << save.failure();
          EXPECT_EQ(readText(path), textOf(slot.expected(atStart, n))) << what << ", save " << n;
          EXPECT_EQ(textOf(save.data), mine) << what << ", save " << n << ": the data stays this run's own";
        }
        SharedObject::application_onExit(0);
        EXPECT_EQ(readText(path), textOf(slot.expected(atStart, saves))) << what << ", after the exit";
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said,
                  "The file of \"" + std::string(slot.name) +
                      "\" was changed by another program since it was read: saved only this run's changes into it\n")
            << what << ": said once, by the save that found the other copy's";
      }
    }
  }
}

// A file that changed into one that cannot be used is kept aside, as one
// found at the start would be, before this run's data is written.
TEST_F(SlotTest, AFileChangedIntoOneThatCannotBeUsedIsKeptAside) {
  writeText(file("settings.sol"), "oy1:ai1g");
  GxSave save;
  ASSERT_TRUE(save.bind("settings"));
  writeText(file("settings.sol"), "garbage");
  save.data.asObject().set("b", 2);
  EXPECT_TRUE(save.flush());
  EXPECT_EQ(readText(file("settings.sol")), "oy1:ai1y1:bi2g");
  EXPECT_EQ(readText(file("settings.sol.bad")), "garbage");
}

// A file moved aside, at the start or by a save that finds it changed into
// one that cannot be used, is said once on the standard error: the slot's
// file, the decoder's reason and the name it was kept as. What the slot holds
// is as without the line: its defaults at the start, this run's own data at a
// save.
TEST_F(SlotTest, AFileMovedAsideIsSaidOnce) {
  struct Case {
    const char* what;
    const char* slot;
    std::string text;
    const char* reason;
  };
  const Case cases[] = {
      {"an unknown class", "record", "oy9:recordMapby7:stage_1cy7:Unknownghg", "Class not found Unknown"},
      {"undecodable text", "settings", "oy12:languageCodey2:de", "Invalid object"},  // cut short
      {"over the size bound", "settings", std::string(SharedObject::kMaxFileSize + 1, 'o'), "Data too large"},
  };
  for (const Case& c : cases) {
    for (bool atStart : {true, false}) {
      const std::string what = std::string(c.what) + (atStart ? ", at the start" : ", at a save");
      restart();
      const std::string path = SharedObject::_getPath("", c.slot);
      const Value before =
          std::string(c.slot) == "record" ? records({{"stage_1", savetest::gameRecord(1, 1, 60)}}) : object({{"a", 1}});
      writeText(path, atStart ? c.text : textOf(before));
      testing::internal::CaptureStderr();
      GxSave save;
      ASSERT_TRUE(save.bind(c.slot));
      std::string said = testing::internal::GetCapturedStderr();
      if (!atStart) {
        EXPECT_EQ(said, "") << what;
        writeText(path, c.text);  // another program's
        save.data.asObject().set("fresh", true);
        testing::internal::CaptureStderr();
        EXPECT_TRUE(save.flush()) << what << ": " << save.failure();
        SharedObject::application_onExit(0);
        said = testing::internal::GetCapturedStderr();
      }
      EXPECT_EQ(said, "Could not read \"" + std::string(c.slot) + "\": " + path + " cannot be used: " + c.reason +
                          " (the file is moved aside as " + path + ".bad; " +
                          (atStart ? "playing on the defaults" : "this run's data is saved in its place") + ")\n")
          << what;
      EXPECT_EQ(readText(path + ".bad"), c.text) << what;
      if (atStart) {
        EXPECT_EQ(save.data.asObject().size(), 0u) << what;
        EXPECT_FALSE(fs::exists(path)) << what;
      } else {
        Value mine = before;
        mine.asObject().set("fresh", true);
        EXPECT_EQ(textOf(save.data), textOf(mine)) << what;
        EXPECT_EQ(readText(path), textOf(mine)) << what;
      }
      save.destroy();
      fs::remove(path + ".bad");
    }
  }
}

// The line of a file moved aside stays one short line of plain text whatever
// the file holds: a byte that is no printable character shows as its code, a
// name from the file escaped and cut short; the position is named.
TEST_F(SlotTest, TheMovedAsideLineIsOneShortLineOfPlainText) {
  const std::string longName(100 * 1024, 'N');
  struct Case {
    const char* what;
    std::string text;
    std::string reason;
  };
  const Case cases[] = {
      {"a NUL", std::string("\0i1", 3), "Invalid char 0x00 at position 0"},
      {"a newline", "oy1:a\ni1g", "Invalid char 0x0A at position 5"},
      {"an escape sequence", "\x1b]0;owned\x07\x1b[31m", "Invalid char 0x1B at position 0"},
      {"escape sequences and a carriage return in a class name", "oy1:acy11:\x1b]0;x\x07\x1b[2J\rgg",
       "Class not found \\x1B]0;x\\x07\\x1B[2J\\x0D"},
      {"a class name of 100 KB", "oy1:acy102400:" + longName + "gg",
       "Class not found " + longName.substr(0, 40) + "... (102400 bytes)"},
  };
  const std::string path = SharedObject::_getPath("", "settings");
  for (const Case& c : cases) {
    restart();
    writeText(path, c.text);
    testing::internal::CaptureStderr();
    GxSave save;
    ASSERT_TRUE(save.bind("settings"));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "Could not read \"settings\": " + path + " cannot be used: " + c.reason +
                        " (the file is moved aside as " + path + ".bad; playing on the defaults)\n")
        << c.what;
    ASSERT_FALSE(said.empty()) << c.what;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << c.what;
    EXPECT_TRUE(std::all_of(said.begin(), said.end() - 1, [](char b) { return b >= 0x20 && b < 0x7F; })) << c.what;
    EXPECT_LE(said.size(), 300u + 2 * path.size()) << c.what;
    EXPECT_EQ(readText(path + ".bad"), c.text) << c.what;  // kept as it was
    save.destroy();
    fs::remove(path + ".bad");
  }
}

// Two copies of the game on one folder, as two processes: each reads the
// slots at its start; the one that ends last puts back nothing the other
// saved, and what both saved is in the files.
TEST_F(SlotTest, TwoCopiesOnOneFolderKeepEachOthersSaves) {
#if defined(_WIN32)
  GTEST_SKIP() << "the two copies are forked processes";
#else
  writeText(file("settings.sol"), textOf(object({{"languageCode", "en"}, {"musicVolume", 1}})));
  writeText(file("record.sol"), textOf(records({{"stage_1", savetest::gameRecord(1, 1, 60)}})));

  // A copy of the game: opens both slots, tells the test, then does each step
  // when told to, and ends as the program does (its exit writes the slots).
  // The test writes a step's number to it; it writes a byte back when it has done it.
  using Copy = ForkedCopy;
  auto start = [&](std::function<void(int)> step) {
    Copy copy = forkCopy([&](int orders, int reports) {
      SharedObject::getLocal("settings");
      SharedObject::getLocal("record");
      char order = 0;
      for (;;) {
        if (write(reports, &order, 1) != 1) return 3;
        if (read(orders, &order, 1) != 1) return 4;
        if (order == 0) break;
        step(order);
      }
      SharedObject::application_onExit(0);
      return 0;
    });
    char done;
    EXPECT_EQ(read(copy.from, &done, 1), 1);  // it has read the slots
    return copy;
  };
  auto order = [](const Copy& copy, char step) {
    ASSERT_EQ(write(copy.to, &step, 1), 1);
    char done;
    if (step != 0) {
      ASSERT_EQ(read(copy.from, &done, 1), 1);
    }
  };
  auto end = [&](const Copy& copy) {
    order(copy, 0);
    int status = -1;
    ASSERT_EQ(waitpid(copy.pid, &status, 0), copy.pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  };
  auto saveSetting = [](const char* name, Value v) {
    GxSave save;
    save.bind("settings");
    save.data.asObject().set(name, v);
    if (!save.flush()) _exit(5);
  };
  auto saveRecord = [](const char* stage, Value record) {
    GxSave save;
    save.bind("record");
    Value map = save.data.asObject().get("recordMap");
    map.asMap().set(Value(stage), record);
    if (!save.flush()) _exit(6);
  };

  Copy first = start([&](int step) {
    if (step == 1) saveSetting("languageCode", "ja");
    if (step == 2) saveRecord("endless", savetest::gameRecord(50, 0, 0));
  });
  Copy second = start([&](int step) {
    if (step == 1) saveSetting("musicVolume", 0.5);
    if (step == 2) saveRecord("stage_2", savetest::gameRecord(7, 2, 300));
  });
  order(first, 1);
  order(first, 2);
  end(first);
  EXPECT_EQ(readText(file("settings.sol")), textOf(object({{"languageCode", "ja"}, {"musicVolume", 1}})));
  // The second copy saves too, later, each slot once; then it ends.
  order(second, 1);
  order(second, 2);
  end(second);
  EXPECT_EQ(readText(file("settings.sol")), textOf(object({{"languageCode", "ja"}, {"musicVolume", 0.5}})));
  EXPECT_EQ(readText(file("record.sol")), textOf(records({{"stage_1", savetest::gameRecord(1, 1, 60)},
                                                          {"endless", savetest::gameRecord(50, 0, 0)},
                                                          {"stage_2", savetest::gameRecord(7, 2, 300)}})));

  // A copy that saved nothing puts nothing back when it ends last.
  Copy idle = start([](int) {});
  Copy saver = start([&](int) { saveSetting("languageCode", "de"); });
  order(saver, 1);
  end(saver);
  end(idle);
  EXPECT_EQ(readText(file("settings.sol")), textOf(object({{"languageCode", "de"}, {"musicVolume", 0.5}})));
#endif
}

// The merge of a write counts as left as it was what the slot's baseline
// holds: what its user made of the data read (defaults for fields the file
// lacked). Such a field that this run did not change keeps what another
// program wrote; with no other write the data goes to the file as it is.
TEST_F(SlotTest, WhatTheBaselineHoldsCountsAsUnchanged) {
  struct Case {
    const char* what;
    std::optional<Value> before;  // the file as this run reads it
    Value baseline;
    std::optional<Value> theirs;  // as another program writes it then; nothing: no other write
    Value mine;                   // this run's data when it saves
    Value expected;
  };
  const Case cases[] = {
      {"a field the file lacked", object({{"a", 1}}), object({{"a", 1}, {"b", 0}}), object({{"a", 1}, {"b", 7}}),
       object({{"a", 3}, {"b", 0}}), object({{"a", 3}, {"b", 7}})},
      {"no file", std::nullopt, object({{"a", 0}, {"b", 0}}), object({{"a", 5}, {"c", 1}}),
       object({{"a", 0}, {"b", 2}}), object({{"a", 5}, {"c", 1}, {"b", 2}})},
      {"no other write", object({{"a", 1}}), object({{"a", 1}, {"b", 0}}), std::nullopt, object({{"a", 2}, {"b", 0}}),
       object({{"a", 2}, {"b", 0}})},
  };
  for (const Case& c : cases) {
    restart();
    fs::remove(file("settings.sol"));
    if (c.before) writeText(file("settings.sol"), textOf(*c.before));
    SharedObject* slot = SharedObject::getLocal("settings");
    slot->setBaseline(c.baseline);
    if (c.theirs) writeText(file("settings.sol"), textOf(*c.theirs));
    for (const auto& [name, v] : c.mine.asObject().fields()) slot->data.asObject().set(name, v);
    testing::internal::CaptureStderr();
    EXPECT_EQ(slot->flush(), 0) << c.what << ": " << slot->lastError();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(readText(file("settings.sol")), textOf(c.expected)) << c.what;
  }
  // Once written, what was written is the baseline: a field changed since
  // goes over another program's value, one left as it was does not.
  SharedObject* slot = SharedObject::getLocal("settings");
  writeText(file("settings.sol"), textOf(object({{"a", 9}, {"b", 9}})));
  slot->data.asObject().set("b", 4);
  testing::internal::CaptureStderr();
  EXPECT_EQ(slot->flush(), 0);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(readText(file("settings.sol")), textOf(object({{"a", 9}, {"b", 4}})));
}

// Two copies save one slot at the same moment, each one change: each holds
// the slot's lock from its read of the file to its rename, so the later one
// merges into what the earlier one wrote and both changes are in the file.
// The test holds the lock first, as a third copy in the middle of its save,
// until both have said they wait for it.
TEST_F(SlotTest, TwoCopiesSavingAtOnceKeepBothChanges) {
#if defined(_WIN32)
  GTEST_SKIP() << "the two copies are forked processes";
#else
  writeText(file("settings.sol"), textOf(object({{"a", 1}, {"b", 1}})));
  // A copy: reads the slot at its start, waits for the word (a byte the test
  // writes to it), saves its one change and ends; the test reads its
  // standard error.
  auto start = [&](const char* field, int v) {
    return forkCopy(
        [&](int words, int) {
          SharedObject::setLockPatience(std::chrono::minutes(10));  // it waits on the others, not on the clock
          GxSave save;
          if (!save.bind("settings")) return 3;
          char go = 0;
          if (read(words, &go, 1) != 1) return 4;
          save.data.asObject().set(field, v);
          return save.flush() ? 0 : 5;
        },
        true);
  };
  // What a copy says, up to `text` (true) or its end (false).
  auto readUntil = [](int said, std::string& text, const std::string& wanted) {
    char buffer[256];
    while (text.find(wanted) == std::string::npos) {
      ssize_t n = read(said, buffer, sizeof buffer);
      if (n <= 0) return false;
      text.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
  };
  ForkedCopy copies[] = {start("a", 2), start("b", 3)};
  hostkit::system::FileLock third =
      hostkit::system::FileLock::take(file("settings.sol.lock").string(), std::chrono::milliseconds(0));
  ASSERT_TRUE(third.held()) << third.failure();
  std::string said[2];
  for (int i = 0; i < 2; ++i) {
    char go = 1;
    ASSERT_EQ(write(copies[i].to, &go, 1), 1);
  }
  const std::string waiting = "The file of \"settings\" is being saved by another program: waiting for it\n";
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(readUntil(copies[i].from, said[i], waiting)) << i << ": " << said[i];
  EXPECT_EQ(readText(file("settings.sol")), textOf(object({{"a", 1}, {"b", 1}}))) << "neither wrote yet";
  third.release();
  for (int i = 0; i < 2; ++i) {
    int status = -1;
    ASSERT_EQ(waitpid(copies[i].pid, &status, 0), copies[i].pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    readUntil(copies[i].from, said[i], "\x01");  // the rest, to its end
    close(copies[i].to);
    close(copies[i].from);
  }
  EXPECT_EQ(readText(file("settings.sol")), textOf(object({{"a", 2}, {"b", 3}})));
  // The later one merged, and said so.
  const std::string merged = "changed by another program since it was read: saved only this run's changes";
  EXPECT_EQ((said[0].find(merged) != std::string::npos) + (said[1].find(merged) != std::string::npos), 1)
      << said[0] << said[1];
#endif
}

// A lock another program holds for longer than a save waits, or a lock file
// that cannot be made, does not keep the save from being made; the standard
// error says it was made without the lock.
TEST_F(SlotTest, ASaveThatCannotHaveTheLockIsMadeWithoutIt) {
  GxSave save;
  ASSERT_TRUE(save.bind("settings"));
  const fs::path lockFile = file("settings.sol.lock");
  SharedObject::setLockPatience(std::chrono::milliseconds(0));
  {
    hostkit::system::FileLock other = hostkit::system::FileLock::take(lockFile.string(), std::chrono::milliseconds(0));
    ASSERT_TRUE(other.held()) << other.failure();
    save.data.asObject().set("a", 1);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(save.flush()) << save.failure();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "The file of \"settings\" was still being saved by another program after 0 ms: saved without waiting "
              "longer\n");
    EXPECT_EQ(readText(file("settings.sol")), "oy1:ai1g");
  }
  fs::remove(lockFile);
  fs::create_directories(lockFile);  // not a file: cannot be locked
  save.data.asObject().set("a", 2);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(save.flush()) << save.failure();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.rfind("The file of \"settings\" could not be locked (", 0), 0u) << said;
  EXPECT_TRUE(said.ends_with("): saved without the lock\n")) << said;
  EXPECT_EQ(readText(file("settings.sol")), "oy1:ai2g");
  EXPECT_TRUE(fs::is_directory(lockFile));

  // A save that fails says nothing of the lock: only that it failed.
  fs::remove(file("settings.sol"));
  fs::create_directories(file("settings.sol"));  // cannot be read nor replaced
  save.data.asObject().set("a", 3);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(save.flush());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(save.failure().ends_with("; the file is kept as it is")) << save.failure();
}

// A program that takes no lock (an older version, a hand edit), or a copy that
// went on without it, may write the file between this write's read and its
// rename: the write then reads and merges again, and both changes are kept.
// A file that changes again every time is given a few tries; the last one is
// renamed over that change, and the standard error says so.
TEST_F(SlotTest, AFileChangedBeforeTheRenameIsMergedAgain) {
  struct Case {
    const char* what;
    int changes;  // how many times the other program writes before the rename
    Value expected;
    const char* said;  // what the standard error says beside the merge
  };
  const Case cases[] = {
      {"once", 1, object({{"a", 2}, {"b", 11}}), ""},
      {"every time", 99, object({{"a", 2}, {"b", 13}}),
       "The file of \"settings\" was changed by another program again while it was saved, 4 times: saved this run's "
       "changes over its last change, which may be lost\n"},
  };
  for (const Case& c : cases) {
    restart();
    writeText(file("settings.sol"), textOf(object({{"a", 1}, {"b", 1}})));
    GxSave save;
    ASSERT_TRUE(save.bind("settings"));
    save.data.asObject().set("a", 2);
    int calls = 0;
    SharedObject::setBeforeRename([&](const std::string& path) {
      EXPECT_TRUE(fs::equivalent(path, file("settings.sol"))) << path;
      if (++calls <= c.changes) writeText(file("settings.sol"), textOf(object({{"a", 1}, {"b", 10 + calls}})));
    });
    testing::internal::CaptureStderr();
    EXPECT_TRUE(save.flush()) << c.what << ": " << save.failure();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "The file of \"settings\" was changed by another program since it was read: saved only this run's "
              "changes into it\n" +
                  std::string(c.said))
        << c.what;
    EXPECT_EQ(readText(file("settings.sol")), textOf(c.expected)) << c.what;
    EXPECT_EQ(calls, std::min(c.changes + 1, 4)) << c.what;
  }
}

// A write that waits for another program's lock waits no longer once this
// program ends: the exit's flush makes the save without the lock, at once,
// and merges into what the other program wrote; the standard error says so.
TEST_F(SlotTest, AWaitForTheLockEndsWhenTheProgramEnds) {
  writeText(file("settings.sol"), textOf(object({{"a", 1}, {"b", 1}})));
  SharedObject* slot = SharedObject::getLocal("settings");
  SharedObject::setLockPatience(test_support::kHung);  // the exit, not the patience, ends the wait
  hostkit::system::FileLock other =
      hostkit::system::FileLock::take(file("settings.sol.lock").string(), std::chrono::milliseconds(0));
  ASSERT_TRUE(other.held()) << other.failure();
  slot->data.asObject().set("a", 2);
  testing::internal::CaptureStderr();
  EXPECT_EQ(slot->flushInBackground(), 1);
  writeText(file("settings.sol"), textOf(object({{"a", 1}, {"b", 3}})));  // the other program's save
  EXPECT_TRUE(test_support::stepUntil([] { return SharedObject::writesWaitingForALock() > 0; },
                                      [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }));
  SharedObject::application_onExit(0);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(other.held());
  EXPECT_EQ(readText(file("settings.sol")), textOf(object({{"a", 2}, {"b", 3}})));
  EXPECT_NE(said.find("The file of \"settings\" was still being saved by another program as this one ended: saved "
                      "without waiting for it\n"),
            std::string::npos)
      << said;
  EXPECT_EQ(SharedObject::writesPending(), 0);
}

// A slot that is a symbolic link is read and written through it: the file it
// leads to is replaced, in its own folder, and the link stays.
TEST_F(SlotTest, ASlotThatIsALinkIsWrittenThroughIt) {
#if defined(_WIN32)
  GTEST_SKIP() << "symbolic links need a privilege on Windows";
#else
  writeText(file("elsewhere/settings.sol"), "oy1:ai1g");
  fs::create_symlink("elsewhere/settings.sol", file("settings.sol"));
  GxSave save;
  ASSERT_TRUE(save.bind("settings"));
  EXPECT_EQ(save.data.asObject().get("a").asInt(), 1);
  save.data.asObject().set("b", 2);
  EXPECT_TRUE(save.flush());
  EXPECT_TRUE(fs::is_symlink(file("settings.sol")));
  EXPECT_EQ(readText(file("elsewhere/settings.sol")), "oy1:ai1y1:bi2g");
#endif
}

// Saves made during play do not wait for the disk: the writer does the
// writes in the order they were asked for, each with the data as it was when
// it was asked for, and the last one asked for is what the file keeps.
TEST_F(SlotTest, WritesNotWaitedForLandInOrderWithTheirOwnData) {
  SharedObject* slot = SharedObject::getLocal("settings");
  Outcomes outcomes;
  SharedObject::holdWrites(true);
  slot->data.asObject().set("a", 1);
  EXPECT_EQ(slot->flushInBackground(outcomes.add()), 1);
  slot->data.asObject().set("a", 2);
  slot->data.asObject().set("b", "x");
  EXPECT_EQ(slot->flushInBackground(outcomes.add()), 1);
  slot->data.asObject().set("a", 3);  // changed again, not saved
  EXPECT_EQ(SharedObject::writesPending(), 2);
  EXPECT_FALSE(fs::exists(file("settings.sol")));  // nothing on the caller's thread
  SharedObject::holdWrites(false);
  outcomes.await(2);
  EXPECT_EQ(outcomes.got, (std::vector<std::pair<int, std::string>>{{0, ""}, {0, ""}}));
  EXPECT_EQ(readText(file("settings.sol")), "oy1:ai2y1:by1:xg");

  // A write that waits comes after those queued before it, and its data wins.
  SharedObject::holdWrites(true);
  slot->data.asObject().set("a", 4);
  EXPECT_EQ(slot->flushInBackground(outcomes.add()), 1);
  slot->data.asObject().set("a", 5);
  EXPECT_EQ(slot->flush(), 0);
  EXPECT_EQ(readText(file("settings.sol")), "oy1:ai5y1:by1:xg");
  EXPECT_EQ(SharedObject::writesPending(), 0);
  outcomes.await(3);
  EXPECT_EQ(outcomes.got.back().first, 0);

  // Data the file holds already, with no write pending, writes nothing.
  EXPECT_EQ(slot->flushInBackground(outcomes.add()), 0);
  EXPECT_EQ(SharedObject::writesPending(), 0);
}

// The file is read again when the write runs, not when it was asked for: what
// another program saved in between is kept beside this run's changes.
TEST_F(SlotTest, AWriteNotWaitedForMergesTheFileAsItIsWhenItRuns) {
  writeText(file("record.sol"), textOf(records({{"stage_1", savetest::gameRecord(1, 1, 60)}})));
  GxSave save;
  ASSERT_TRUE(save.bind("record"));
  SharedObject::holdWrites(true);
  save.data.asObject().get("recordMap").asMap().set(Value("stage_2"), savetest::gameRecord(4, 0, 90));
  std::vector<std::pair<bool, std::string>> reports;
  EXPECT_FALSE(save.flushInBackground([&](bool ok, const std::string& why) { reports.emplace_back(ok, why); }));
  EXPECT_TRUE(save.failure().empty());
  save.destroy();  // the write goes on without its handle
  writeText(file("record.sol"),
            textOf(records({{"stage_1", savetest::gameRecord(1, 1, 60)}, {"endless", savetest::gameRecord(9, 0, 0)}})));
  testing::internal::CaptureStderr();
  SharedObject::holdWrites(false);
  SharedObject::waitForWrites();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "The file of \"record\" was changed by another program since it was read: saved only this run's changes "
            "into it\n");
  EXPECT_TRUE(reports.empty());  // told on the main thread, at its next pump
  hostkit::app::MainThread::pump();
  EXPECT_EQ(reports, (std::vector<std::pair<bool, std::string>>{{true, ""}}));
  EXPECT_EQ(readText(file("record.sol")), textOf(records({{"stage_1", savetest::gameRecord(1, 1, 60)},
                                                          {"endless", savetest::gameRecord(9, 0, 0)},
                                                          {"stage_2", savetest::gameRecord(4, 0, 90)}})));
}

// A write not waited for that fails is told as a failure, with its reason,
// never as a success; one that cannot be encoded raises its error at once.
TEST_F(SlotTest, AWriteNotWaitedForThatFailsIsToldSo) {
  SharedObject* slot = SharedObject::getLocal("other");
  slot->data.asObject().set("a", 1);
  GxSave save;
  ASSERT_TRUE(save.bind("settings"));
  save.data.asObject().set("a", 1);
  fs::create_directories(file("settings.sol"));  // made since the slot was read: cannot be replaced
  std::vector<std::pair<bool, std::string>> reports;
  auto report = [&](bool ok, const std::string& why) { reports.emplace_back(ok, why); };
  EXPECT_FALSE(save.flushInBackground(report));
  save.data.asObject().set("big", std::string(SharedObject::kMaxFileSize, 'x'));
  EXPECT_FALSE(save.flushInBackground(report));  // too large: known now, told as the others
  EXPECT_TRUE(reports.empty());
  save.data.asObject().remove("big");
  auto fn = value::make<value::NativeFunction>([](const Value&, std::span<const Value>) { return Value(); });
  slot->data.asObject().set("f", Value::function(fn));
  EXPECT_THROW(slot->flushInBackground(), value::Thrown);
  SharedObject::waitForWrites();
  hostkit::app::MainThread::pump();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_FALSE(reports[0].first);
  EXPECT_NE(reports[0].second.find("settings.sol"), std::string::npos) << reports[0].second;
  EXPECT_TRUE(reports[0].second.ends_with("; the file is kept as it is")) << reports[0].second;
  EXPECT_EQ(reports[1], std::make_pair(false, std::string("Data too large")));
  EXPECT_TRUE(fs::is_directory(file("settings.sol")));
}

// A program that ends without a crash loses no write it asked for: its exit
// flush, and the platform's end, wait for every write still queued. Each copy
// is a process of its own that ends at once after them (_exit: nothing else
// runs), with the writer held until then.
TEST_F(SlotTest, NoQueuedWriteIsLostAtTheEnd) {
#if defined(_WIN32)
  GTEST_SKIP() << "the programs are forked processes";
#else
  struct Case {
    const char* what;
    bool exitFlush;
    std::function<void()> end;
  };
  const Case cases[] = {
      {"the exit flush", true, [] { SharedObject::application_onExit(0); }},
      {"the platform's end", false, [] { hostkit::app::Application::endPlatform(); }},
  };
  for (const Case& c : cases) {
    fs::remove(file("record.sol"));
    EXPECT_EXIT(
        {
          SharedObject::reset();
          SharedObject* slot = SharedObject::getLocal("record");
          SharedObject::holdWrites(true);
          slot->data.asObject().set("recordMap",
                                    records({{"endless", savetest::gameRecord(3, 0, 0)}}).asObject().get("recordMap"));
          if (slot->flushInBackground() != 1) _exit(2);
          slot->data.asObject().set("later", 1);  // not asked to be saved before the end
          c.end();
          _exit(fs::exists(file("record.sol")) ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "")
        << c.what;
    // The exit flush writes what the data holds then.
    Value expected = records({{"endless", savetest::gameRecord(3, 0, 0)}});
    if (c.exitFlush) expected.asObject().set("later", 1);
    EXPECT_EQ(readText(file("record.sol")), textOf(expected)) << c.what;
  }
#endif
}

}  // namespace
