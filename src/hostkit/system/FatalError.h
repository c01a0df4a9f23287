#pragma once
// The program's last line of defence: an error that nothing handled ends the program with a
// message box captioned "Error" showing the message (on stderr as well), exit code -1.
#include <functional>
#include <string>

namespace hostkit::system {

// Writes the message to stderr and, when there is a display, shows it in a message box
// captioned "Error". Without a display (SDL_VIDEODRIVER "offscreen" or "dummy", or no display
// server) only stderr gets it.
void reportFatalError(const std::string& message);

// Runs `body` and returns its result; an exception that leaves it is reported with
// reportFatalError (the message of a std::exception, else "Unknown error") and gives -1.
int runGuarded(const std::function<int()>& body);

// Whether a message box could be shown.
bool hasDisplay();

}  // namespace hostkit::system
