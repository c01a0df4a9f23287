/*
 * Keeps one lock-free count that the SIGCONT handler and direct noteResume calls both raise. The
 * handler is installed by the first resumeCount call, so reading the count is also what starts the
 * watching.
 */
#include "hostkit/system/Resumes.h"

#include <atomic>

#if defined(__linux__) || defined(__APPLE__) || defined(__FreeBSD__)
#include <csignal>
#endif

namespace hostkit::system {

namespace {

std::atomic<unsigned long> resumes{0};
static_assert(std::atomic<unsigned long>::is_always_lock_free, "counted inside a signal handler");

#if defined(__linux__) || defined(__APPLE__) || defined(__FreeBSD__)
void onContinue(int) { noteResume(); }

bool watch() {
  struct sigaction action {};
  action.sa_handler = &onContinue;
  sigemptyset(&action.sa_mask);
  // A call the signal interrupts goes on as if none came.
  action.sa_flags = SA_RESTART;
  return ::sigaction(SIGCONT, &action, nullptr) == 0;
}
#else
bool watch() { return false; }
#endif

}  // namespace

unsigned long resumeCount() {
  // A static's initialiser runs once even when threads arrive together, so the handler is
  // installed a single time.
  [[maybe_unused]] static const bool watching = watch();
  return resumes.load(std::memory_order_relaxed);
}

void noteResume() { resumes.fetch_add(1, std::memory_order_relaxed); }

}  // namespace hostkit::system
