#include "hostkit/system/Process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace process = hostkit::system::process;

// A variable is set for the process where it is missing, and a value the user gave is kept.
TEST(Process, SetsAVariableOnlyWhereItIsMissing) {
  process::setVariableUnlessSet("KESTRUNE_PROCESS_TEST", "first");
  ASSERT_NE(std::getenv("KESTRUNE_PROCESS_TEST"), nullptr);
  EXPECT_EQ(std::string(std::getenv("KESTRUNE_PROCESS_TEST")), "first");
  process::setVariableUnlessSet("KESTRUNE_PROCESS_TEST", "second");
  EXPECT_EQ(std::string(std::getenv("KESTRUNE_PROCESS_TEST")), "first");
}

// The thread's processor time grows with the work it does, where the system tells it.
TEST(Process, TheThreadsProcessorTimeGrowsWithItsWork) {
  const long before = process::threadProcessorMicros();
#if defined(__linux__)
  ASSERT_GE(before, 0);
  long after = before;
  volatile unsigned sum = 0;
  for (int round = 0; round < 1000 && after == before; ++round) {
    for (unsigned i = 0; i < 1000000; ++i) sum = sum + i;
    after = process::threadProcessorMicros();
  }
  EXPECT_GT(after, before);
#else
  EXPECT_EQ(before, -1);
#endif
}
