#pragma once
// The platform's half of the fatal-error report: the message box and whether a display is there.
#include <string>

struct SDL_Window;

namespace hostkit::system::errorbox {

// Whether the platform has a display to show a box on, asked of the system (not of the video
// driver SDL runs).
bool displayConfigured();

// Shows the message in a box captioned "Error" above `parent` (null: none) until it is closed, or
// until the program is asked to end.
void show(const std::string& message, SDL_Window* parent);

}  // namespace hostkit::system::errorbox
