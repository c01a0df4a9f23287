#pragma once
// Files on disk: existence, whole-file reads, atomic replacement and directory creation.
// Paths are UTF-8. Safe from any thread (each call works on its own handles).
#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

namespace hostkit::system {

class FileSystem {
 public:
  static bool exists(const std::string& path);
  static bool isDirectory(const std::string& path);
  // The file's bytes as they are stored, at most `maxBytes` of them (a longer file gives its first
  // `maxBytes`). Only a regular file is read, through symbolic links: a folder, a pipe or a device
  // is refused ("<path> is not a regular file"), and opening never waits for a pipe's writer.
  // Throws std::runtime_error when the file cannot be read.
  static std::string readFile(const std::string& path, std::size_t maxBytes = std::numeric_limits<std::size_t>::max());
  // Replaces the file's content atomically (see AtomicFile); throws std::runtime_error on failure,
  // leaving the old file as it was.
  static void writeFile(const std::string& path, std::string_view bytes);
  // Creates every missing directory of the path; throws std::runtime_error on failure, naming
  // the part of the path that is a file where a folder should be ("<part> is not a folder").
  static void makeDirectories(const std::string& path);
  // The file a path ends at once every symbolic link of its last part is followed (a link to a
  // link too); the path itself when it is no link. A link whose target is missing still gives
  // that target.
  static std::string linkTarget(const std::string& path);
  // What a rename came to: done, refused because `from` is no longer there (another program moved
  // or removed it), or failed for another reason (the folder cannot be written, ...).
  enum class Renamed { Done, NotThere, Failed };
  // Renames a file, replacing `to`, in one step that is on the disk when it returns.
  static Renamed rename(const std::string& from, const std::string& to);
};

// Writes a new version of a file next to it and puts it in place only on `commit`: the bytes go
// to a temporary file in the same directory, which is flushed to disk and then renamed over the
// target. Until the rename the old file stays untouched; a writer destroyed without a commit (an
// error, an exception) removes its temporary file. A path that is a symbolic link is written
// through it: the link's target is replaced, in the target's folder, and the link stays.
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
  // The same, asking `stillReplace` (when given) once the temporary file is on disk, just before
  // the rename: when it says no, the temporary file is removed, the target is kept as it is and
  // the result is false.
  bool commitIf(const std::function<bool()>& stillReplace);

  const std::string& temporaryPath() const { return _temporaryPath; }

  // Removes the temporary files of `path` (of its link target, when it is a link) left behind
  // by writers whose process has ended without committing or discarding (killed, crashed).
  static void removeStale(const std::string& path);

 private:
  void discard();
  std::string _path;
  std::string _temporaryPath;
  void* _file = nullptr;  // FILE*
  bool _committed = false;
};

}  // namespace hostkit::system
