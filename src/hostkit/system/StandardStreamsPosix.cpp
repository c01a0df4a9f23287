#include "hostkit/system/StandardStreams.h"

#if defined(__linux__) || defined(__APPLE__) || defined(__FreeBSD__)
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#endif

namespace hostkit::system {

void guardStandardStreams() {
#if defined(__linux__) || defined(__APPLE__) || defined(__FreeBSD__)
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
  // Ignored stays ignored in a program started from this one; the program starts none.
  ::signal(SIGPIPE, SIG_IGN);
  // Started under a limit on the size of the files it writes (`ulimit -f`, as some launchers and
  // sandboxes set), a write past it fails with EFBIG, as on a full disk, instead of ending the
  // process with its temporary file left behind.
  ::signal(SIGXFSZ, SIG_IGN);
#endif
}

}  // namespace hostkit::system
