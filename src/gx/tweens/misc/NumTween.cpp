/*
 * Turns the progress `scale` kept by the base tween into a number: 10 to 30 at scale 0.25 gives
 * 15.
 */
#include "gx/tweens/misc/NumTween.h"

namespace gx::tweens::misc {

NumTween* NumTween::tween(double from, double to, double duration, util::GxListener<double> tweenFunction) {
  value = _start = from;
  _tweenFunction = std::move(tweenFunction);
  _range = to - from;
  this->duration = duration;
  start();
  return this;
}

void NumTween::update(double elapsed) {
  if (_destroyed) return;
  GxTween::update(elapsed);
  // The base update can leave this tween destroyed, in which case no value may be reported any
  // more.
  if (_destroyed) return;
  value = _range * scale + _start;
  if (_tweenFunction) {
    util::GxListener<double> f = _tweenFunction;  // the function may destroy this tween
    f(value);
  }
}

void NumTween::destroy() {
  GxTween::destroy();
  _tweenFunction = nullptr;
}

}  // namespace gx::tweens::misc
