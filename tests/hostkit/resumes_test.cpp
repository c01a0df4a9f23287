// The system's continues of a stopped process are counted: on POSIX the continue signal
// (SIGCONT) that ends a stop; elsewhere there is no such signal and only a test counts one.
#include "hostkit/system/Resumes.h"

#include <gtest/gtest.h>

#include <csignal>

using hostkit::system::noteResume;
using hostkit::system::resumeCount;

TEST(Resumes, EachContinueOfTheProcessCountsOnce) {
  const unsigned long before = resumeCount();
  noteResume();
  EXPECT_EQ(resumeCount(), before + 1);
#if defined(SIGCONT)
  // Delivered to the running process, as after a stop, and handled before raise returns.
  for (int i = 0; i < 2; ++i) ASSERT_EQ(std::raise(SIGCONT), 0);
  EXPECT_EQ(resumeCount(), before + 3);
#endif
  EXPECT_EQ(resumeCount(), resumeCount()) << "reading does not count";
}
