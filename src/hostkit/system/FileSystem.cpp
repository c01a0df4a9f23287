#include "hostkit/system/FileSystem.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#if defined(_WIN32)
#include <io.h>
#include <process.h>
#else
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

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {
  static std::atomic<unsigned> counter{0};
#if defined(_WIN32)
  const int pid = _getpid();
#else
  const int pid = getpid();
#endif
  temporaryPath_ = path_ + ".tmp" + std::to_string(pid) + "-" + std::to_string(++counter);
  file_ = std::fopen(temporaryPath_.c_str(), "wb");
  if (!file_) fail("Cannot create", temporaryPath_, errno);
}

AtomicFile::~AtomicFile() {
  if (!committed_) discard();
}

void AtomicFile::discard() {
  if (file_) {
    std::fclose(handle(file_));
    file_ = nullptr;
  }
  std::remove(temporaryPath_.c_str());
}

void AtomicFile::write(std::string_view bytes) {
  if (!file_) throw std::logic_error("AtomicFile already committed");
  if (std::fwrite(bytes.data(), 1, bytes.size(), handle(file_)) != bytes.size()) {
    int error = errno;
    discard();
    fail("Cannot write", temporaryPath_, error);
  }
}

void AtomicFile::commit() {
  if (!file_) throw std::logic_error("AtomicFile already committed");
  std::FILE* file = handle(file_);
  int error = 0;
  if (std::fflush(file) != 0) error = errno;
#if defined(_WIN32)
  if (!error && _commit(_fileno(file)) != 0) error = errno;
#else
  if (!error && fsync(fileno(file)) != 0) error = errno;
#endif
  if (std::fclose(file) != 0 && !error) error = errno;
  file_ = nullptr;
  if (error) {
    discard();
    fail("Cannot write", temporaryPath_, error);
  }
  std::error_code ec;
  fs::rename(toPath(temporaryPath_), toPath(path_), ec);
  if (ec) {
    discard();
    throw std::runtime_error("Cannot replace " + path_ + ": " + ec.message());
  }
  committed_ = true;
}

}  // namespace hostkit::system
