#include "hostkit/system/FileSystem.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#if defined(_WIN32)
#include <io.h>
#include <process.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace hostkit::system {

namespace {

fs::path toPath(const std::string& path) { return fs::path(std::u8string(path.begin(), path.end())); }

[[noreturn]] void fail(const std::string& what, const std::string& path, int error) {
  throw std::runtime_error(what + " " + path + ": " + std::strerror(error));
}

std::FILE* handle(void* file) { return static_cast<std::FILE*>(file); }

}  // namespace

bool FileSystem::exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(toPath(path), ec);
}

bool FileSystem::isDirectory(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(toPath(path), ec);
}

std::string FileSystem::readFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) fail("Cannot open", path, errno);
  std::string content;
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) content.append(buffer, n);
  int error = std::ferror(file) ? errno : 0;
  std::fclose(file);
  if (error) fail("Cannot read", path, error);
  return content;
}

void FileSystem::writeFile(const std::string& path, std::string_view bytes) {
  AtomicFile file(path);
  file.write(bytes);
  file.commit();
}

void FileSystem::makeDirectories(const std::string& path) {
  std::error_code ec;
  fs::create_directories(toPath(path), ec);
  if (ec && !fs::is_directory(toPath(path))) {
    throw std::runtime_error("Cannot create directory " + path + ": " + ec.message());
  }
}

namespace {

constexpr std::string_view kTemporaryMark = ".tmp";

int processId() {
#if defined(_WIN32)
  return _getpid();
#else
  return getpid();
#endif
}

// Whether the process that named a temporary file "<file>.tmp<pid>-<n>" may
// still be writing it.
bool writerMayRun(std::string_view suffix) {
  int pid = 0;
  auto [end, ec] = std::from_chars(suffix.data(), suffix.data() + suffix.size(), pid);
  if (ec != std::errc() || end == suffix.data() || end == suffix.data() + suffix.size() || *end != '-') return true;
  if (pid == processId()) return true;
#if defined(_WIN32)
  return true;  // no cheap test of another process: keep its file
#else
  return pid <= 0 || kill(pid, 0) == 0 || errno != ESRCH;
#endif
}

}  // namespace

AtomicFile::AtomicFile(std::string path) : _path(std::move(path)) {
  static std::atomic<unsigned> counter{0};
  _temporaryPath = _path + std::string(kTemporaryMark) + std::to_string(processId()) + "-" + std::to_string(++counter);
  _file = std::fopen(_temporaryPath.c_str(), "wb");
  if (!_file) fail("Cannot create", _temporaryPath, errno);
}

void AtomicFile::removeStale(const std::string& path) {
  const fs::path target = toPath(path);
  const std::string prefix = target.filename().string() + std::string(kTemporaryMark);
  std::error_code ec;
  fs::path directory = target.parent_path();
  if (directory.empty()) directory = ".";
  for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(prefix) || writerMayRun(std::string_view(name).substr(prefix.size()))) continue;
    std::error_code ignored;
    if (it->is_regular_file(ignored)) fs::remove(it->path(), ignored);
  }
}

AtomicFile::~AtomicFile() {
  if (!_committed) discard();
}

void AtomicFile::discard() {
  if (_file) {
    std::fclose(handle(_file));
    _file = nullptr;
  }
  std::remove(_temporaryPath.c_str());
}

void AtomicFile::write(std::string_view bytes) {
  if (!_file) throw std::logic_error("AtomicFile already committed");
  if (std::fwrite(bytes.data(), 1, bytes.size(), handle(_file)) != bytes.size()) {
    int error = errno;
    discard();
    fail("Cannot write", _temporaryPath, error);
  }
}

void AtomicFile::commit() {
  if (!_file) throw std::logic_error("AtomicFile already committed");
  std::FILE* file = handle(_file);
  int error = 0;
  if (std::fflush(file) != 0) error = errno;
#if defined(_WIN32)
  if (!error && _commit(_fileno(file)) != 0) error = errno;
#else
  if (!error && fsync(fileno(file)) != 0) error = errno;
#endif
  if (std::fclose(file) != 0 && !error) error = errno;
  _file = nullptr;
  if (error) {
    discard();
    fail("Cannot write", _temporaryPath, error);
  }
  std::error_code ec;
  fs::rename(toPath(_temporaryPath), toPath(_path), ec);
  if (ec) {
    discard();
    throw std::runtime_error("Cannot replace " + _path + ": " + ec.message());
  }
  _committed = true;
}

}  // namespace hostkit::system
