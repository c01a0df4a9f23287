#pragma once
// The play screen's camera: its shake starts at full strength and dies away
// with the square of the time left, on both axes, scaled by the camera's
// height. Its background is transparent, so the cameras below show through.

#include "gx/GxCamera.h"

namespace game {

class ExCamera : public gx::GxCamera {
 public:
  ExCamera(double x = 0, double y = 0, int width = 0, int height = 0);

  // Seconds: the whole length of the running shake.
  double currentShakeTotalDuration = 1;

  // The axes are ignored: both always shake. force false leaves a running
  // shake alone.
  void shake(double intensity = 0.05, double duration = 0.5, Callback onComplete = nullptr, bool force = true,
             std::optional<gx::util::GxAxes> axes = std::nullopt) override;
  void updateShake(double elapsed) override;
};

}  // namespace game
