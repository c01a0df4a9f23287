#pragma once
// A group of particles that launches them. An emission takes a free particle
// (or makes one), gives it a lifespan, launch velocity, angular motion, angle,
// scale, alpha, colour, drag, acceleration, elasticity and position, each drawn
// from GxG::random between the emitter's bounds, and lets it live on by itself.
// With `emitting` set, update emits a burst or one particle per `frequency`;
// otherwise it only updates the particles. Being a group, an emitter added to
// a state is updated and drawn with it; a new emitter does not exist until its
// owner switches `exists` on.

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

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
  // slot order). Most slots of an effect's emitter hold free particles: the
  // walk reads the members' exists cells and loads only the particles that
  // exist, fetching the next ones in stages while one updates (see
  // GxParticle::prefetch), as a living particle reads a score of small
  // objects. Each member is judged when the walk reaches it, so an update
  // that kills or revives another member is seen as in a plain walk.
  void updateParticles(double elapsed) {
    syncCells();
    Lookahead ahead(*this);
    for (int i = 0; i < this->length; ++i) {
      if (cellsInStep()) {
        if (size_t(i) >= _cells.size() || *_cells[size_t(i)] == 0) continue;
        ahead.at(i);
      }
      T* m = slot(i);
      if (m != nullptr && m->get_exists() && m->get_active()) m->update(elapsed);
    }
  }

  // The group's draw of its members (those that exist and are visible, in
  // slot order), passing the free ones through their exists cells without
  // loading them, as the update does.
  void draw() override {
    syncCells();
    for (int i = 0; i < this->length; ++i) {
      if (cellsInStep() && (size_t(i) >= _cells.size() || *_cells[size_t(i)] == 0)) continue;
      T* m = slot(i);
      if (m != nullptr && m->get_exists() && m->get_visible()) m->draw();
    }
  }
  // Launches up to `count` members that do not exist, in slot order (the
  // members recycling would hand out one by one when the group has no
  // maxSize), each as launchParticle does. Builds none. Returns how many were
  // launched.
  int launchFree(int count) {
    syncCells();
    const std::uint64_t vanishings = GxParticle::vanishings();
    const unsigned version = this->_layoutVersion;
    int launched = 0;
    // The free members found ahead of the one launching, fetched in stages.
    std::array<T*, 4> found{};
    std::array<int, 4> foundSlots{};
    int first = 0, waiting = 0;
    // Every member below _launchedUpTo existed after the last launch; when no
    // particle stopped existing since and the slots are as they were, the
    // search for free ones starts there (a burst of emissions in one frame
    // does not pass the same living particles again and again).
    int scan = _launchedVersion == version && _launchedVanishings == vanishings ? _launchedUpTo : 0;
    auto findNext = [&] {
      for (; scan < this->length; ++scan) {
        const bool inStep = cellsInStep();
        if (inStep && (size_t(scan) >= _cells.size() || *_cells[size_t(scan)] != 0)) continue;
        T* m = slot(scan);
        // In step, a cell of 0 on a member means it does not exist.
        if (m == nullptr || (!inStep && m->get_exists())) continue;
        m->prefetch(0);
        found[size_t((first + waiting) % 4)] = m;
        foundSlots[size_t((first + waiting) % 4)] = scan++;
        ++waiting;
        return true;
      }
      return false;
    };
    for (int i = 0; i < std::min(count, 3); ++i)
      if (!findNext()) break;
    while (launched < count && waiting > 0) {
      T* particle = found[size_t(first)];
      first = (first + 1) % 4;
      --waiting;
      if (launched + waiting + 1 < count) findNext();
      if (waiting >= 2) found[size_t((first + 1) % 4)]->prefetch(1);
      if (waiting >= 1) found[size_t(first)]->prefetch(2);
      launchParticle(particle);
      ++launched;
    }
    // Found and not launched: still free.
    _launchedUpTo = waiting > 0 ? foundSlots[size_t(first)] : scan;
    _launchedVersion = version;
    // A launch that ended another particle's life or changed the slots leaves
    // nothing known.
    const bool kept = GxParticle::vanishings() == vanishings && this->_layoutVersion == version;
    _launchedVanishings = kept ? vanishings : ~std::uint64_t(0);
    return launched;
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
      particle->colorRange.start = drawColor(color->start.min, color->start.max);
      particle->colorRange.end = drawColor(color->end.min, color->end.max);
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
  // Particles emitted continuously so far; only construction sets it to 0.
  int _counter = 0;
  // Per slot, the member's exists cell (a cell that reads 0 for an empty
  // slot), as of the slot list's _layoutVersion `_cellsVersion`.
  std::vector<const std::uint8_t*> _cells;
  unsigned _cellsVersion = 0;
  bool _cellsMade = false;
  // Where launchFree stopped, valid for the slot list and vanishing count it
  // stopped with.
  int _launchedUpTo = 0;
  unsigned _launchedVersion = 0;
  std::uint64_t _launchedVanishings = ~std::uint64_t(0);
  static inline const std::uint8_t kNoMember = 0;

  // Whether the cells still match the slot list (a member's update may add or
  // take out members; the rest of that walk then reads the members).
  bool cellsInStep() const { return _cellsMade && _cellsVersion == this->_layoutVersion; }

  void syncCells() {
    if (cellsInStep() && _cells.size() == this->members.size()) return;
    _cells.resize(this->members.size());
    for (std::size_t i = 0; i < _cells.size(); ++i)
      _cells[i] = this->members[i] != nullptr ? this->members[i]->existsCell() : &kNoMember;
    _cellsVersion = this->_layoutVersion;
    _cellsMade = true;
  }

  // The existing members after the one updating, up to six, found through the
  // cells: the sixth ahead is fetched, the fourth's small objects and the
  // second's frame and animation data. Only a hint: the walk judges each
  // member itself.
  class Lookahead {
   public:
    explicit Lookahead(GxTypedEmitter& emitter) : _emitter(emitter) {}
    void at(int index) {
      while (_count > 0 && _slots[_first] <= index) {
        _first = (_first + 1) % kSize;
        --_count;
      }
      if (_scan <= index) _scan = index + 1;
      const int end = std::min(_emitter.length, int(_emitter._cells.size()));
      for (; _count < kAhead && _scan < end; ++_scan) {
        if (*_emitter._cells[size_t(_scan)] == 0) continue;
        T* m = _emitter.members[size_t(_scan)];
        m->prefetchStep();
        _slots[(_first + _count) % kSize] = _scan;
        _members[(_first + _count) % kSize] = m;
        ++_count;
      }
      if (_count > 3) _members[(_first + 3) % kSize]->prefetch(1);
      if (_count > 1) _members[(_first + 1) % kSize]->prefetch(2);
    }

   private:
    static constexpr int kAhead = 6;
    static constexpr int kSize = 8;
    GxTypedEmitter& _emitter;
    std::array<int, kSize> _slots{};
    std::array<T*, kSize> _members{};
    int _first = 0, _count = 0, _scan = 0;
  };

  T* slot(int index) const {
    return index < int(this->members.size()) && index < this->length ? this->members[std::size_t(index)] : nullptr;
  }

  // Equal bounds draw nothing and give the bound (as the generator would),
  // without the call.
  static double drawBetween(double a, double b) { return a == b ? a : GxG::random->float_(a, b); }
  static std::uint32_t drawColor(std::uint32_t a, std::uint32_t b) {
    return a == b ? a : std::uint32_t(GxG::random->color(a, b));
  }

  static bool differ(const PointRange& range) {
    return std::abs(range.start->get_x() - range.end->get_x()) > 1e-7 ||
           std::abs(range.start->get_y() - range.end->get_y()) > 1e-7;
  }

  // Draws start and end of a point range (x, y, then the end's x, y).
  // Inlined into the launch, as it is called with the same few ranges on every launch.
  [[gnu::always_inline]] static void launchPoints(PointRangeBounds* bounds, PointRange& range, math::GxPoint* target,
                                                  bool lives) {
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
