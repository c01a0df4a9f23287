#pragma once
// A group of particles that launches them. An emission takes a free particle
// (or makes one), gives it a lifespan, launch velocity, angular motion, angle,
// scale, alpha, colour, drag, acceleration, elasticity and position, each drawn
// from GxG::random between the emitter's bounds, and lets it live on by itself.
// With `emitting` set, update emits a burst or one particle per `frequency`;
// otherwise it only updates the particles. Being a group, an emitter added to
// a state is updated and drawn with it; a new emitter does not exist until its
// owner switches `exists` on.

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>

#include "gx/GxG.h"
#include "gx/effects/particles/GxEmitterMode.h"
#include "gx/effects/particles/GxParticle.h"
#include "gx/group/GxTypedGroup.h"
#include "gx/math/GxPoint.h"
#include "gx/math/GxRandom.h"
#include "gx/util/helpers/GxBounds.h"
#include "gx/util/helpers/GxPointRangeBounds.h"
#include "gx/util/helpers/GxRangeBounds.h"

namespace gx::effects::particles {

template <class T = GxParticle>
class GxTypedEmitter : public group::GxTypedGroup<T> {
  static_assert(std::is_base_of_v<GxParticle, T>, "emitters launch particles");

 public:
  using Group = group::GxTypedGroup<T>;
  using FloatBounds = util::helpers::GxBounds<double>;
  using FloatRangeBounds = util::helpers::GxRangeBounds<double>;
  using ColorRangeBounds = util::helpers::GxRangeBounds<std::uint32_t>;
  using PointRangeBounds = util::helpers::GxPointRangeBounds;
  // Makes a particle when no member is free; null: T().
  using ParticleClass = std::function<std::unique_ptr<T>()>;

  // size: the group's maxSize (0: no limit).
  explicit GxTypedEmitter(double x = 0, double y = 0, int size = 0) : Group(size), x(x), y(y) {
    _point = math::GxPoint::get(0, 0);
    this->set_exists(false);
  }
  ~GxTypedEmitter() override {
    if (_point != nullptr) _point->put();
    _point = nullptr;
  }

  ParticleClass particleClass;
  bool emitting = false;
  // Seconds between particles of a timed run; 0 or less: one per update.
  double frequency = 0.1;
  GxSprite::BlendMode blend;
  // The rectangle in which particles appear.
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  GxEmitterMode launchMode = GxEmitterMode::CIRCLE;
  bool keepScaleRatio = false;
  std::unique_ptr<PointRangeBounds> velocity =
      std::make_unique<PointRangeBounds>(-100, -100, 100, 100, -100, -100, 100, 100);
  std::unique_ptr<FloatRangeBounds> speed = std::make_unique<FloatRangeBounds>(0, 100, 0, 100);
  std::unique_ptr<FloatRangeBounds> angularAcceleration = std::make_unique<FloatRangeBounds>(0, 0);
  std::unique_ptr<FloatRangeBounds> angularDrag = std::make_unique<FloatRangeBounds>(0, 0);
  std::unique_ptr<FloatRangeBounds> angularVelocity = std::make_unique<FloatRangeBounds>(0, 0);
  std::unique_ptr<FloatRangeBounds> angle = std::make_unique<FloatRangeBounds>(0);
  bool ignoreAngularVelocity = false;
  std::unique_ptr<FloatBounds> launchAngle = std::make_unique<FloatBounds>(-180, 180);
  std::unique_ptr<FloatBounds> lifespan = std::make_unique<FloatBounds>(3);
  std::unique_ptr<PointRangeBounds> scale = std::make_unique<PointRangeBounds>(1, 1, 1, 1, 1, 1, 1, 1);
  std::unique_ptr<FloatRangeBounds> alpha = std::make_unique<FloatRangeBounds>(1);
  std::unique_ptr<ColorRangeBounds> color = std::make_unique<ColorRangeBounds>(0xFFFFFFFFu);
  std::unique_ptr<PointRangeBounds> drag = std::make_unique<PointRangeBounds>(0, 0, 0, 0, 0, 0, 0, 0);
  std::unique_ptr<PointRangeBounds> acceleration = std::make_unique<PointRangeBounds>(0, 0, 0, 0, 0, 0, 0, 0);
  std::unique_ptr<FloatRangeBounds> elasticity = std::make_unique<FloatRangeBounds>(0);
  // Copied to each particle.
  bool immovable = false;
  bool autoUpdateHitbox = false;
  int allowCollisions = 0;

  bool get_solid() const { return (allowCollisions & GxObject::ANY) > GxObject::NONE; }

  int _quantity = 0;
  bool _explode = true;
  double _timer = 0;
  int _counter = 0;
  // After a CIRCLE emission: the end-of-life velocity just computed.
  math::GxPoint* _point = nullptr;
  bool _waitForKill = false;

  void update(double elapsed) override {
    if (emitting) {
      if (_explode) {
        explode();
      } else {
        emitContinuously(elapsed);
      }
    } else if (_waitForKill) {
      _timer += elapsed;
      if (lifespan != nullptr && lifespan->max > 0 && _timer > lifespan->max) {
        kill();
        return;
      }
    }
    updateParticles(elapsed);
  }

  // The group's update of its members (those that exist and are active, in
  // slot order), with the particles a few slots ahead fetched in stages while
  // one updates (see GxParticle::prefetch): most slots of an effect's emitter
  // hold free particles, and a living one reads a score of small objects.
  void updateParticles(double elapsed) {
    for (int i = 0; i < this->length; ++i) {
      // Far ahead only the line that tells whether the particle exists.
      if (T* ahead = slot(i + 8)) __builtin_prefetch(ahead);
      if (T* ahead = slot(i + 6); ahead != nullptr && ahead->get_exists()) ahead->prefetch(0);
      if (T* ahead = slot(i + 4); ahead != nullptr && ahead->get_exists()) ahead->prefetch(1);
      if (T* ahead = slot(i + 2); ahead != nullptr && ahead->get_exists()) ahead->prefetch(2);
      T* m = slot(i);
      if (m != nullptr && m->get_exists() && m->get_active()) m->update(elapsed);
    }
  }

  void explode() {
    int amount = _quantity;
    if (amount <= 0 || amount > this->length) amount = this->length;
    for (int i = 0; i < amount; ++i) emitParticle();
    onFinished();
  }

  void emitContinuously(double elapsed) {
    if (frequency <= 0) {
      emitParticleContinuously();
      return;
    }
    _timer += elapsed;
    while (_timer > frequency) {
      _timer -= frequency;
      emitParticleContinuously();
    }
  }

  void emitParticleContinuously() {
    emitParticle();
    ++_counter;
    if (_quantity > 0 && _counter >= _quantity) {
      emitting = false;
      _waitForKill = true;
      _quantity = 0;
    }
  }

  void onFinished() {
    emitting = false;
    _waitForKill = true;
    _quantity = 0;
  }

  void kill() override {
    emitting = false;
    _waitForKill = false;
    Group::kill();
  }

  void destroy() override {
    for (auto* range : {velocity.get(), scale.get(), drag.get(), acceleration.get()})
      if (range != nullptr) range->destroy();
    velocity.reset();
    scale.reset();
    drag.reset();
    acceleration.reset();
    if (_point != nullptr) _point->put();
    _point = nullptr;
    blend.reset();
    speed.reset();
    angularAcceleration.reset();
    angularDrag.reset();
    angularVelocity.reset();
    angle.reset();
    launchAngle.reset();
    lifespan.reset();
    alpha.reset();
    color.reset();
    elasticity.reset();
    Group::destroy();
  }

  // Launches one particle and returns it.
  T* emitParticle() {
    T* particle = particleClass ? this->template recycle<T>(particleClass) : this->template recycle<T>();
    if (particle == nullptr) return nullptr;
    return launchParticle(particle);
  }

  // Launches a particle the caller picked (a member that does not exist) as
  // emitParticle launches the one it recycles: reset (which revives it), then
  // the draws. Returns it.
  T* launchParticle(T* particle) {
    particle->reset(0, 0);
    particle->set_blend(blend);
    particle->set_immovable(immovable);
    particle->set_allowCollisions(allowCollisions);
    particle->autoUpdateHitbox = autoUpdateHitbox;

    if (lifespan->active) particle->lifespan = drawBetween(lifespan->min, lifespan->max);
    const bool lives = particle->lifespan > 0;

    if (velocity->active) {
      if (launchMode == GxEmitterMode::CIRCLE) {
        double direction = launchAngle->active ? drawBetween(launchAngle->min, launchAngle->max) : 0;
        double launchSpeed = drawBetween(speed->start.min, speed->start.max);
        double r = std::numbers::pi / 180 * direction;
        double c = std::cos(r), s = std::sin(r);
        particle->velocity->set_x(c * launchSpeed);
        particle->velocity->set_y(s * launchSpeed);
        particle->velocityRange.start->set(c * launchSpeed, s * launchSpeed);
        double endSpeed = drawBetween(speed->end.min, speed->end.max);
        particle->velocityRange.end->set(c * endSpeed, s * endSpeed);
        _point->set(c * endSpeed, s * endSpeed);
      } else {
        math::GxPoint* start = particle->velocityRange.start;
        math::GxPoint* end = particle->velocityRange.end;
        start->set_x(drawBetween(velocity->start.min->get_x(), velocity->start.max->get_x()));
        start->set_y(drawBetween(velocity->start.min->get_y(), velocity->start.max->get_y()));
        end->set_x(drawBetween(velocity->end.min->get_x(), velocity->end.max->get_x()));
        end->set_y(drawBetween(velocity->end.min->get_y(), velocity->end.max->get_y()));
        particle->velocity->set_x(start->get_x());
        particle->velocity->set_y(start->get_y());
      }
      particle->velocityRange.active = lives && differ(particle->velocityRange);
    } else {
      particle->velocityRange.active = false;
    }

    particle->angularVelocityRange.active = lives;
    if (!ignoreAngularVelocity) {
      if (angularAcceleration->active)
        particle->angularAcceleration = drawBetween(angularAcceleration->start.min, angularAcceleration->start.max);
      if (angularVelocity->active) {
        particle->angularVelocityRange.start = drawBetween(angularVelocity->start.min, angularVelocity->start.max);
        particle->angularVelocityRange.end = drawBetween(angularVelocity->end.min, angularVelocity->end.max);
        particle->angularVelocity = particle->angularVelocityRange.start;
      }
      if (angularDrag->active) particle->angularDrag = drawBetween(angularDrag->start.min, angularDrag->start.max);
    } else if (angularVelocity->active) {
      double a = drawBetween(angle->end.min, angle->end.max);
      double b = drawBetween(angle->start.min, angle->start.max);
      double c = drawBetween(lifespan->min, lifespan->max);
      particle->angularVelocity = (a - b) / c;
      particle->angularVelocityRange.active = false;
    }

    if (angle->active) particle->set_angle(drawBetween(angle->start.min, angle->start.max));

    if (scale->active) {
      math::GxPoint* start = particle->scaleRange.start;
      math::GxPoint* end = particle->scaleRange.end;
      start->set_x(drawBetween(scale->start.min->get_x(), scale->start.max->get_x()));
      start->set_y(keepScaleRatio ? start->get_x() : drawBetween(scale->start.min->get_y(), scale->start.max->get_y()));
      end->set_x(drawBetween(scale->end.min->get_x(), scale->end.max->get_x()));
      end->set_y(keepScaleRatio ? end->get_x() : drawBetween(scale->end.min->get_y(), scale->end.max->get_y()));
      particle->scaleRange.active = lives && differ(particle->scaleRange);
      particle->scale->set_x(start->get_x());
      particle->scale->set_y(start->get_y());
      if (particle->autoUpdateHitbox) particle->updateHitbox();
    } else {
      particle->scaleRange.active = false;
    }

    if (alpha->active) {
      particle->alphaRange.start = drawBetween(alpha->start.min, alpha->start.max);
      particle->alphaRange.end = drawBetween(alpha->end.min, alpha->end.max);
      particle->alphaRange.active = lives && particle->alphaRange.start != particle->alphaRange.end;
      particle->set_alpha(particle->alphaRange.start);
    } else {
      particle->alphaRange.active = false;
    }

    if (color->active) {
      particle->colorRange.start = GxG::random->color(color->start.min, color->start.max);
      particle->colorRange.end = GxG::random->color(color->end.min, color->end.max);
      particle->colorRange.active = lives && particle->colorRange.start != particle->colorRange.end;
      particle->set_color(particle->colorRange.start);
    } else {
      particle->colorRange.active = false;
    }

    launchPoints(drag.get(), particle->dragRange, particle->drag, lives);
    launchPoints(acceleration.get(), particle->accelerationRange, particle->acceleration, lives);

    if (elasticity->active) {
      particle->elasticityRange.start = drawBetween(elasticity->start.min, elasticity->start.max);
      particle->elasticityRange.end = drawBetween(elasticity->end.min, elasticity->end.max);
      particle->elasticityRange.active = lives && particle->elasticityRange.start != particle->elasticityRange.end;
      particle->elasticity = particle->elasticityRange.start;
    } else {
      particle->elasticityRange.active = false;
    }

    particle->set_x(drawBetween(x, x + width) - particle->get_width() * 0.5);
    particle->set_y(drawBetween(y, y + height) - particle->get_height() * 0.5);

    if (particle->animation != nullptr && particle->animation->_curAnim != nullptr)
      particle->animation->_curAnim->restart();
    particle->onEmit();
    return particle;
  }

 private:
  T* slot(int index) const {
    return index < int(this->members.size()) && index < this->length ? this->members[std::size_t(index)] : nullptr;
  }

  static double drawBetween(double a, double b) { return GxG::random->float_(a, b); }

  static bool differ(const PointRange& range) {
    return std::abs(range.start->get_x() - range.end->get_x()) > 1e-7 ||
           std::abs(range.start->get_y() - range.end->get_y()) > 1e-7;
  }

  // Draws start and end of a point range (x, y, then the end's x, y).
  static void launchPoints(PointRangeBounds* bounds, PointRange& range, math::GxPoint* target, bool lives) {
    if (!bounds->active) {
      range.active = false;
      return;
    }
    range.start->set_x(drawBetween(bounds->start.min->get_x(), bounds->start.max->get_x()));
    range.start->set_y(drawBetween(bounds->start.min->get_y(), bounds->start.max->get_y()));
    range.end->set_x(drawBetween(bounds->end.min->get_x(), bounds->end.max->get_x()));
    range.end->set_y(drawBetween(bounds->end.min->get_y(), bounds->end.max->get_y()));
    range.active = lives && differ(range);
    target->set_x(range.start->get_x());
    target->set_y(range.start->get_y());
  }
};

using GxEmitter = GxTypedEmitter<GxParticle>;

}  // namespace gx::effects::particles
