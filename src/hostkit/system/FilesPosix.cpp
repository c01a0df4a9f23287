/*
 * Reads files through a descriptor and does the other file and process calls on POSIX systems. A
 * constructed read handle holds a regular file's open descriptor, so its later calls use it
 * unchecked. Opening and reading throw, while the other calls return their result for the caller
 * to test.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "hostkit/system/Files.h"

namespace hostkit::system::files {

namespace {
[[noreturn]] void fail(const std::string& what, const std::string& path, int error) {
  throw std::runtime_error(what + " " + path + ": " + std::strerror(error));
}
}  // namespace

ReadHandle::ReadHandle(const std::string& path) : _path(path) {
  _descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (_descriptor < 0) fail("Cannot open", path, errno);
  struct stat status {};
  int error = 0;
  if (fstat(_descriptor, &status) != 0) {
    error = errno;
  } else if (S_ISREG(status.st_mode)) {
    // Reads of a regular file wait for the disk again.
    int flags = fcntl(_descriptor, F_GETFL);
    if (flags < 0 || fcntl(_descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) error = errno;
  }
  // A constructor that throws never reaches the destructor, so the descriptor is closed here, with
  // the error saved before close can change errno.
  if (error != 0 || !S_ISREG(status.st_mode)) {
    ::close(_descriptor);
    _descriptor = -1;
    if (error != 0) fail("Cannot read", path, error);
    throw std::runtime_error(path + " is not a regular file");
  }
}

ReadHandle::~ReadHandle() { ::close(_descriptor); }

std::size_t ReadHandle::read(char* buffer, std::size_t size) {
  for (;;) {
    ssize_t n = ::read(_descriptor, buffer, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    // EINTR means a signal came before any byte was read, so the call is repeated.
    if (errno != EINTR) fail("Cannot read", _path, errno);
  }
}

std::FILE* open(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

int remove(const std::string& path) { return std::remove(path.c_str()); }

int flushToDisk(std::FILE* file) { return fsync(fileno(file)) != 0 ? errno : 0; }

std::error_code replace(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) return std::error_code(errno, std::generic_category());
  return {};
}

bool notFound(const std::error_code& error) { return error == std::errc::no_such_file_or_directory; }

int processId() { return getpid(); }

// Signal 0 sends nothing and only checks the target. EPERM still means that the process exists, so
// only ESRCH counts as ended; ids of 0 or less would address process groups.
bool processMayRun(int pid) { return pid <= 0 || kill(pid, 0) == 0 || errno != ESRCH; }

}  // namespace hostkit::system::files
