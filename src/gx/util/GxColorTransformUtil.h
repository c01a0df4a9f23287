#pragma once

#include "scene/geom/ColorTransform.h"

namespace gx::util {

// Tests and setters on colour transforms. A NaN field counts as different from 1
// and from 0.
class GxColorTransformUtil {
 public:
  static scene::geom::ColorTransform* setMultipliers(scene::geom::ColorTransform* transform, double red, double green,
                                                     double blue, double alpha) {
    transform->redMultiplier = red;
    transform->greenMultiplier = green;
    transform->blueMultiplier = blue;
    transform->alphaMultiplier = alpha;
    return transform;
  }

  // The alpha multiplier is not looked at.
  static bool hasRGBMultipliers(const scene::geom::ColorTransform* t) {
    return !(t->redMultiplier == 1) || !(t->greenMultiplier == 1) || !(t->blueMultiplier == 1);
  }
  static bool hasRGBOffsets(const scene::geom::ColorTransform* t) {
    return !(t->redOffset == 0) || !(t->greenOffset == 0) || !(t->blueOffset == 0);
  }
  static bool hasRGBAOffsets(const scene::geom::ColorTransform* t) {
    return hasRGBOffsets(t) || !(t->alphaOffset == 0);
  }
};

}  // namespace gx::util
