#pragma once
// Closes the fatal-error box of the program under test as a player would, and counts the boxes.
// Tests run without a display on Linux (SDL's offscreen driver), so no box shows there; under
// Wine the windows are Wine's, on an X server, and the box shows until it is closed.
#if defined(_WIN32)
// Without the macros that would take names of the code under test (min, max, ERROR).
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef NOGDI
#define NOGDI
#endif
#include <windows.h>

#include <atomic>
#include <string_view>
#include <thread>
#endif

namespace test_support {

#if defined(_WIN32)
// While it lives, closes every visible window of this process captioned "Error".
class BoxCloser {
 public:
  BoxCloser() : _thread([this] { run(); }) {}
  ~BoxCloser() {
    _stop = true;
    _thread.join();
  }
  BoxCloser(const BoxCloser&) = delete;
  BoxCloser& operator=(const BoxCloser&) = delete;
  int closed() const { return _closed; }

 private:
  static BOOL CALLBACK closeIfBox(HWND window, LPARAM self) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t title[16] = {};
    if (process != GetCurrentProcessId() || !IsWindowVisible(window) || GetWindowTextW(window, title, 16) == 0 ||
        std::wstring_view(title) != L"Error")
      return TRUE;
    PostMessageW(window, WM_COMMAND, IDOK, 0);
    ++reinterpret_cast<BoxCloser*>(self)->_closed;
    Sleep(50);  // the box goes before it is looked for again
    return TRUE;
  }
  void run() {
    while (!_stop) {
      EnumWindows(closeIfBox, reinterpret_cast<LPARAM>(this));
      Sleep(20);
    }
  }
  std::atomic<bool> _stop{false};
  std::atomic<int> _closed{0};
  std::thread _thread;
};
#else
class BoxCloser {
 public:
  BoxCloser() {}
  int closed() const { return 0; }
};
#endif

}  // namespace test_support
