#pragma once
// What the application does differently on each system.

namespace hostkit::app::platform {

// Before SDL starts: lets SDL run under the program's own entry function.
void prepareSdl();

// Once the video system runs: a lost connection to the display ends the program through the
// fatal-error path instead of the display library's own handler.
void watchForLostDisplay();

// Every library loaded now stays in memory until the process ends.
void keepLoadedLibraries();

}  // namespace hostkit::app::platform
