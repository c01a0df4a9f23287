#include "hostkit/system/Process.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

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

// A thread given up on that has ended holds nothing: the process ends as usual (its exit handlers,
// the leak check of a sanitized build), and finish only gives the code back.
TEST(Process, EndsAsUsualOnceTheThreadsGivenUpOnHaveEnded) {
  EXPECT_EQ(process::finish(5), 5);
  process::noteThreadGivenUp();
  process::noteGivenUpThreadEnded();
  EXPECT_EQ(process::finish(6), 6);
}

#if !defined(_WIN32)
// A thread given up on while it writes a stream into a pipe that takes no more holds that stream,
// with what its buffer still holds: the C library's exit would wait in its flush of every stream
// for ever. The process ends all the same, with its code, once its own standard error has written
// out what it held.
TEST(ProcessDeathTest, EndsWithoutWaitingOnAStreamThatAThreadGivenUpOnHolds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        int ends[2];
        if (::pipe(ends) != 0) std::_Exit(2);
        // The pipe filled up; the stream's buffer holds more.
        ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
        static char page[4096];
        while (::write(ends[1], page, sizeof page) > 0) {
        }
        ::fcntl(ends[1], F_SETFL, 0);
        FILE* stream = ::fdopen(ends[1], "w");
        std::fwrite(page, 1, 100, stream);
        // A thread that writes it out waits in the write, holding the stream, for good.
        std::atomic<bool> writing{false};
        std::thread([&] {
          writing = true;
          std::fflush(stream);
        }).detach();
        while (!writing) std::this_thread::yield();
        process::noteThreadGivenUp();
        // The program's own standard error, buffered here, is written out.
        static char held[BUFSIZ];
        std::setbuf(stderr, held);
        std::fputs("the last line", stderr);
        process::finish(7);
        std::_Exit(3);
      },
      testing::ExitedWithCode(7), "the last line");
}
#endif
