#include "hostkit/system/Process.h"

#include <time.h>

#include <cstdlib>

namespace hostkit::system::process {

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

}  // namespace hostkit::system::process
