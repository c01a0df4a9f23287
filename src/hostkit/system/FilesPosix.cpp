#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "hostkit/system/Files.h"

namespace hostkit::system::files {

std::FILE* open(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

int remove(const std::string& path) { return std::remove(path.c_str()); }

int flushToDisk(std::FILE* file) { return fsync(fileno(file)) != 0 ? errno : 0; }

std::error_code replace(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) return std::error_code(errno, std::generic_category());
  return {};
}

int processId() { return getpid(); }

bool processMayRun(int pid) { return pid <= 0 || kill(pid, 0) == 0 || errno != ESRCH; }

}  // namespace hostkit::system::files
