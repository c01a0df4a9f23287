// Shared entry of every test program: headless video and silent sound unless
// the caller chose otherwise; the process ends as the program's does.
#include <gtest/gtest.h>

#include "hostkit/system/Process.h"

#if defined(_WIN32)
#include <SDL.h>
#endif

int main(int argc, char** argv) {
  hostkit::system::process::setVariableUnlessSet("SDL_VIDEODRIVER", "offscreen");
  hostkit::system::process::setVariableUnlessSet("ALSOFT_DRIVERS", "null");
#if defined(_WIN32)
  SDL_SetMainReady();
#endif
  ::testing::InitGoogleTest(&argc, argv);
  return hostkit::system::process::finish(RUN_ALL_TESTS());
}
