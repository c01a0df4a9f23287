/*
 * Runs functions that return or throw through runGuarded and checks the exit code, the text on
 * stderr and, where there is a display, the error boxes closed.
 */
#include "hostkit/system/FatalError.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "support/error_box.h"

using hostkit::system::kFatalExitCode;
using hostkit::system::runGuarded;
using test_support::BoxCloser;

TEST(FatalError, AnUncaughtErrorIsReportedOnStderrAndGivesMinusOne) {
  struct Case {
    std::function<int()> body;
    int result;
    std::string stderrText;
  };
  // The thrown int carries no message, so the report falls back to "Unknown error"; a normal
  // return passes through silently.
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
  // Two of the three cases throw, hence two boxes.
  EXPECT_EQ(boxes, display ? 2 : 0) << "a box shows for each error where there is a display";
}

TEST(FatalErrorDeathTest, TheProcessExitsWithCode255) {
  // The threadsafe style runs the test program anew for the child. On POSIX a parent sees the low
  // eight bits of an exit code, so -1 arrives as 255.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        BoxCloser closer;
        std::exit(runGuarded([]() -> int { throw std::runtime_error("boom"); }));
      },
      testing::ExitedWithCode(255), "Error: boom");
}
