#pragma once

#include "gx/animation/GxBaseAnimation.h"

namespace gx::animation {

// Picks one of the sprite's baked rotation frames from its angle.
class GxPrerotatedAnimation : public GxBaseAnimation {
 public:
  static inline const char* const NAME = "prerotated_animation";

  // baked: degrees between two baked frames.
  GxPrerotatedAnimation(GxAnimationController* parent, double baked);

  int rotations = 1;
  double baked = 0;

  double get_angle() const { return _angle; }
  // Selects the rotation frame of the angle. Throws on NaN.
  double set_angle(double value);
  // Always shows the index on the sprite.
  int set_curIndex(int value) override;

 private:
  double _angle = 0;
};

}  // namespace gx::animation
