#pragma once
// The file calls that differ between systems, under the file system's own operations. Paths are
// UTF-8; on Windows they go to the system's wide (UTF-16) calls, never through the ANSI code page.
#include <cstddef>
#include <cstdio>
#include <string>
#include <system_error>

namespace hostkit::system::files {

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

// std::fopen of a UTF-8 path.
std::FILE* open(const std::string& path, const char* mode);
// std::remove of a UTF-8 path; 0 on success.
int remove(const std::string& path);
// Writes the file's buffered bytes to the disk (fsync, FlushFileBuffers); 0 or the errno value.
int flushToDisk(std::FILE* file);
// Puts `from` in the place of `to`, replacing it, in one step that is on the disk when it returns
// (rename, MoveFileExW with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH).
std::error_code replace(const std::string& from, const std::string& to);
// Whether an error of these calls says the file (or a folder of its path) is not there: ENOENT,
// ERROR_FILE_NOT_FOUND and ERROR_PATH_NOT_FOUND.
bool notFound(const std::error_code& error);
// This process's id, and whether the process of an id may still run (an id that cannot be
// asked about counts as running).
int processId();
bool processMayRun(int pid);

}  // namespace hostkit::system::files
