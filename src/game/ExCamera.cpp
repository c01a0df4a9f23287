/*
 * Offsets the camera's flashSprite at random while a shake runs. shake stores the strength and
 * length, and updateShake derives the current amplitude from the time left, so
 * currentShakeTotalDuration must be set together with _fxShakeDuration.
 */
#include "game/ExCamera.h"

#include "gx/GxG.h"
#include "gx/math/GxRandom.h"
#include "gx/system/scaleModes/BaseScaleMode.h"

namespace game {

using gx::GxG;

ExCamera::ExCamera(double x, double y, int width, int height) : gx::GxCamera(x, y, width, height) { bgColor = 0; }

void ExCamera::shake(double intensity, double duration, Callback onComplete, bool force,
                     std::optional<gx::util::GxAxes>) {
  if (!force && _fxShakeDuration > 0) return;
  _fxShakeComplete = std::move(onComplete);
  currentShakeTotalDuration = duration;
  _fxShakeIntensity = intensity;
  _fxShakeDuration = duration;
}

void ExCamera::updateShake(double elapsed) {
  if (!advanceShake(elapsed)) return;
  const double r = _fxShakeDuration / currentShakeTotalDuration;
  // With intensity 0.05 and a height of 1000 the amplitude starts at 50, is 12.5 at half time (0.5
  // * 0.05 * 0.5 * 1000) and nears 0 at the end.
  const double amplitude = r * _fxShakeIntensity * r * get_height();
  const double scaleX = GxG::scaleMode != nullptr ? GxG::scaleMode->scale->get_x() : 1.0;
  const double scaleY = GxG::scaleMode != nullptr ? GxG::scaleMode->scale->get_y() : 1.0;
  const double u = GxG::random->float_(-1, 1);
  const double v = GxG::random->float_(-1, 1);
  flashSprite->set_x(flashSprite->get_x() + u * amplitude * get_zoom() * scaleX);
  flashSprite->set_y(flashSprite->get_y() + v * amplitude * get_zoom() * scaleY);
}

}  // namespace game
