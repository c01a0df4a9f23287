#include "gx/effects/particles/GxParticle.h"

#include <algorithm>

#include "gx/math/GxPoint.h"

namespace gx::effects::particles {

using math::GxPoint;

namespace {

PointRange pointRange(double x, double y) { return PointRange(GxPoint::get(x, y), GxPoint::get(x, y)); }

void putRange(PointRange& range) {
  if (range.start != nullptr) range.start->put();
  if (range.end != nullptr) range.end->put();
  range.start = range.end = nullptr;
  range.active = false;
}

// Adds the step of a point range to the point.
void stepPoint(const PointRange& range, GxPoint* point, double delta) {
  point->set_x(point->get_x() + (range.end->get_x() - range.start->get_x()) * delta);
  point->set_y(point->get_y() + (range.end->get_y() - range.start->get_y()) * delta);
}

int channelAt(std::uint32_t start, std::uint32_t end, int shift, double percent) {
  int from = int((start >> shift) & 0xFF);
  int to = int((end >> shift) & 0xFF);
  return std::clamp(int((to - from) * percent + from), 0, 255);
}

}  // namespace

GxParticle::GxParticle()
    : GxSprite(0, 0),
      velocityRange(pointRange(0, 0)),
      angularVelocityRange(0.0),
      scaleRange(pointRange(1, 1)),
      alphaRange(1.0),
      colorRange(0xFFFFFFFFu),
      dragRange(pointRange(0, 0)),
      accelerationRange(pointRange(0, 0)),
      elasticityRange(0.0) {
  set_exists(false);
}

void GxParticle::destroy() {
  putRange(velocityRange);
  putRange(scaleRange);
  putRange(dragRange);
  putRange(accelerationRange);
  angularVelocityRange.active = alphaRange.active = colorRange.active = elasticityRange.active = false;
  GxSprite::destroy();
}

void GxParticle::deactivateRanges() {
  velocityRange.active = angularVelocityRange.active = scaleRange.active = alphaRange.active = false;
  colorRange.active = dragRange.active = accelerationRange.active = elasticityRange.active = false;
}

void GxParticle::update(double elapsed) {
  if (age < lifespan) age += elapsed;
  if (age >= lifespan && lifespan != 0) {
    kill();
  } else if (lifespan != 0) {
    // Without a lifespan there is nothing to step towards.
    _delta = elapsed / lifespan;
    percent = age / lifespan;
    if (velocityRange.active) stepPoint(velocityRange, velocity, _delta);
    if (angularVelocityRange.active)
      angularVelocity += (angularVelocityRange.end - angularVelocityRange.start) * _delta;
    if (scaleRange.active) {
      stepPoint(scaleRange, scale, _delta);
      if (autoUpdateHitbox) updateHitbox();
    }
    if (alphaRange.active) set_alpha(get_alpha() + (alphaRange.end - alphaRange.start) * _delta);
    if (colorRange.active) {
      std::uint32_t from = colorRange.start, to = colorRange.end;
      std::uint32_t red = channelAt(from, to, 16, percent), green = channelAt(from, to, 8, percent);
      std::uint32_t blue = channelAt(from, to, 0, percent), alpha = channelAt(from, to, 24, percent);
      set_color((alpha << 24) | (red << 16) | (green << 8) | blue);
    }
    if (dragRange.active) stepPoint(dragRange, drag, _delta);
    if (accelerationRange.active) stepPoint(accelerationRange, acceleration, _delta);
    if (elasticityRange.active) elasticity += (elasticityRange.end - elasticityRange.start) * _delta;
  }
  GxSprite::update(elapsed);
}

void GxParticle::reset(double x, double y) {
  GxSprite::reset(x, y);
  age = 0;
  set_visible(true);
}

}  // namespace gx::effects::particles
