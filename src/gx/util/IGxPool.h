#pragma once

namespace gx::util {

// Marker implemented by every pool.
class IGxPool {
 public:
  virtual ~IGxPool() = default;
};

}  // namespace gx::util
