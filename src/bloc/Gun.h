#pragma once
// An actor's firing point for one shot element.

#include "bloc/ObjectPool.h"
#include "bloc/Vector.h"

namespace bloc {

class Actor;
class Gun;

// The expression view of a gun, bound to `shot`. Angles are pattern degrees.
class GunAccessor {
 public:
  explicit GunAccessor(Gun& gun) : gun(gun) {}
  Gun& gun;

  double x() const;
  double y() const;
  double distance() const;
  double bearing() const;
  double vx() const;
  double vy() const;
  double speed() const;
  double direction() const;
  double direction_to_target() const;
};

class Gun {
 public:
  Gun();
  Gun(const Gun&) = delete;
  Gun& operator=(const Gun&) = delete;

  Vector shotPosition;
  Vector shotVelocity;
  double shotBearingAngularVelocity[1] = {0};
  double shotDirectionAngularVelocity[1] = {0};
  GunAccessor accessor;
  Actor* parentActor = nullptr;

  void reset();

  static ObjectPool<Gun>& pool();
};

}  // namespace bloc
