#include "hostkit/system/FatalError.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>

#include <atomic>
#include <string_view>
#include <thread>
#endif

using hostkit::system::kFatalExitCode;
using hostkit::system::runGuarded;

namespace {

#if defined(_WIN32)
// Where the tests run with a display (Wine's windows), the box shows: this closes every box
// captioned "Error" that the process shows, as a player would, and counts them.
class BoxCloser {
 public:
  BoxCloser() : _thread([this] { run(); }) {}
  ~BoxCloser() {
    _stop = true;
    _thread.join();
  }
  int closed() const { return _closed; }

 private:
  static BOOL CALLBACK closeIfBox(HWND window, LPARAM self) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t title[16] = {};
    if (process != GetCurrentProcessId() || !IsWindowVisible(window) || GetWindowTextW(window, title, 16) == 0 ||
        std::wstring_view(title) != L"Error")
      return TRUE;
    PostMessageW(window, WM_COMMAND, IDOK, 0);
    ++reinterpret_cast<BoxCloser*>(self)->_closed;
    Sleep(50);
    return TRUE;
  }
  void run() {
    while (!_stop) {
      EnumWindows(closeIfBox, reinterpret_cast<LPARAM>(this));
      Sleep(20);
    }
  }
  std::atomic<bool> _stop{false};
  std::atomic<int> _closed{0};
  std::thread _thread;
};
#else
// Tests run without a display (SDL's offscreen driver): no box shows.
struct BoxCloser {
  BoxCloser() {}
  int closed() const { return 0; }
};
#endif

}  // namespace

TEST(FatalError, AnUncaughtErrorIsReportedOnStderrAndGivesMinusOne) {
  struct Case {
    std::function<int()> body;
    int result;
    std::string stderrText;
  };
  const Case cases[] = {
      {[] { return 3; }, 3, ""},
      {[]() -> int { throw std::runtime_error("Invalid sound category: x"); }, kFatalExitCode,
       "Error: Invalid sound category: x\n"},
      {[]() -> int { throw 42; }, kFatalExitCode, "Error: Unknown error\n"},
  };
  const bool display = hostkit::system::hasDisplay();
#if !defined(_WIN32)
  EXPECT_FALSE(display) << "tests run without a display";
#endif
  int boxes = 0;
  for (const Case& c : cases) {
    BoxCloser closer;
    testing::internal::CaptureStderr();
    EXPECT_EQ(runGuarded(c.body), c.result);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.stderrText);
    boxes += closer.closed();
  }
  EXPECT_EQ(boxes, display ? 2 : 0) << "a box shows for each error where there is a display";
}

TEST(FatalErrorDeathTest, TheProcessExitsWithCode255) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        BoxCloser closer;
        std::exit(runGuarded([]() -> int { throw std::runtime_error("boom"); }));
      },
      testing::ExitedWithCode(255), "Error: boom");
}
