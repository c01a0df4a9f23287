// Shared entry of every test program: headless video and silent sound unless
// the caller chose otherwise.
#include <gtest/gtest.h>

#include <cstdlib>

#if defined(_WIN32)
#include <SDL.h>
#endif

namespace {

void setDefault(const char* name, const char* value) {
#if defined(_WIN32)
  if (std::getenv(name) == nullptr) _putenv_s(name, value);
#else
  setenv(name, value, 0);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  setDefault("SDL_VIDEODRIVER", "offscreen");
  setDefault("ALSOFT_DRIVERS", "null");
#if defined(_WIN32)
  SDL_SetMainReady();
#endif
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
