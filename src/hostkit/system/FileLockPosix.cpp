#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "hostkit/system/FileLock.h"

namespace hostkit::system {

std::intptr_t FileLock::open(const std::string& path, std::string& failure) {
  // Read only: the lock needs no more, and a lock file made by another user still locks. Opening
  // never waits (a pipe put in its place).
  int descriptor = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
  if (descriptor < 0) {
    failure = "Cannot open " + path + ": " + std::strerror(errno);
    return kNoHandle;
  }
  struct stat status {};
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    failure = path + " is not a regular file";
    ::close(descriptor);
    return kNoHandle;
  }
  return descriptor;
}

FileLock::State FileLock::tryLock(std::intptr_t handle, std::string& failure) {
  for (;;) {
    if (flock(static_cast<int>(handle), LOCK_EX | LOCK_NB) == 0) return State::Held;
    if (errno == EWOULDBLOCK) return State::Busy;
    if (errno != EINTR) break;
  }
  failure = std::string("Cannot lock: ") + std::strerror(errno);
  return State::Failed;
}

void FileLock::close(std::intptr_t handle) {
  // Let go also where a child process still holds a copy of the descriptor.
  flock(static_cast<int>(handle), LOCK_UN);
  ::close(static_cast<int>(handle));
}

}  // namespace hostkit::system
