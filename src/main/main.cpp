// Program entry.
#include <string>
#include <vector>

#include "hostkit/app/Application.h"
#include "hostkit/system/CommandLine.h"
#include "hostkit/system/FatalError.h"
#include "hostkit/system/Process.h"
#include "hostkit/system/StandardStreams.h"
#include "main/ApplicationMain.h"

// Asks drivers of machines with two graphics processors to run the program on the faster one.
extern "C" {
#if defined(_WIN32)
__declspec(dllexport) int NvOptimusEnablement = 1;
__declspec(dllexport) int AmdPowerXpressRequestHighPerformance = 1;
#else
// Drivers look these names up among the executable's exports, hence the C linkage. No code refers
// to them, so "used" keeps the compiler from dropping them.
__attribute__((visibility("default"), used)) int NvOptimusEnablement = 1;
__attribute__((visibility("default"), used)) int AmdPowerXpressRequestHighPerformance = 1;
#endif
}

int main(int argc, char** argv) {
  hostkit::system::guardStandardStreams();
  const std::vector<std::string> args = hostkit::system::commandLineArguments(argc, argv);
  const int code = hostkit::system::runGuarded([&] { return ApplicationMain::main(args); });
  // By now ApplicationMain::main() has run its shut-down, so the window and the application are
  // released before the platform layer ends.
  hostkit::app::Application::endPlatform();
  return hostkit::system::process::finish(code);
}
