#pragma once

#include "gx/util/IGxDestroyable.h"

namespace gx::util {

// A destroyable object that knows its own pool: `put` sends it back there.
class IGxPooled : public IGxDestroyable {
 public:
  virtual void put() = 0;
};

}  // namespace gx::util
