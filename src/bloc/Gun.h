#pragma once
// An actor's firing point for one shot element.

#include "bloc/Vector.h"
#include "hostkit/memory/GxPool.h"
#include "value/Value.h"

namespace bloc {

class Actor;
class Gun;

// The expression view of a gun, bound to `shot`: read-only properties
// computed when read. Angles are pattern degrees.
class GunAccessor final : public value::HostObject {
 public:
  explicit GunAccessor(Gun& gun) : gun(gun) {}
  Gun& gun;

  value::Value getProperty(std::string_view name) override;
  bool setProperty(std::string_view, const value::Value&) override { return false; }
  value::Value getMember(value::Name name) override;
  bool setMember(value::Name, const value::Value&) override { return false; }
  std::string toText() const override { return "GunAccessor"; }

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
  double shotBearingAngularVelocity = 0;
  double shotDirectionAngularVelocity = 0;
  GunAccessor& accessor;
  Actor* parentActor = nullptr;

  // The accessor as a value, ready to bind to `shot` without allocating.
  const value::Value& accessorValue() const { return _accessorValue; }

  void reset();

  static hostkit::memory::GxPool<Gun>& pool();

 private:
  value::Value _accessorValue;
};

}  // namespace bloc
