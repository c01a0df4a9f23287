#include "bloc/Gun.h"

#include "bloc/Actor.h"
#include "bloc/Utility.h"

namespace bloc {

Gun::Gun() : accessor(*this) {}

void Gun::reset() {
  shotPosition.reset();
  shotVelocity.reset();
  shotBearingAngularVelocity[0] = 0;
  shotDirectionAngularVelocity[0] = 0;
  parentActor = nullptr;
}

ObjectPool<Gun>& Gun::pool() {
  static ObjectPool<Gun>* pool = new ObjectPool<Gun>(1024);
  return *pool;
}

double GunAccessor::x() const { return gun.shotPosition.get_x(); }
double GunAccessor::y() const { return gun.shotPosition.get_y(); }
double GunAccessor::distance() const { return gun.shotPosition.get_length(); }
double GunAccessor::bearing() const { return gun.shotPosition.get_angle() * Utility::TO_DEGREES + 90; }
double GunAccessor::vx() const { return gun.shotVelocity.get_x(); }
double GunAccessor::vy() const { return gun.shotVelocity.get_y(); }
double GunAccessor::speed() const { return gun.shotVelocity.get_length(); }
double GunAccessor::direction() const { return gun.shotVelocity.get_angle() * Utility::TO_DEGREES + 90; }

double GunAccessor::direction_to_target() const {
  Vector* from = Vector::take();
  Vector* to = Vector::take();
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
