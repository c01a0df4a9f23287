// Windows: the program's own main() runs SDL (SDL2main is not linked), the window system's
// connection cannot be lost as an X server's can, and libraries stay loaded until the process
// ends unless they are freed, which the program never does.
#include <SDL.h>

#include "hostkit/app/Platform.h"

namespace hostkit::app::platform {

void prepareSdl() { SDL_SetMainReady(); }

void watchForLostDisplay() {}

void keepLoadedLibraries() {}

}  // namespace hostkit::app::platform
