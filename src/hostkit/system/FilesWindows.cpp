#include <io.h>
#include <process.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>

#include "hostkit/system/Files.h"
#include "hostkit/system/WideText.h"

namespace hostkit::system::files {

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

int processId() { return _getpid(); }

bool processMayRun(int pid) {
  if (pid <= 0) return true;
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
  if (process == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;  // no process of that id
  const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}

}  // namespace hostkit::system::files
