// The message box on Windows: USER32's own, captioned "Error", owned by the game's window while
// there is one. It shows in the program's process; closing it, or ending the program, ends it.
#include <SDL.h>
#include <SDL_syswm.h>
#include <windows.h>

#include "hostkit/system/ErrorBox.h"
#include "hostkit/system/WideText.h"

namespace hostkit::system::errorbox {

bool displayConfigured() { return true; }

void show(const std::string& message, SDL_Window* parent) {
  HWND owner = nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (parent != nullptr && SDL_GetWindowWMInfo(parent, &info) && info.subsystem == SDL_SYSWM_WINDOWS)
    owner = info.info.win.window;
  MessageBoxW(owner, widen(message).c_str(), L"Error", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace hostkit::system::errorbox
