#include "hostkit/system/FileLock.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>

#include "support/pump_until.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;
using hostkit::system::FileLock;
using State = hostkit::system::FileLock::State;

namespace {

// Set in the process a test starts to hold a lock for it (Windows has no fork): the lock file.
constexpr const char* kChildSwitch = "KESTRUNE_FILE_LOCK_CHILD";

class FileLockTest : public ::testing::Test {
 protected:
  void SetUp() override { _dir = test_support::freshScratchDir("hostkit-locks"); }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(_dir, ignored);
  }
  std::string path(const std::string& name) const { return (_dir / name).string(); }

  fs::path _dir;
};

std::string readText(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace

// The lock file is made when missing and holds nothing; one left behind is taken as it is and
// never written.
TEST_F(FileLockTest, TakesAFreeLockWhetherOrNotItsFileIsThere) {
  const std::string fresh = path("settings.sol.lock");
  FileLock lock = FileLock::take(fresh, std::chrono::milliseconds(0));
  EXPECT_EQ(lock.state(), State::Held) << lock.failure();
  EXPECT_TRUE(lock.failure().empty());
  EXPECT_TRUE(fs::is_regular_file(fresh));
  EXPECT_EQ(fs::file_size(fresh), 0u);
  lock.release();
  EXPECT_FALSE(lock.held());
  EXPECT_TRUE(fs::exists(fresh)) << "the file stays for the next holder";

  const std::string leftBehind = path("record.sol.lock");
  { std::ofstream(leftBehind, std::ios::binary) << "not the data"; }
  FileLock again = FileLock::take(leftBehind, std::chrono::milliseconds(0));
  EXPECT_TRUE(again.held()) << again.failure();
  EXPECT_EQ(readText(leftBehind), "not the data");
}

// A second holder, in the same process as in another, is kept out while the first holds the
// lock: at once without patience, and for as long as it waits; it gets the lock once the first
// lets go.
TEST_F(FileLockTest, ASecondHolderWaitsUntilTheFirstLetsGo) {
  const std::string file = path("settings.sol.lock");
  FileLock first = FileLock::take(file, std::chrono::milliseconds(0));
  ASSERT_TRUE(first.held()) << first.failure();
  FileLock moved = std::move(first);  // the lock goes with it
  EXPECT_FALSE(first.held());
  EXPECT_TRUE(moved.held());

  int toldWaiting = 0;
  FileLock busy = FileLock::take(file, std::chrono::milliseconds(0), [&] { ++toldWaiting; });
  EXPECT_EQ(busy.state(), State::Busy);
  EXPECT_NE(busy.failure().find("is locked by another program"), std::string::npos) << busy.failure();
  EXPECT_EQ(toldWaiting, 0) << "no patience, no wait";

  std::promise<void> waiting;
  auto second = std::async(std::launch::async,
                           [&] { return FileLock::take(file, test_support::kHung, [&] { waiting.set_value(); }); });
  waiting.get_future().wait();  // it found the lock held and waits
  moved.release();
  FileLock got = second.get();
  EXPECT_TRUE(got.held()) << got.failure();
  EXPECT_EQ(FileLock::take(file, std::chrono::milliseconds(0)).state(), State::Busy);
}

// A wait that is given up ends there, however much patience it had left: the lock is not held.
TEST_F(FileLockTest, AWaitGivenUpEndsAtOnce) {
  const std::string file = path("settings.sol.lock");
  FileLock first = FileLock::take(file, std::chrono::milliseconds(0));
  ASSERT_TRUE(first.held()) << first.failure();
  int toldWaiting = 0;
  int asked = 0;
  FileLock second = FileLock::take(
      file, test_support::kHung, [&] { ++toldWaiting; }, [&] { return ++asked == 3; });
  EXPECT_EQ(second.state(), State::Busy);
  EXPECT_NE(second.failure().find("is locked by another program"), std::string::npos) << second.failure();
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(toldWaiting, 1);
  // Given up at the first try: nothing waited for, nothing told.
  toldWaiting = 0;
  EXPECT_EQ(FileLock::take(
                file, test_support::kHung, [&] { ++toldWaiting; }, [] { return true; })
                .state(),
            State::Busy);
  EXPECT_EQ(toldWaiting, 0);
  // A free lock is taken, whatever giveUp would say.
  first.release();
  EXPECT_TRUE(FileLock::take(file, test_support::kHung, nullptr, [] { return true; }).held());
}

TEST_F(FileLockTest, ALockFileThatCannotBeMadeOrIsNoFileFails) {
  const std::string cases[] = {path("missing/settings.sol.lock"), _dir.string()};
  for (const std::string& p : cases) {
    FileLock lock = FileLock::take(p, std::chrono::milliseconds(0));
    EXPECT_EQ(lock.state(), State::Failed) << p;
    EXPECT_FALSE(lock.failure().empty()) << p;
  }
}

// The process a test starts to hold a lock: takes it, says so with a file beside it, and waits to
// be ended.
TEST(FileLockChild, HoldsTheLockUntilEnded) {
  const char* file = std::getenv(kChildSwitch);
  if (file == nullptr) GTEST_SKIP() << "started by AKilledHoldersLockHoldsNoOneBack only";
  FileLock lock = FileLock::take(file, std::chrono::milliseconds(0));
  if (!lock.held()) std::_Exit(2);
  { std::ofstream(std::string(file) + ".held") << "held"; }
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

// A holder that is killed leaves its lock file behind, and the lock free.
TEST_F(FileLockTest, AKilledHoldersLockHoldsNoOneBack) {
  if (std::getenv(kChildSwitch) != nullptr) GTEST_SKIP() << "this is the child";
  const std::string file = path("settings.sol.lock");
#if defined(_WIN32)
  _putenv_s(kChildSwitch, file.c_str());
  wchar_t program[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(program) + L"\" --gtest_filter=FileLockChild.HoldsTheLockUntilEnded";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  const bool started =
      CreateProcessW(program, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child);
  _putenv_s(kChildSwitch, "");
  ASSERT_TRUE(started);
  // It says it holds the lock with a file of its own; while it is running.
  EXPECT_TRUE(test_support::stepUntil(
      [&] { return fs::exists(file + ".held") || WaitForSingleObject(child.hProcess, 0) == WAIT_OBJECT_0; },
      [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }));
  ASSERT_TRUE(fs::exists(file + ".held")) << "the child ended before it held the lock";
  EXPECT_EQ(FileLock::take(file, std::chrono::milliseconds(0)).state(), State::Busy);
  TerminateProcess(child.hProcess, 9);
  WaitForSingleObject(child.hProcess, INFINITE);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
#else
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(report[0]);
    FileLock lock = FileLock::take(file, std::chrono::milliseconds(0));
    char held = lock.held() ? 1 : 0;
    if (write(report[1], &held, 1) != 1) _exit(3);
    for (;;) pause();
  }
  close(report[1]);
  char held = 0;
  ASSERT_EQ(read(report[0], &held, 1), 1);
  close(report[0]);
  EXPECT_EQ(held, 1);
  EXPECT_EQ(FileLock::take(file, std::chrono::milliseconds(0)).state(), State::Busy);
  kill(child, SIGKILL);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
#endif
  EXPECT_TRUE(fs::exists(file));
  FileLock after = FileLock::take(file, std::chrono::milliseconds(0));
  EXPECT_TRUE(after.held()) << after.failure();
}
