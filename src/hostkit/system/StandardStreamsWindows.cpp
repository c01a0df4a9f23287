// Windows: kestrune.exe is a GUI program, so Windows gives it no console, and a standard stream
// that was not redirected goes nowhere. Started from a Command Prompt, the program attaches to the
// prompt's console and writes there what it writes to standard output and error; a stream
// redirected to a file or a pipe (`kestrune.exe 2> log.txt`) or to a device (`2> nul`) keeps
// going where it was sent. Started from Explorer there is no console to attach to, and nothing
// changes.
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "hostkit/system/StandardStreams.h"

namespace hostkit::system {

namespace {

// Whether the stream was sent somewhere other than a console when the program was started: to a
// file or a pipe, or (`devices`) to a character device that is no console, such as the null
// device. A console's handle is known by its mode (Wine calls it a pipe); before the program is
// attached, a console handle handed down from the prompt may not answer as one, so it is only
// asked about files and pipes then.
bool redirected(DWORD stream, bool devices) {
  HANDLE handle = GetStdHandle(stream);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode) != 0) return false;
  const DWORD type = GetFileType(handle);
  return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE || (devices && type == FILE_TYPE_CHAR);
}

// Points the stream, whose descriptor is `fd`, at the console. A C runtime that refuses to reopen a
// stream it gave no descriptor at start (Wine's msvcrt) gets the console's descriptor put in the
// stream's place instead.
void toConsole(FILE* stream, int fd) {
  if (std::freopen("CONOUT$", "w", stream) != nullptr) return;
#if !defined(_UCRT)
  FILE* console = std::fopen("CONOUT$", "w");
  if (console == nullptr) return;
  if (_dup2(_fileno(console), fd) == 0) stream->_file = fd;
  std::fclose(console);
#endif
}

}  // namespace

void guardStandardStreams() {
  if (redirected(STD_OUTPUT_HANDLE, false) && redirected(STD_ERROR_HANDLE, false)) return;
  if (AttachConsole(ATTACH_PARENT_PROCESS) == 0) return;
  if (!redirected(STD_OUTPUT_HANDLE, true)) toConsole(stdout, 1);
  if (!redirected(STD_ERROR_HANDLE, true)) toConsole(stderr, 2);
}

}  // namespace hostkit::system
