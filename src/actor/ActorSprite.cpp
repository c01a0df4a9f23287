#include "actor/ActorSprite.h"

#include <cmath>

#include "actor/ActorArmy.h"
#include "actor/ActorObserver.h"
#include "actor/Effect.h"
#include "bloc/Utility.h"
#include "gx/math/GxPoint.h"
#include "gx/math/GxVelocity.h"
#include "hostkit/memory/GxSlab.h"
#include "hostkit/memory/Layout.h"

namespace actor {

namespace {
constexpr double FRAMES_PER_SECOND = 60;
// The engine's default speed limit (GxObject::initVars), pixels per second.
constexpr double MAX_VELOCITY = 10000;
}  // namespace

KESTRUNE_LAYOUT_CHECKS_BEGIN
// The members a step reads or writes lie side by side, from the sprite's half
// sizes (the last members of BasicSprite) through isHidden.
static_assert(offsetof(ActorSprite, army) == sizeof(game::BasicSprite), "the step's members come first");
static_assert(KESTRUNE_FIELD_END(ActorSprite, halfFrameHeight) == sizeof(game::BasicSprite),
              "the half sizes end BasicSprite, right before the step's members");
static_assert(KESTRUNE_FIELD_WITHIN(ActorSprite, adapter, army, isHidden) &&
                  KESTRUNE_FIELD_WITHIN(ActorSprite, displacement, army, isHidden) &&
                  KESTRUNE_FIELD_WITHIN(ActorSprite, _rotationFollowsMove, army, isHidden) &&
                  KESTRUNE_FIELD_WITHIN(ActorSprite, properFrameCount, army, isHidden) &&
                  KESTRUNE_FIELD_WITHIN(ActorSprite, _isBinded, army, isHidden),
              "what a step reads lies within army..isHidden");
// The step's budget: the half sizes through isHidden, 424 bytes (8 cache lines
// at most wherever they start).
static_assert(KESTRUNE_FIELD_END(ActorSprite, isHidden) - offsetof(ActorSprite, halfWidth) <= 424,
              "the step's members outgrow their 424 bytes: move a member the step does not read below `key` (or, in "
              "ActorCore, into its Store), or measure with bench_actor_play_frame and raise the budget");
static_assert(offsetof(ActorSprite, key) >= KESTRUNE_FIELD_END(ActorSprite, isHidden) &&
                  offsetof(ActorSprite, maxHealth) > offsetof(ActorSprite, key) &&
                  offsetof(ActorSprite, lastCollidedSprite) > offsetof(ActorSprite, key),
              "what a step does not read follows the step's members");
KESTRUNE_LAYOUT_CHECKS_END

bloc::Vector& ActorSprite::temporalVector() {
  static bloc::Vector* v = new bloc::Vector();
  return *v;
}

void* ActorSprite::operator new(std::size_t size) {
  return hostkit::memory::GxSlab::allocateShared(hostkit::memory::SlabFamily::Actors, size);
}

void ActorSprite::operator delete(void* p, std::size_t size) noexcept {
  hostkit::memory::GxSlab::deallocateShared(hostkit::memory::SlabFamily::Actors, p, size);
}

ActorSprite::ActorSprite()
    : adapter(*this),
      key(bloc::nextItemKey()),
      explosionEffect(&Effects::nullEffect),
      _positionBindingReferenceActor(this) {
  KESTRUNE_LAYOUT_CHECKS_BEGIN
  static_assert(KESTRUNE_FIELD_WITHIN(ActorSprite, _rotationAngle, army, isHidden),
                "the orientation a step reads lies within army..isHidden");
  KESTRUNE_LAYOUT_CHECKS_END
  // An actor's frame follows its direction, set at every draw: the drawing reads the frame itself.
  _copyFrameWhenDrawn = true;
  initialize();
  resetActorContents();
}

ActorSprite::~ActorSprite() = default;

void ActorSprite::initialize() {
  set_alive(false);
  set_exists(false);
  set_active(false);
  set_visible(false);
  set_x(PARKING);
  set_y(PARKING);
  if (army != nullptr) army->memberFreed(*this);
}

void ActorSprite::kill() {
  if (isToExplode) explode();
  initialize();
}

void ActorSprite::explode() {
  explosionEffect->emit(position);
  isToExplode = false;
}

void ActorSprite::update(double elapsed) {
  double absX, absY;
  absoluteXY(absX, absY);
  double motionX, motionY;
  motionVelocity.getCartesian(motionX, motionY);
  double vx = motionX * FRAMES_PER_SECOND;
  double vy = motionY * FRAMES_PER_SECOND;
  const double fromX = absX - halfWidth;
  const double fromY = absY - halfHeight;
  // Where the box starts: collisions test the box it sweeps from there.
  last->set(fromX, fromY);
  const double x = fromX + gx::math::GxVelocity::step(vx, 0, 0, MAX_VELOCITY, elapsed);
  const double y = fromY + gx::math::GxVelocity::step(vy, 0, 0, MAX_VELOCITY, elapsed);
  GxObject::set_x(x);
  GxObject::set_y(y);
  velocity->set(vx, vy);
  wasTouching = touching;
  touching = NONE;
  if (!_isBinded) {
    position.setCartesian(x + halfWidth, y + halfHeight);
    // Written back in cartesian form every time, also when the numbers come back
    // as they were: the polar form is then worked out again from them, so that a
    // pattern reading the velocity's length or angle gets the move's numbers.
    motionVelocity.setCartesian(vx / FRAMES_PER_SECOND, vy / FRAMES_PER_SECOND);
  } else {
    position.setCartesian(position.get_x() + motionX, position.get_y() + motionY);
  }
}

void ActorSprite::draw() {
  applyRotationToGraphics();
  GxSprite::draw();
}

void ActorSprite::applyRotationToGraphics() {
  double d = rotationAngle() * bloc::Utility::TO_DEGREES + 90;
  int i = static_cast<int>(std::floor(std::fmod(d, 180.0)));
  if (i < 0) i += 180;
  // The frame shown already is not set again (setting a frame copies it).
  if (animation != nullptr && !showsFrameIndex(i)) animation->set_frameIndex(i);
}

ActorSprite* ActorSprite::resetContents() {
  resetActorContents();
  return this;
}

void ActorSprite::resetActorContents() {
  position.reset();
  motionVelocity.reset();
  previousPosition.reset();
  displacement.reset();
  adapter.stopTurning();
  setRotationAngle(-90 * bloc::Utility::TO_RADIANS);
  properFrameCount = 0;
  isHidden = false;
  isInvincible = false;
  adapter.reset();
  _isBinded = false;
  _positionBindingReferenceActor = this;
  health = maxHealth;
  isToExplode = false;
  lastCollisionFrameCount = -1;
  lastCollidedSprite = nullptr;
}

bool ActorSprite::receiveDamage(double damage) {
  if (isInvincible || health <= 0) return false;
  health -= damage;
  if (health > 0) return false;
  if (army != nullptr) army->observer->enqueueDeath(*this);
  isToExplode = true;
  return true;
}

ActorSprite* ActorSprite::setAttack(double value) {
  attack = value;
  return this;
}

ActorSprite* ActorSprite::setMaxHealth(double value) {
  maxHealth = value;
  return this;
}

ActorSprite* ActorSprite::setExplosionEffect(Effect* effect) {
  // No effect given means the actor simply vanishes.
  explosionEffect = effect != nullptr ? effect : &Effects::nullEffect;
  return this;
}

}  // namespace actor
