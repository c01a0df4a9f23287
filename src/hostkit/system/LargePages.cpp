/*
 * Restarts the program once with the allocator's large page tunable in its environment, and later
 * turns large pages off again. The first run adds the tunable and replaces itself through execv;
 * the second finds it there, records that in g_started and goes on. Only a process with that flag
 * set posts the switch-off to the main thread.
 */
#include "hostkit/system/LargePages.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#if defined(__linux__)
#include <sys/prctl.h>
#include <unistd.h>
#endif

#include "hostkit/app/MainThread.h"

namespace hostkit::system {
namespace {

constexpr std::string_view kTunable = "glibc.malloc.hugetlb";

#if defined(__linux__) && defined(__GLIBC__)
std::string largePageMode() {
  std::ifstream file("/sys/kernel/mm/transparent_hugepage/enabled");
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}
#endif

bool g_started = false;
bool g_ended = false;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kOwnAllocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kOwnAllocator = true;
#else
constexpr bool kOwnAllocator = false;
#endif
#else
constexpr bool kOwnAllocator = false;
#endif

}  // namespace

std::optional<std::string> largePageTunables(const char* tunables, std::string_view mode) {
  // The kernel's text puts the mode in force in brackets, as in "always [madvise] never".
  if (mode.find("[madvise]") == std::string_view::npos) return std::nullopt;
  const std::string_view now = tunables != nullptr ? tunables : "";
  // A mention with any value counts, even "=0". This also ends the restarts: the new process finds
  // what the old one added.
  if (now.find(kTunable) != std::string_view::npos) return std::nullopt;
  std::string next(now);
  // Tunables are separated by colons: "a=1" becomes "a=1:glibc.malloc.hugetlb=1", and an empty
  // text gives the tunable alone.
  if (!next.empty()) next += ':';
  next += kTunable;
  next += "=1";
  return next;
}

void restartWithLargePages(char** argv) {
#if defined(__linux__) && defined(__GLIBC__)
  if (kOwnAllocator || argv == nullptr || argv[0] == nullptr) return;
  const std::string mode = largePageMode();
  const char* before = std::getenv("GLIBC_TUNABLES");
  const std::optional<std::string> tunables = largePageTunables(before, mode);
  if (!tunables) {
    g_started = mode.find("[madvise]") != std::string::npos && before != nullptr &&
                std::string_view(before).find(std::string(kTunable) + "=1") != std::string_view::npos;
    return;
  }
  // Copied before setenv, which may invalidate the pointer that getenv returned.
  const std::optional<std::string> kept = before != nullptr ? std::optional<std::string>(before) : std::nullopt;
  if (setenv("GLIBC_TUNABLES", tunables->c_str(), 1) != 0) return;
  // The process keeps its id and gets a new image, so on success nothing below runs.
  execv("/proc/self/exe", argv);
  // Still here: the system refused. The program goes on with the environment it had.
  if (kept)
    setenv("GLIBC_TUNABLES", kept->c_str(), 1);
  else
    unsetenv("GLIBC_TUNABLES");
#else
  (void)argv;
#endif
}

bool startedWithLargePages() { return g_started; }

void endLargePagesAfterFrame() {
  // g_ended lets only the first call post, so later calls cost nothing.
  if (!g_started || g_ended) return;
  g_ended = true;
#if defined(__linux__)
  // Pages given so far stay as they are; the allocator's frees still hand back what they free.
  app::MainThread::post([] { prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0); });
#endif
}

}  // namespace hostkit::system
