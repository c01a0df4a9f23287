#pragma once
// The standard error of a part of a test, kept off the test's output and let go
// also when an assertion ends the test early, so that the next capture can begin.

#include <gtest/gtest.h>

namespace test_support {

class QuietStderr {
 public:
  QuietStderr() { testing::internal::CaptureStderr(); }
  ~QuietStderr() { testing::internal::GetCapturedStderr(); }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;
};

}  // namespace test_support
