#include "gx/effects/particles/GxParticle.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "gx/animation/GxAnimationController.h"
#include "gx/graphics/frames/GxFrame.h"
#include "gx/math/GxPoint.h"
#include "hostkit/memory/Layout.h"

namespace gx::effects::particles {

using math::GxPoint;

namespace {

void dropRange(PointRange& range) {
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

// The particles' exists cells: handed out in order from blocks that stay put,
// and given back when a particle goes.
class ExistsCells {
 public:
  std::uint8_t* take() {
    if (!_returned.empty()) {
      std::uint8_t* cell = _returned.back();
      _returned.pop_back();
      return cell;
    }
    if (_blocks.empty() || _used == kBlockSize) {
      _blocks.push_back(std::make_unique<std::uint8_t[]>(kBlockSize));
      _used = 0;
    }
    return &_blocks.back()[_used++];
  }
  void giveBack(std::uint8_t* cell) { _returned.push_back(cell); }

 private:
  static constexpr std::size_t kBlockSize = 4096;
  std::vector<std::unique_ptr<std::uint8_t[]>> _blocks;
  std::size_t _used = 0;
  std::vector<std::uint8_t*> _returned;
};

ExistsCells& existsCells() {
  // Never destroyed: particles may go during exit.
  static auto* cells = new ExistsCells();
  return *cells;
}

}  // namespace

GxParticle::GxParticle()
    : GxSprite(0, 0),
      _existsCell(existsCells().take()),
      velocityRange(nullptr),
      angularVelocityRange(0.0),
      alphaRange(1.0),
      colorRange(0xFFFFFFFFu),
      dragRange(nullptr),
      accelerationRange(nullptr),
      elasticityRange(0.0),
      scaleRange(nullptr) {
  // The point ranges point into the point arrays only now that every member
  // is made: the arrays come after the ranges.
  usePointsInRanges();
  *_existsCell = get_exists() ? 1 : 0;
  usePointsInside();
  // Particles change frames every few updates and are drawn at most once a frame.
  _copyFrameWhenDrawn = true;
  scaleRange.start->set(1, 1);
  scaleRange.end->set(1, 1);
  set_exists(false);
}

void GxParticle::usePointsInRanges() {
  velocityRange.start = &_velocityRangePoints[0];
  velocityRange.end = &_velocityRangePoints[1];
  scaleRange.start = &_rangePoints[0];
  scaleRange.end = &_rangePoints[1];
  dragRange.start = &_rangePoints[2];
  dragRange.end = &_rangePoints[3];
  accelerationRange.start = &_rangePoints[4];
  accelerationRange.end = &_rangePoints[5];
}

void GxParticle::usePointsInside() {
  auto moveInto = [](GxPoint*& p, GxPoint& own) {
    own.set(p->get_x(), p->get_y());
    own._inPool = true;
    p->put();
    p = &own;
  };
  std::size_t next = 0;
  for (GxPoint** p : {&velocity, &acceleration, &drag, &maxVelocity, &last, &scale})
    moveInto(*p, _motionPoints[next++]);
  next = 0;
  for (GxPoint** p : {&scrollFactor, &_point, &offset, &origin}) moveInto(*p, _drawingPoints[next++]);
}

GxParticle::~GxParticle() {
  // The sprite's destructor gives the points back only after this one's
  // members are gone: give them back (to nothing) while they still exist.
  if (origin != nullptr) GxParticle::destroy();
  // The base destructors set exists through their own setters, not this one.
  existsCells().giveBack(_existsCell);
}

bool GxParticle::set_exists(bool value) {
  if (!value && *_existsCell != 0) ++_vanishings;
  *_existsCell = value ? 1 : 0;
  return GxSprite::set_exists(value);
}

void GxParticle::destroy() {
  dropRange(velocityRange);
  dropRange(scaleRange);
  dropRange(dragRange);
  dropRange(accelerationRange);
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

namespace {

// Asks for the lines of [from, to).
void prefetchBetween(const void* from, const void* to) {
  const auto* at = static_cast<const char*>(from);
  const auto* end = static_cast<const char*>(to);
  const auto* line = reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(at) & ~std::uintptr_t(63));
  for (; line < end; line += 64) __builtin_prefetch(line);
}

}  // namespace

void GxParticle::prefetch(int stage) const {
  auto load = [](const void* p) {
    if (p != nullptr) __builtin_prefetch(p);
  };
  if (stage == 0) {
    // What a launch writes: the object, the sprite up to its frame fields,
    // this class from the lifespan to the last range point.
    KESTRUNE_LAYOUT_CHECKS_BEGIN
#define GX_LAUNCH_FIELD(field) KESTRUNE_FIELD_WITHIN(GxParticle, field, lifespan, _rangePoints)
    static_assert(GX_LAUNCH_FIELD(age) && GX_LAUNCH_FIELD(percent) && GX_LAUNCH_FIELD(_delta) &&
                      GX_LAUNCH_FIELD(_existsCell) && GX_LAUNCH_FIELD(velocityRange) &&
                      GX_LAUNCH_FIELD(angularVelocityRange) && GX_LAUNCH_FIELD(alphaRange) &&
                      GX_LAUNCH_FIELD(colorRange) && GX_LAUNCH_FIELD(dragRange) && GX_LAUNCH_FIELD(accelerationRange) &&
                      GX_LAUNCH_FIELD(elasticityRange) && GX_LAUNCH_FIELD(scaleRange) &&
                      GX_LAUNCH_FIELD(_velocityRangePoints) && GX_LAUNCH_FIELD(_motionPoints),
                  "what a launch writes lies between lifespan and the range points");
#undef GX_LAUNCH_FIELD
    KESTRUNE_LAYOUT_CHECKS_END
    prefetchBetween(this, frameFieldsEnd());
    prefetchBetween(&lifespan, &_rangePoints.back() + 1);
  } else if (stage == 1) {
    // The motion points are inside the particle, and a change of frame leaves
    // the working frame to the drawing code.
    load(animation.get());
  } else {
    if (animation != nullptr) load(animation->_curAnim);
  }
}

void GxParticle::prefetchStep() const {
  // The object's life flags, motion values, position and animation pointer;
  // the age, the ranges, the velocity range's points and the motion points
  // up to last (the sixth, scale, is not fetched ahead).
  KESTRUNE_LAYOUT_CHECKS_BEGIN
#define GX_STEP_FIELD(field) KESTRUNE_FIELD_WITHIN(GxParticle, field, lifespan, _motionPoints)
  static_assert(GX_STEP_FIELD(age) && GX_STEP_FIELD(percent) && GX_STEP_FIELD(_delta) && GX_STEP_FIELD(velocityRange) &&
                    GX_STEP_FIELD(angularVelocityRange) && GX_STEP_FIELD(alphaRange) && GX_STEP_FIELD(colorRange) &&
                    GX_STEP_FIELD(dragRange) && GX_STEP_FIELD(accelerationRange) && GX_STEP_FIELD(elasticityRange) &&
                    GX_STEP_FIELD(scaleRange) && GX_STEP_FIELD(_velocityRangePoints),
                "what an update reads lies between lifespan and the motion points");
#undef GX_STEP_FIELD
  static_assert(offsetof(GxParticle, _rangePoints) >= KESTRUNE_FIELD_END(GxParticle, _motionPoints),
                "the points only a launch writes come after the motion points");
  static_assert(KESTRUNE_FIELD_END(GxParticle, _drawingPoints) <= offsetof(GxParticle, lifespan),
                "the points only drawing reads come before the lifespan");
  // Budgets in cache lines: what an update reads (the lifespan through the
  // fifth motion point, fetched ahead below) spans 512 bytes, 9 lines
  // wherever it starts; what drawing reads (the sprite's part and the drawing
  // points) ends within the particle's 14th line.
  static_assert(
      KESTRUNE_FIELD_END(GxParticle, _motionPoints) - sizeof(math::GxPoint) - offsetof(GxParticle, lifespan) <= 512,
      "what an update reads outgrows its 9 lines: put a member it does not read after _motionPoints, or "
      "measure with bench_gx_particles and raise the budget");
  static_assert(
      KESTRUNE_FIELD_END(GxParticle, _drawingPoints) <= 14 * 64,
      "the sprite's part and the drawing points outgrow the 14 lines drawing reads: keep a new GxSprite "
      "member that few sprites use behind a pointer, or measure with bench_gx_particles and raise the budget");
  KESTRUNE_LAYOUT_CHECKS_END
  prefetchBetween(this, &animation + 1);
  prefetchBetween(&lifespan, &_motionPoints[4] + 1);
}

void GxParticle::reset(double x, double y) {
  GxSprite::reset(x, y);
  age = 0;
  set_visible(true);
}

}  // namespace gx::effects::particles
