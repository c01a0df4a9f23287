#include "hostkit/system/FileSystem.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace hostkit::system {

namespace {

fs::path toPath(const std::string& path) { return fs::path(std::u8string(path.begin(), path.end())); }

std::string fromPath(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

[[noreturn]] void fail(const std::string& what, const std::string& path, int error) {
  throw std::runtime_error(what + " " + path + ": " + std::strerror(error));
}

std::FILE* handle(void* file) { return static_cast<std::FILE*>(file); }

// A file opened for reading. The system's calls for it are these few functions.
class ReadHandle {
 public:
  // Opens the file without waiting (opening a pipe would otherwise wait for a writer), and keeps
  // it only when what was opened is a regular file; throws std::runtime_error.
  explicit ReadHandle(const std::string& path);
  ~ReadHandle();
  ReadHandle(const ReadHandle&) = delete;
  ReadHandle& operator=(const ReadHandle&) = delete;
  // Up to `size` bytes; 0 at the end of the file. Throws std::runtime_error.
  std::size_t read(char* buffer, std::size_t size);

 private:
  std::string _path;
  int _descriptor = -1;
};

#if defined(_WIN32)

ReadHandle::ReadHandle(const std::string& path) : _path(path) {
  _descriptor = _wopen(toPath(path).c_str(), O_RDONLY | O_BINARY);
  if (_descriptor < 0) fail("Cannot open", path, errno);
  struct _stat64 status {};
  if (_fstat64(_descriptor, &status) != 0) {
    int error = errno;
    _close(_descriptor);
    fail("Cannot read", path, error);
  }
  if ((status.st_mode & S_IFMT) != S_IFREG) {
    _close(_descriptor);
    throw std::runtime_error(path + " is not a regular file");
  }
}

ReadHandle::~ReadHandle() { _close(_descriptor); }

std::size_t ReadHandle::read(char* buffer, std::size_t size) {
  int n = _read(_descriptor, buffer, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
  if (n < 0) fail("Cannot read", _path, errno);
  return static_cast<std::size_t>(n);
}

#else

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
    if (errno != EINTR) fail("Cannot read", _path, errno);
  }
}

#endif

}  // namespace

bool FileSystem::exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(toPath(path), ec);
}

bool FileSystem::isDirectory(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(toPath(path), ec);
}

std::string FileSystem::readFile(const std::string& path, std::size_t maxBytes) {
  ReadHandle file(path);
  std::string content;
  char buffer[65536];
  while (content.size() < maxBytes) {
    std::size_t n = file.read(buffer, std::min(sizeof buffer, maxBytes - content.size()));
    if (n == 0) break;
    content.append(buffer, n);
  }
  return content;
}

void FileSystem::writeFile(const std::string& path, std::string_view bytes) {
  AtomicFile file(path);
  file.write(bytes);
  file.commit();
}

void FileSystem::makeDirectories(const std::string& path) {
  const fs::path directory = toPath(path);
  std::error_code ec;
  fs::create_directories(directory, ec);
  if (!ec || fs::is_directory(directory)) return;
  // A file where a folder should be says so; the system's own word for it is "File exists".
  for (fs::path part = directory; !part.empty(); part = part.parent_path()) {
    std::error_code ignored;
    const fs::file_status status = fs::status(part, ignored);
    if (fs::exists(status)) {
      if (fs::is_directory(status)) break;
      if (part == directory) throw std::runtime_error(path + " is not a folder");
      throw std::runtime_error("Cannot create the folder " + path + ": " + fromPath(part) + " is not a folder");
    }
    if (part == part.parent_path()) break;
  }
  throw std::runtime_error("Cannot create the folder " + path + ": " + ec.message());
}

std::string FileSystem::linkTarget(const std::string& path) {
  // As many links as the system follows itself before it gives up on a loop.
  constexpr int kMaxLinks = 40;
  fs::path at = toPath(path);
  for (int i = 0; i < kMaxLinks; ++i) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(at, ec))) break;
    fs::path target = fs::read_symlink(at, ec);
    if (ec) break;
    at = target.is_absolute() ? target : at.parent_path() / target;
  }
  return fromPath(at.lexically_normal());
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

AtomicFile::AtomicFile(std::string path) : _path(FileSystem::linkTarget(path)) {
  static std::atomic<unsigned> counter{0};
  _temporaryPath = _path + std::string(kTemporaryMark) + std::to_string(processId()) + "-" + std::to_string(++counter);
  _file = std::fopen(_temporaryPath.c_str(), "wb");
  if (!_file) fail("Cannot create", _temporaryPath, errno);
}

void AtomicFile::removeStale(const std::string& path) {
  const fs::path target = toPath(FileSystem::linkTarget(path));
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
