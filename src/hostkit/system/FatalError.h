#pragma once
// The program's last line of defence: an error that nothing handled ends the program with a
// message box captioned "Error" showing the message (on stderr as well), exit code -1 (255).
//
// On Linux the box is a process of its own (the platform's message box forks). It ends with the
// program: when the program is killed the box goes with it, and SIGTERM or SIGINT sent to either
// closes the box and lets the program end. On Windows it is USER32's message box, in the
// program's own process. A lost display connection takes the same path without a box and without
// running anything more: see endForLostDisplay.
#include <functional>
#include <string>

struct SDL_Window;

namespace hostkit::system {

// Writes the message to stderr and, when there is a display, shows it in a message box
// captioned "Error" until it is closed, or until the program is asked to end (SIGTERM, SIGINT).
// Without a display (SDL_VIDEODRIVER "offscreen" or "dummy", no display server, or a display
// whose connection was lost) only stderr gets it.
void reportFatalError(const std::string& message);

// The window a message box of reportFatalError belongs to, asked when a box shows; without an
// owner, or when it gives no window, the box stands alone. The application hands it when it
// starts.
using ErrorBoxOwner = SDL_Window* (*)();
void setErrorBoxOwner(ErrorBoxOwner owner);

// The program's exit code after an error that nothing handled: -1, which the system reports as
// 255; on Windows 255 itself, where -1 would read as 4294967295.
#if defined(_WIN32)
inline constexpr int kFatalExitCode = 255;
#else
inline constexpr int kFatalExitCode = -1;
#endif

// Runs `body` and returns its result; an exception that leaves it is reported with
// reportFatalError (the message of a std::exception, else "Unknown error") and gives
// kFatalExitCode.
int runGuarded(const std::function<int()>& body);

// Whether a message box could be shown.
bool hasDisplay();

// The display's connection is gone: reports the message as reportFatalError does (stderr only)
// and ends the process at once with code 255. Nothing else runs on the way out, so nothing
// waits on the dead connection: no destructor, no exit handler. Safe on any thread.
[[noreturn]] void endForLostDisplay(const std::string& message);

}  // namespace hostkit::system
