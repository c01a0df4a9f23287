#include "hostkit/system/Process.h"

#include <time.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace hostkit::system::process {

namespace {
// The threads given up on that have not ended.
std::atomic<int> givenUpRunning{0};
}  // namespace

void setVariableUnlessSet(const char* name, const char* value) {
#if defined(_WIN32)
  if (std::getenv(name) == nullptr) _putenv_s(name, value);
#else
  setenv(name, value, 0);
#endif
}

long threadProcessorMicros() {
#if defined(__linux__)
  timespec t{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) == 0) return long(t.tv_sec) * 1000000L + long(t.tv_nsec / 1000);
#endif
  return -1;
}

void noteThreadGivenUp() { ++givenUpRunning; }

void noteGivenUpThreadEnded() { --givenUpRunning; }

int finish(int code) {
  if (givenUpRunning.load() == 0) return code;
  // Only the program's own streams: the flush of every stream would write that thread's too.
  std::cout.flush();
  std::clog.flush();
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(code);
}

}  // namespace hostkit::system::process
