#pragma once
// Process-wide services: the clock, the command line, the per-user storage directory and the
// processor cores the process may run on.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "hostkit/app/WindowAttributes.h"

namespace hostkit::system {

class System {
 public:
  // Milliseconds since the program started.
  static std::int32_t getTimer();
  // The same clock in fractions of a millisecond, for frame pacing.
  static double getTimerPrecise();

  // What the command line did to the window attributes.
  struct Arguments {
    // A line for each window option ignored, or taken as false (a flag neither true nor false),
    // naming the argument and why.
    std::vector<std::string> warnings;
    // The window options that set their attribute, by the name after "--window-".
    std::set<std::string> given;
  };

  // Applies the command-line arguments (without the program name) to window attributes:
  // "key=value" arguments are read (a value wrapped in single or double quotes loses them);
  // "--window-<name>=<value>" sets a window or render-context attribute, any other key goes
  // into `parameters` unless it is already there. A flag is true exactly when its value is
  // "true": any other value switches it off and counts as given (one that is not "false" gets
  // a warning). Arguments without "=", or starting with "=", are ignored; so are unknown window
  // options and values that do not fit the option (a size that is not a positive integer, a
  // number that is not an integer): the attribute keeps the value it had, and the option does
  // not count as given.
  [[nodiscard]] static Arguments parseArguments(app::WindowAttributes& attributes,
                                                const std::vector<std::string>& args);

  // The per-user storage directory of an application (created when missing), ending with a
  // directory separator. Asked of the platform once per (company, file) and kept. A relative or
  // empty XDG_DATA_HOME is ignored, as if it were not set. Throws std::runtime_error when the
  // platform cannot give one.
  static std::string applicationStorageDirectory(const std::string& company, const std::string& file);

  // The processor cores the process may run on (its affinity where the platform tells it, or
  // else the machine's), less the main thread's one; at least 1.
  static std::size_t sparedCores();
};

}  // namespace hostkit::system
