#pragma once
// A sprite with a lifespan. Each update adds the elapsed time to its age and,
// until the age reaches the lifespan, moves velocity, angular velocity, scale,
// alpha, colour, drag, acceleration and elasticity from their start towards
// their end value; the update that reaches the lifespan kills it. Emitters
// launch particles and choose their lifespans and ranges.

#include <array>
#include <cstdint>

#include "gx/GxSprite.h"
#include "gx/math/GxPoint.h"
#include "gx/util/helpers/GxRange.h"

namespace gx::effects::particles {

using PointRange = util::helpers::GxRange<math::GxPoint*>;
using FloatRange = util::helpers::GxRange<double>;
using ColorRange = util::helpers::GxRange<std::uint32_t>;

// What an emitter needs of a particle.
class IGxParticle {
 public:
  virtual ~IGxParticle() = default;
  // Called last in every emission.
  virtual void onEmit() = 0;
};

// Starts a cache line, so that what a launch and an update touch takes as few
// lines as it can (see the order of the fields).
class alignas(64) GxParticle : public GxSprite, public IGxParticle {
 public:
  GxParticle();
  ~GxParticle() override;

  // What a launch and an update read and write sits together, so that it
  // takes as few cache lines as it can: the age, the ranges, the velocity
  // range's points, the motion points and the other range points.
  // The points nothing but drawing reads come before them, in the line the
  // sprite's part ends in: scrollFactor, the scratch point, offset and origin.
 private:
  std::array<math::GxPoint, 4> _drawingPoints;

 public:
  // Seconds the particle lives after reset; 0: it never dies of age.
  double lifespan = 0;
  // Seconds lived since the last reset.
  double age = 0;
  // age / lifespan as of the last update that did not kill.
  double percent = 0;

 private:
  // elapsed / lifespan of the last update that did not kill.
  double _delta = 0;

 public:
  // Refit the hit box whenever the scale range changes the scale.
  bool autoUpdateHitbox = false;

 private:
  // Beside the age: every launch and kill writes the cell.
  std::uint8_t* _existsCell;

 public:
  // The ranges, then the points an update reads: the velocity range's start
  // and end, then the motion points velocity, acceleration, drag,
  // maxVelocity and last (and scale). The points of the other point ranges,
  // which only a launch writes, come last.
  PointRange velocityRange;
  FloatRange angularVelocityRange;
  FloatRange alphaRange;
  ColorRange colorRange;
  PointRange dragRange;
  PointRange accelerationRange;
  FloatRange elasticityRange;
  PointRange scaleRange;
  // Values at launch (start) and at the end of life (end). The points of the
  // point ranges live inside the particle; destroy sets the ranges' pointers
  // to null. Start and end of the velocity range:
 private:
  std::array<math::GxPoint, 2> _velocityRangePoints;
  // The object's and sprite's own points live inside the particle rather than
  // in the pool, so that a walk over particles reads no point outside them.
  // They read as already pooled: giving them back does nothing. Those of the
  // motion: velocity, acceleration, drag, maxVelocity, last and scale.
  std::array<math::GxPoint, 6> _motionPoints;
  // Start and end of the scale, drag and acceleration ranges.
  std::array<math::GxPoint, 6> _rangePoints;

 public:
  void destroy() override;
  // Also keeps the exists cell up to date; a subclass that overrides it calls it.
  bool set_exists(bool value) override;
  void update(double elapsed) override;
  void reset(double x, double y) override;
  void onEmit() override {}

  // Switches every range off (a particle without lifespan steps none).
  void deactivateRanges();

  // Asks the processor to start loading what a launch or an update of the
  // particle reads, one level of pointers per stage: 0 the particle itself
  // (the part a launch writes), 1 its animation controller, 2 the current
  // animation. A walk over many particles asks for each stage a step earlier
  // than the next, so the loads of the coming particles overlap with the work
  // on this one. Changes nothing.
  void prefetch(int stage) const;
  // Asks for the part of the particle (not its frame) that an update reads.
  void prefetchStep() const;

  // A byte outside the particle that reads 1 while the particle exists and 0
  // otherwise, for as long as the particle lives. Particles made one after the
  // other get neighbouring cells, so a walk over an emitter's members can pass
  // the free ones without loading them.
  const std::uint8_t* existsCell() const { return _existsCell; }
  // Counts the times any particle stopped existing: while it stays the same,
  // a member seen existing still exists.
  static std::uint64_t vanishings() { return _vanishings; }

 private:
  // Points the point ranges at the range points. Called from the
  // constructor's body: the ranges precede the points they point to, so an
  // initializer taking the points' addresses would run before the points exist.
  void usePointsInRanges();
  // Moves the pooled points the bases took into the own points.
  void usePointsInside();

  static inline std::uint64_t _vanishings = 0;
};

}  // namespace gx::effects::particles
