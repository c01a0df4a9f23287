/*
 * Wraps file access for UTF-8 paths and replaces files by way of a temporary. AtomicFile writes
 * beside the target, and a commit flushes that file to disk before moving it over the target,
 * whose content stays untouched until then. Links are resolved first, so the file behind a link is
 * replaced and the link stays. A temporary that was not committed is discarded, and removeStale
 * clears those left by processes that have ended.
 */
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

#include "hostkit/system/Files.h"

namespace fs = std::filesystem;

namespace hostkit::system {

namespace {

// A path built from plain char text is read in the system's narrow encoding, on Windows a code
// page; char8_t text is taken as UTF-8 everywhere.
fs::path toPath(const std::string& path) { return fs::path(std::u8string(path.begin(), path.end())); }

std::string fromPath(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

[[noreturn]] void fail(const std::string& what, const std::string& path, int error) {
  throw std::runtime_error(what + " " + path + ": " + std::strerror(error));
}

std::FILE* handle(void* file) { return static_cast<std::FILE*>(file); }

}  // namespace

bool FileSystem::exists(const std::string& path) {
  // With an error code given, a lookup that fails answers false instead of throwing.
  std::error_code ec;
  return fs::exists(toPath(path), ec);
}

bool FileSystem::isDirectory(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(toPath(path), ec);
}

FileSystem::Renamed FileSystem::rename(const std::string& from, const std::string& to) {
  const std::error_code ec = files::replace(from, to);
  if (!ec) return Renamed::Done;
  return files::notFound(ec) ? Renamed::NotThere : Renamed::Failed;
}

std::string FileSystem::readFile(const std::string& path, std::size_t maxBytes) {
  files::ReadHandle file(path);
  std::string content;
  char buffer[65536];
  while (content.size() < maxBytes) {
    // Asks for no more than is left: with maxBytes 100000, a full first read of 65536 leaves 34464
    // for the next.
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
  // An error does not matter if the folder is there all the same, for instance because another
  // process has just made it.
  if (!ec || fs::is_directory(directory)) return;
  // A file where a folder should be says so; the system's own word for it is "File exists".
  for (fs::path part = directory; !part.empty(); part = part.parent_path()) {
    std::error_code ignored;
    const fs::file_status status = fs::status(part, ignored);
    // The nearest part that exists decides: for "a/b/c" where "a/b" is a file, the walk passes
    // "a/b/c" and the message names "a/b".
    if (fs::exists(status)) {
      if (fs::is_directory(status)) break;
      if (part == directory) throw std::runtime_error(path + " is not a folder");
      throw std::runtime_error("Cannot create the folder " + path + ": " + fromPath(part) + " is not a folder");
    }
    // A root is its own parent, so the walk would never end without this.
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
    // symlink_status looks at the link itself. A path with nothing there is no link either, so a
    // file yet to be made keeps its own path.
    if (!fs::is_symlink(fs::symlink_status(at, ec))) break;
    fs::path target = fs::read_symlink(at, ec);
    if (ec) break;
    // A relative target counts from the link's folder: "/a/b" pointing to "../c" gives "/a/../c",
    // normalised below to "/c".
    at = target.is_absolute() ? target : at.parent_path() / target;
  }
  return fromPath(at.lexically_normal());
}

namespace {

constexpr std::string_view kTemporaryMark = ".tmp";

// Whether the process that named a temporary file "<file>.tmp<pid>-<n>" may
// still be writing it.
bool writerMayRun(std::string_view suffix) {
  int pid = 0;
  auto [end, ec] = std::from_chars(suffix.data(), suffix.data() + suffix.size(), pid);
  // Only digits followed by a dash name a writer: "812-3" gives process 812, while "812" or "x"
  // counts as possibly in use and is left alone.
  if (ec != std::errc() || end == suffix.data() || end == suffix.data() + suffix.size() || *end != '-') return true;
  if (pid == files::processId()) return true;
  return files::processMayRun(pid);
}

}  // namespace

AtomicFile::AtomicFile(std::string path) : _path(FileSystem::linkTarget(path)) {
  static std::atomic<unsigned> counter{0};
  // In the target's own folder, because a rename cannot cross file systems. The process id keeps
  // programs apart and the counter keeps writers within one apart, as in "a.txt.tmp812-1" and
  // "a.txt.tmp812-2".
  _temporaryPath =
      _path + std::string(kTemporaryMark) + std::to_string(files::processId()) + "-" + std::to_string(++counter);
  _file = files::open(_temporaryPath, "wb");
  if (!_file) fail("Cannot create", _temporaryPath, errno);
}

void AtomicFile::removeStale(const std::string& path) {
  const fs::path target = toPath(FileSystem::linkTarget(path));
  const std::string prefix = fromPath(target.filename()) + std::string(kTemporaryMark);
  std::error_code ec;
  fs::path directory = target.parent_path();
  // A bare file name has an empty parent path, which cannot be opened as a folder.
  if (directory.empty()) directory = ".";
  for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = fromPath(it->path().filename());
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
  files::remove(_temporaryPath);
}

void AtomicFile::write(std::string_view bytes) {
  if (!_file) throw std::logic_error("AtomicFile already committed");
  if (std::fwrite(bytes.data(), 1, bytes.size(), handle(_file)) != bytes.size()) {
    // Saved first, since the calls in discard may change errno.
    int error = errno;
    discard();
    fail("Cannot write", _temporaryPath, error);
  }
}

void AtomicFile::commit() { commitIf(nullptr); }

bool AtomicFile::commitIf(const std::function<bool()>& stillReplace) {
  if (!_file) throw std::logic_error("AtomicFile already committed");
  std::FILE* file = handle(_file);
  int error = 0;
  // The bytes go from the stream's buffer to the system and then to disk before the rename, so
  // that a crash does not leave the target's name on incomplete content. The first error is kept,
  // and the stream is closed either way.
  if (std::fflush(file) != 0) error = errno;
  if (!error) error = files::flushToDisk(file);
  if (std::fclose(file) != 0 && !error) error = errno;
  // The stream is gone even when fclose fails; clearing the pointer keeps discard from closing it
  // again and makes a later write or commit throw.
  _file = nullptr;
  if (error) {
    discard();
    fail("Cannot write", _temporaryPath, error);
  }
  // Asked only once the new content is on disk, right before the replacement, so little can change
  // after the answer.
  if (stillReplace && !stillReplace()) {
    discard();
    return false;
  }
  const std::error_code ec = files::replace(_temporaryPath, _path);
  if (ec) {
    discard();
    throw std::runtime_error("Cannot replace " + _path + ": " + ec.message());
  }
  _committed = true;
  return true;
}

}  // namespace hostkit::system
