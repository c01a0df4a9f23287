#pragma once

namespace hostkit::memory {

// Marker implemented by every pool.
class IGxPool {
 public:
  virtual ~IGxPool() = default;
};

}  // namespace hostkit::memory
