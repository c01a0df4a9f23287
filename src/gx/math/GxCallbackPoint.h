#pragma once

#include <functional>

#include "gx/math/GxPoint.h"

namespace gx::math {

// A point that reports every change of its coordinates: the X callback after x
// is stored, the Y callback after y, and the XY callback after `set`. It never
// enters a pool.
class GxCallbackPoint : public GxPoint {
 public:
  using Callback = std::function<void(GxPoint*)>;

  // With an X callback, absent Y and XY callbacks take the X callback.
  explicit GxCallbackPoint(Callback setXCallback, Callback setYCallback = nullptr, Callback setXYCallback = nullptr);

  void put() override {}
  GxPoint* set(double x = 0, double y = 0) override;
  // Drops the three callbacks.
  void destroy() override;
  double set_x(double value) override;
  double set_y(double value) override;

 private:
  Callback _setXCallback;
  Callback _setYCallback;
  Callback _setXYCallback;
};

}  // namespace gx::math
