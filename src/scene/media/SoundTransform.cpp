/*
 * Works out each side's gain from volume and pan: pan -0.25 leaves the left at full volume and the
 * right at 0.75 of it.
 */
#include "scene/media/SoundTransform.h"

#include <algorithm>

namespace scene::media {

double SoundTransform::leftGain() const {
  const double p = std::clamp(pan, -1.0, 1.0);
  return std::max(0.0, volume) * (p > 0 ? 1.0 - p : 1.0);
}

double SoundTransform::rightGain() const {
  const double p = std::clamp(pan, -1.0, 1.0);
  return std::max(0.0, volume) * (p < 0 ? 1.0 + p : 1.0);
}

}  // namespace scene::media
