#pragma once

#include "gx/tweens/GxTween.h"

namespace gx::tweens::misc {

// Moves one number from a start to an end value and hands it to a callback at
// every update (also while the tween waits for its delay).
class NumTween : public GxTween {
 public:
  explicit NumTween(const GxTweenOptions& options = {}, GxTweenManager* manager = nullptr)
      : GxTween(options, manager) {}

  NumTween* tween(double from, double to, double duration, util::GxListener<double> tweenFunction = nullptr);
  void update(double elapsed) override;
  void destroy() override;

  double value = 0;

 private:
  util::GxListener<double> _tweenFunction;
  double _start = 0;
  double _range = 0;
};

}  // namespace gx::tweens::misc
