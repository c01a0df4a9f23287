/*
 * Does the file and process calls on Windows, widening each UTF-8 path just before the system sees
 * it. Reading goes through a C runtime descriptor, which the constructor keeps only for a regular
 * file. Errors come in two kinds, errno values from the runtime and Win32 codes from the system,
 * and notFound understands both.
 */
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "hostkit/system/Files.h"
#include "hostkit/system/WideText.h"

namespace hostkit::system::files {

namespace {
[[noreturn]] void fail(const std::string& what, const std::string& path, int error) {
  throw std::runtime_error(what + " " + path + ": " + std::strerror(error));
}
}  // namespace

ReadHandle::ReadHandle(const std::string& path) : _path(path) {
  const std::wstring wide = widen(path);
  // O_BINARY keeps the stored bytes: text mode would turn CR LF into LF and take Ctrl-Z as the
  // end.
  _descriptor = _wopen(wide.c_str(), O_RDONLY | O_BINARY);
  if (_descriptor < 0) {
    // Saved first, because the attribute query below may change errno before the message is built.
    const int error = errno;
    // Windows opens no folder as a file: it refuses with "Permission denied".
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
      throw std::runtime_error(path + " is not a regular file");
    fail("Cannot open", path, error);
  }
  struct _stat64 status {};
  if (_fstat64(_descriptor, &status) != 0) {
    int error = errno;
    // The destructor does not run when the constructor throws, so each failure past the open
    // closes the descriptor itself.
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
  // _read takes an unsigned count but returns an int, so one call asks for at most 1 GiB (1u <<
  // 30). A request for 3 GiB therefore gets at most 1 GiB, and the caller reads on until 0.
  int n = _read(_descriptor, buffer, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
  if (n < 0) fail("Cannot read", _path, errno);
  return static_cast<std::size_t>(n);
}

std::FILE* open(const std::string& path, const char* mode) { return _wfopen(widen(path).c_str(), widen(mode).c_str()); }

int remove(const std::string& path) { return _wremove(widen(path).c_str()); }

int flushToDisk(std::FILE* file) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  if (handle == INVALID_HANDLE_VALUE) return EBADF;
  return FlushFileBuffers(handle) ? 0 : EIO;
}

std::error_code replace(const std::string& from, const std::string& to) {
  if (!MoveFileExW(widen(from).c_str(), widen(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return std::error_code(int(GetLastError()), std::system_category());
  return {};
}

// A code from replace is in the system category and is compared as a Win32 number; one in another
// category is compared as a portable condition.
bool notFound(const std::error_code& error) {
  if (error.category() != std::system_category()) return error == std::errc::no_such_file_or_directory;
  return error.value() == ERROR_FILE_NOT_FOUND || error.value() == ERROR_PATH_NOT_FOUND;
}

int processId() { return _getpid(); }

bool processMayRun(int pid) {
  if (pid <= 0) return true;
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
  if (process == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;  // no process of that id
  // A process handle becomes signalled when its process ends, so a wait of 0 ms that times out
  // means it still runs.
  const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}

}  // namespace hostkit::system::files
