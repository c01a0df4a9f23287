/*
 * Stores each coordinate through the base class first and then calls the matching callback, so a
 * callback reads the new value from the point it is given.
 */
#include "gx/math/GxCallbackPoint.h"

#include <utility>

namespace gx::math {

GxCallbackPoint::GxCallbackPoint(Callback setXCallback, Callback setYCallback, Callback setXYCallback)
    : GxPoint(0, 0),
      _setXCallback(std::move(setXCallback)),
      _setYCallback(std::move(setYCallback)),
      _setXYCallback(std::move(setXYCallback)) {
  if (_setXCallback) {
    if (!_setYCallback) _setYCallback = _setXCallback;
    if (!_setXYCallback) _setXYCallback = _setXCallback;
  }
}

GxPoint* GxCallbackPoint::set(double x, double y) {
  // The base method goes through the overridden setters, so the X and Y callbacks run before the
  // XY one; during the X callback y is still old.
  GxPoint::set(x, y);
  if (_setXYCallback) _setXYCallback(this);
  return this;
}

void GxCallbackPoint::destroy() {
  GxPoint::destroy();
  _setXCallback = nullptr;
  _setYCallback = nullptr;
  _setXYCallback = nullptr;
}

double GxCallbackPoint::set_x(double value) {
  GxPoint::set_x(value);
  if (_setXCallback) _setXCallback(this);
  return value;
}

double GxCallbackPoint::set_y(double value) {
  GxPoint::set_y(value);
  if (_setYCallback) _setYCallback(this);
  return value;
}

}  // namespace gx::math
