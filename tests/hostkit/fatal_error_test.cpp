#include "hostkit/system/FatalError.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

using hostkit::system::runGuarded;

TEST(FatalError, AnUncaughtErrorIsReportedOnStderrAndGivesMinusOne) {
  struct Case {
    std::function<int()> body;
    int result;
    std::string stderrText;
  };
  const Case cases[] = {
      {[] { return 3; }, 3, ""},
      {[]() -> int { throw std::runtime_error("Invalid sound category: x"); }, -1,
       "Error: Invalid sound category: x\n"},
      {[]() -> int { throw 42; }, -1, "Error: Unknown error\n"},
  };
  EXPECT_FALSE(hostkit::system::hasDisplay()) << "tests run without a display";
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(runGuarded(c.body), c.result);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.stderrText);
  }
}

TEST(FatalErrorDeathTest, TheProcessExitsWithCode255) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(runGuarded([]() -> int { throw std::runtime_error("boom"); })), testing::ExitedWithCode(255),
              "Error: boom");
}
