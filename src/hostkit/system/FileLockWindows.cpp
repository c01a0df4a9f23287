/*
 * Supplies the system's part of FileLock with Win32 calls: open yields a file handle carried as an
 * integer, tryLock asks once for an exclusive lock on a single byte, and close gives up handle and
 * lock together. Failures come back as text made from the system's error code.
 */
#include <windows.h>

#include "hostkit/system/FileLock.h"
#include "hostkit/system/WideText.h"

namespace hostkit::system {

namespace {
std::string systemMessage(DWORD error) {
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the call stores the address of its own buffer here, hence
  // the cast below and the LocalFree.
  wchar_t* text = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = length > 0 ? narrow(std::wstring_view(text, length)) : "error " + std::to_string(error);
  if (text != nullptr) LocalFree(text);
  // System messages end in a full stop and a line break: "Access is denied.\r\n" becomes "Access
  // is denied", which fits inside a longer message.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
    message.pop_back();
  return message;
}
}  // namespace

std::intptr_t FileLock::open(const std::string& path, std::string& failure) {
  // Shared for everything: the lock, not the opening, keeps other holders out.
  HANDLE file = CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    failure = "Cannot open " + path + ": " + systemMessage(GetLastError());
    return kNoHandle;
  }
  // A name can also open a device or a pipe, which is turned away here.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    failure = path + " is not a regular file";
    return kNoHandle;
  }
  return reinterpret_cast<std::intptr_t>(file);
}

FileLock::State FileLock::tryLock(std::intptr_t handle, std::string& failure) {
  OVERLAPPED at{};  // the first byte, which need not exist
  if (LockFileEx(reinterpret_cast<HANDLE>(handle), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
    return State::Held;
  const DWORD error = GetLastError();
  // Busy keeps the caller polling; any other error ends its wait at once.
  if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return State::Busy;
  failure = "Cannot lock: " + systemMessage(error);
  return State::Failed;
}

void FileLock::close(std::intptr_t handle) { CloseHandle(reinterpret_cast<HANDLE>(handle)); }

}  // namespace hostkit::system
