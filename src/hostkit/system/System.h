#pragma once
// Process-wide services: the clock, the per-user storage directory and the processor cores the
// process may run on.
#include <cstddef>
#include <cstdint>
#include <string>

namespace hostkit::system {

class System {
 public:
  // Milliseconds since the program started.
  static std::int32_t getTimer();
  // The same clock in fractions of a millisecond, for frame pacing.
  static double getTimerPrecise();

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
