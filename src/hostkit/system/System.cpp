#include "hostkit/system/System.h"

#include <SDL.h>

#if defined(__linux__)
#include <sched.h>
#endif
#if defined(__linux__) || defined(__FreeBSD__)
#include <sys/stat.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

namespace hostkit::system {

namespace {

const auto kStart = std::chrono::steady_clock::now();

// SDL takes the per-user data folder from XDG_DATA_HOME as it finds it. The convention asks for
// an absolute path there and for a relative or empty one to be ignored as if unset: the folder is
// then ~/.local/share, as SDL has it without the variable. Where the variable cannot be used, the
// folder is made here as SDL makes it (each missing folder readable by the user alone); none when
// SDL may be asked.
std::optional<std::string> storageWithoutUnusableDataHome(const std::string& company, const std::string& file) {
#if defined(__linux__) || defined(__FreeBSD__)
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome == nullptr || dataHome[0] == '/') return std::nullopt;
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0')
    throw std::runtime_error("No storage directory: XDG_DATA_HOME is not an absolute path and HOME is not set");
  std::string directory = home;
  if (directory.back() != '/') directory += '/';
  directory += ".local/share/";
  if (!company.empty()) directory += company + "/";
  directory += file + "/";
  for (std::size_t slash = directory.find('/', 1); slash != std::string::npos; slash = directory.find('/', slash + 1)) {
    const std::string folder = directory.substr(0, slash);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
      throw std::runtime_error("No storage directory: cannot make " + folder + ": " + std::strerror(errno));
  }
  return directory;
#else
  (void)company;
  (void)file;
  return std::nullopt;
#endif
}

}  // namespace

std::int32_t System::getTimer() {
  auto elapsed = std::chrono::steady_clock::now() - kStart;
  return static_cast<std::int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

double System::getTimerPrecise() {
  std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - kStart;
  return elapsed.count();
}

std::string System::applicationStorageDirectory(const std::string& company, const std::string& file) {
  static std::mutex mutex;
  static std::map<std::pair<std::string, std::string>, std::string> known;
  std::lock_guard lock(mutex);
  auto key = std::make_pair(company, file);
  if (auto it = known.find(key); it != known.end()) return it->second;
  std::string directory;
  if (auto own = storageWithoutUnusableDataHome(company, file)) {
    directory = std::move(*own);
  } else {
    char* path = SDL_GetPrefPath(company.c_str(), file.c_str());
    if (!path) throw std::runtime_error(std::string("No storage directory: ") + SDL_GetError());
    directory = path;
    SDL_free(path);
  }
  known.emplace(std::move(key), directory);
  return directory;
}

std::size_t System::sparedCores() {
  std::size_t cores = std::thread::hardware_concurrency();
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) cores = std::size_t(CPU_COUNT(&set));
#endif
  return cores > 2 ? cores - 1 : 1;
}

}  // namespace hostkit::system
