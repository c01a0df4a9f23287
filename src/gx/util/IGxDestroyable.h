#pragma once

namespace gx::util {

// Something that can release what it holds. `destroy` leaves the object allocated
// and inert; whoever owns the memory frees it later at a safe point.
class IGxDestroyable {
 public:
  virtual ~IGxDestroyable() = default;
  virtual void destroy() = 0;
};

}  // namespace gx::util
