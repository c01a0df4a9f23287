#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <string>
#include <string_view>
#include <vector>

#include "hostkit/app/Platform.h"
#include "hostkit/system/FatalError.h"

// In a build with AddressSanitizer, the sanitizer follows the thread-local blocks of libraries
// loaded at run time (the GL driver's) to scan them at the leak check; it guesses a block's bounds
// from a header this C library no longer writes, so a block that happens to start 16 bytes into a
// page gets bogus bounds and the leak check at exit crashes on them ("Tracer caught signal 11").
// Whether one does depends on the heap's layout, so a test program may crash on one machine every
// time and never on another. The libraries loaded at start (ours, the C++ library, SDL) keep their
// thread-local data in the static block, which the check scans anyway; the driver's own leaks are
// suppressed. The environment's ASAN_OPTIONS still come after this.
#if defined(__SANITIZE_ADDRESS__)
#define KESTRUNE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTRUNE_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef KESTRUNE_ADDRESS_SANITIZER
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}
#endif

namespace hostkit::app::platform {

namespace {
extern "C" int onLostDisplay(void*) { system::endForLostDisplay("The connection to the display was lost"); }
}  // namespace

void prepareSdl() {}

// Xlib's own handler of a lost display connection calls exit() from inside the event loop:
// destructors then run against the dead connection and wait in it for ever. Ours takes the
// fatal-error path and ends the process without running anything more. Xlib is the one SDL
// loaded; the handler is process-wide, so it covers the connections of SDL and of OpenGL alike.
void watchForLostDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::string_view(driver) != "x11") return;
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  using IoErrorHandler = int (*)(void*);
  using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
  if (auto set = reinterpret_cast<SetIoErrorHandler>(dlsym(xlib, "XSetIOErrorHandler"))) set(onLostDisplay);
  dlclose(xlib);  // stays loaded: SDL holds it open
}

void keepLoadedLibraries() {
  std::vector<std::string> loaded;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* names) {
        if (info->dlpi_name != nullptr && *info->dlpi_name != '\0')
          static_cast<std::vector<std::string>*>(names)->emplace_back(info->dlpi_name);
        return 0;
      },
      &loaded);
  for (const std::string& name : loaded) dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace hostkit::app::platform
