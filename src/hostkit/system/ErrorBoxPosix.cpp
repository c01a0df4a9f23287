// The message box on POSIX systems. SDL's box there is a process of its own (it forks): it ends
// with the program, and SIGTERM or SIGINT sent to either closes the box and lets the program end.
#include <SDL.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>

#include "hostkit/system/BackgroundWorker.h"
#include "hostkit/system/ErrorBox.h"

#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace hostkit::system {

namespace {

// What the program and its message box's process share while the box shows: the box's process
// id, which the box's process writes as it starts, and the signal that asked the program to end
// (0 while none did). A page of its own, shared across the fork.
struct BoxShare {
  std::atomic<pid_t> box{0};
  std::atomic<int> endAsked{0};
};
static_assert(std::atomic<pid_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the box's process and signal handlers use these without locks");

BoxShare* boxShare = nullptr;
pid_t boxParent = 0;
volatile sig_atomic_t boxShowing = 0;

// Runs in the child of every fork; acts only in the one that shows the box. The platform's box
// keeps the program's signal handlers, which only queue a quit request: so SIGTERM would not
// end it, and it would outlive a killed program. Here it gets the default handlers and dies
// with its parent.
void inBoxProcess() {
  if (!boxShowing) return;
  ::signal(SIGTERM, SIG_DFL);
  ::signal(SIGINT, SIG_DFL);
#if defined(__linux__)
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
  boxShare->box.store(::getpid());
  // Asked to end before the box showed, or the program already gone.
  if (boxShare->endAsked.load() != 0 || ::getppid() != boxParent) ::_exit(1);
}

extern "C" void onEndAskedDuringBox(int signal) {
  boxShare->endAsked.store(signal);
  const pid_t box = boxShare->box.load();
  if (box > 0) ::kill(box, SIGKILL);
}

bool prepareBoxShare() {
  static std::once_flag once;
  std::call_once(once, [] {
    void* page = ::mmap(nullptr, sizeof(BoxShare), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) return;
    boxShare = new (page) BoxShare;
    ::pthread_atfork(nullptr, nullptr, inBoxProcess);
  });
  return boxShare != nullptr;
}

// Shows the box until it is closed or the program is asked to end; SIGTERM and SIGINT close the
// box for as long as it shows.
void showBox(const std::string& message, SDL_Window* parent) {
  // The box's process is forked from this one; no background job may be inside the allocator
  // then.
  BackgroundWorker::joinAll();
  if (!prepareBoxShare()) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", message.c_str(), parent);
    return;
  }
  boxShare->box.store(0);
  boxShare->endAsked.store(0);
  boxParent = ::getpid();
  struct sigaction ending {};
  ending.sa_handler = onEndAskedDuringBox;
  sigemptyset(&ending.sa_mask);
  struct sigaction oldTerm {
  }, oldInt{};
  ::sigaction(SIGTERM, &ending, &oldTerm);
  ::sigaction(SIGINT, &ending, &oldInt);
  boxShowing = 1;
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", message.c_str(), parent);
  boxShowing = 0;
  ::sigaction(SIGTERM, &oldTerm, nullptr);
  ::sigaction(SIGINT, &oldInt, nullptr);
}

}  // namespace

namespace errorbox {

bool displayConfigured() {
#if defined(__linux__) || defined(__FreeBSD__)
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!x11 || !*x11) && (!wayland || !*wayland)) return false;
#endif
  return true;
}

void show(const std::string& message, SDL_Window* parent) { showBox(message, parent); }

}  // namespace errorbox

}  // namespace hostkit::system
