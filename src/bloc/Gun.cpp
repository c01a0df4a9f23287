/*
 * Holds a gun's firing state and answers the properties an expression reads through `shot`. A
 * lookup by text is interned and joins the lookup by name, which picks a getter that computes its
 * number from the gun's two vectors at that moment. Nothing is cached, so a change to the gun
 * shows in the next read.
 */
#include "bloc/Gun.h"

#include "bloc/Actor.h"
#include "bloc/Utility.h"

namespace bloc {

// The accessor is bound to this gun for good, and its value is made once here and reused for every
// binding.
Gun::Gun() : accessor(*new GunAccessor(*this)) {
  _accessorValue = value::Value::host(value::Ref<value::HostObject>(&accessor));
}

// The accessor and its value stay in place, since they refer to the gun itself and not to its
// current shot.
void Gun::reset() {
  shotPosition.reset();
  shotVelocity.reset();
  shotBearingAngularVelocity = 0;
  shotDirectionAngularVelocity = 0;
  parentActor = nullptr;
}

// Made on the first call and never deleted, so it is still there while other statics are
// destroyed.
hostkit::memory::GxPool<Gun>& Gun::pool() {
  static auto* pool = new hostkit::memory::GxPool<Gun>(1024);
  return *pool;
}

double GunAccessor::x() const { return gun.shotPosition.get_x(); }
double GunAccessor::y() const { return gun.shotPosition.get_y(); }
double GunAccessor::distance() const { return gun.shotPosition.get_length(); }
// The added 90 turns the vector's angle into pattern degrees: an angle of 0 reads as 90.
double GunAccessor::bearing() const { return gun.shotPosition.get_angle() * Utility::TO_DEGREES + 90; }
double GunAccessor::vx() const { return gun.shotVelocity.get_x(); }
double GunAccessor::vy() const { return gun.shotVelocity.get_y(); }
double GunAccessor::speed() const { return gun.shotVelocity.get_length(); }
double GunAccessor::direction() const { return gun.shotVelocity.get_angle() * Utility::TO_DEGREES + 90; }

double GunAccessor::direction_to_target() const {
  Vector* from = Vector::take();
  Vector* to = Vector::take();
  // Both ends are made absolute before the subtraction, which leaves the vector from the gun to
  // the target. The angle must be read before the two scratch vectors are released.
  gun.shotPosition.getAbsolute(*from);
  if (gun.parentActor) {
    gun.parentActor->target().get_position().getAbsolute(*to);
  }
  to->subtract(*from);
  double result = to->get_angle() * Utility::TO_DEGREES + 90;
  Vector::release(from);
  Vector::release(to);
  return result;
}

}  // namespace bloc

namespace bloc {

namespace {
enum class GunMember { x, y, distance, bearing, vx, vy, speed, direction, direction_to_target, none };

GunMember memberOf(value::Name name) {
  // Same order as GunMember, because the index found is cast to the enum: "bearing" at index 3
  // gives GunMember::bearing. A new member needs its place in both lists, before `none`.
  static const value::Name names[] = {
      value::Name::intern("x"),       value::Name::intern("y"),         value::Name::intern("distance"),
      value::Name::intern("bearing"), value::Name::intern("vx"),        value::Name::intern("vy"),
      value::Name::intern("speed"),   value::Name::intern("direction"), value::Name::intern("direction_to_target"),
  };
  for (std::size_t i = 0; i < std::size(names); ++i)
    if (names[i] == name) return static_cast<GunMember>(i);
  return GunMember::none;
}
}  // namespace

value::Value GunAccessor::getProperty(std::string_view name) { return getMember(value::Name::intern(name)); }

value::Value GunAccessor::getMember(value::Name name) {
  using value::Value;
  switch (memberOf(name)) {
    case GunMember::x: return Value::rawFloat(x());
    case GunMember::y: return Value::rawFloat(y());
    case GunMember::distance: return Value::rawFloat(distance());
    case GunMember::bearing: return Value::rawFloat(bearing());
    case GunMember::vx: return Value::rawFloat(vx());
    case GunMember::vy: return Value::rawFloat(vy());
    case GunMember::speed: return Value::rawFloat(speed());
    case GunMember::direction: return Value::rawFloat(direction());
    case GunMember::direction_to_target: return Value::rawFloat(direction_to_target());
    case GunMember::none: break;
  }
  // An unknown name gives an empty value and does not fail.
  return {};
}

}  // namespace bloc
