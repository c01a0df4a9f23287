#pragma once
// Files on disk: existence, whole-file reads, atomic replacement and directory creation.
// Paths are UTF-8. Safe from any thread (each call works on its own handles).
#include <string>
#include <string_view>

namespace hostkit::system {

class FileSystem {
 public:
  static bool exists(const std::string& path);
  static bool isDirectory(const std::string& path);
  // The file's bytes as they are stored; throws std::runtime_error when it cannot be read.
  static std::string readFile(const std::string& path);
  // Replaces the file's content atomically (see AtomicFile); throws std::runtime_error on failure,
  // leaving the old file as it was.
  static void writeFile(const std::string& path, std::string_view bytes);
  // Creates every missing directory of the path; throws std::runtime_error on failure.
  static void makeDirectories(const std::string& path);
};

// Writes a new version of a file next to it and puts it in place only on `commit`: the bytes go
// to a temporary file in the same directory, which is flushed to disk and then renamed over the
// target. Until the rename the old file stays untouched; a writer destroyed without a commit (an
// error, an exception) removes its temporary file.
class AtomicFile {
 public:
  // Opens the temporary file; throws std::runtime_error when it cannot be created.
  explicit AtomicFile(std::string path);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  void write(std::string_view bytes);
  // Flushes the temporary file to disk and renames it over the target.
  void commit();

  const std::string& temporaryPath() const { return _temporaryPath; }

  // Removes the temporary files of `path` left behind by writers whose
  // process has ended without committing or discarding (killed, crashed).
  static void removeStale(const std::string& path);

 private:
  void discard();
  std::string _path;
  std::string _temporaryPath;
  void* _file = nullptr;  // FILE*
  bool _committed = false;
};

}  // namespace hostkit::system
