#pragma once
// The read-only view of an actor that pattern expressions see as `this`:
// positions in play-field pixels (relative to the binding parent while
// bound), velocities in pixels per frame, angles in pattern degrees (0 up,
// 90 right).

#include <string>
#include <string_view>

#include "bloc/Actor.h"
#include "bloc/Vector.h"
#include "value/Objects.h"

namespace actor {

class ActorAdapter;

class ActorAccessor final : public value::HostObject, public bloc::ActorAccessor {
 public:
  // The first one made builds the table of names expressions read, so that no read in play
  // allocates it.
  explicit ActorAccessor(ActorAdapter& adapter);
  ActorAdapter& adapter;

  double get_x() const;
  double get_y() const;
  double get_vx() const;
  double get_vy() const;
  double get_speed() const;
  double get_distance() const;
  double get_bearing() const;
  double get_direction() const;
  double get_move_speed() const;
  double get_move_direction() const;
  double get_direction_to_target() const;
  int get_frame_count() const;
  // The actor's position vector itself (live, not a copy).
  bloc::Vector& get_position() const;
  ActorAdapter& get_adapter() const { return adapter; }

  // An unknown name reads null. Nothing can be written: writing any name
  // raises "Invalid field:<name>". That holds for `adapter` too, so that a
  // pattern cannot point `this` at another actor's adapter.
  value::Value getProperty(std::string_view name) override;
  bool setProperty(std::string_view name, const value::Value&) override;
  value::Value getMember(value::Name name) override;
  bool setMember(value::Name name, const value::Value& v) override { return setProperty(name.str(), v); }
  std::string toText() const override { return "ActorAccessor"; }

  // What expressions read as `position` and `adapter`: a live view of the
  // position vector (x, y, length, angle) and a handle of the adapter; made on
  // first read.
  const value::Value& positionValue();
  const value::Value& adapterValue();

 private:
  value::Value _positionValue;
  value::Value _adapterValue;
};

}  // namespace actor
