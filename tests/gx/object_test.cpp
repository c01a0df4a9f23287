/*
 * Checks the life cycle of the basic object and the motion, bookkeeping, ownership and by-name
 * access of the positioned one. Small subclasses override the setters to log or count calls and
 * then pass them on, which proves that kill, update, reset and the property table write through
 * the virtual setters rather than into the fields. One update moves an object by the mean of its
 * old and new velocity, and the motion table is built on that. The pool checks measure lengths
 * around destroy and destruction, so the order of those statements matters.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "gx/GxBasic.h"
#include "gx/GxObject.h"
#include "gx/tile/GxBaseTilemap.h"
#include "value/Value.h"

using gx::GxBasic;
using gx::GxObject;
using gx::math::GxPoint;
using gx::math::GxRect;

namespace {

// Logs before delegating, so the entries keep the order in which the base class calls its setters.
struct FlagLog : GxBasic {
  std::vector<std::string> calls;
  bool set_exists(bool v) override {
    calls.push_back(std::string("exists=") + (v ? "1" : "0"));
    return GxBasic::set_exists(v);
  }
  bool set_alive(bool v) override {
    calls.push_back(std::string("alive=") + (v ? "1" : "0"));
    return GxBasic::set_alive(v);
  }
};

// Counts writes through the position setters.
struct Tracked : GxObject {
  using GxObject::GxObject;
  // Writes made during construction are not counted: a virtual call from the base constructor does
  // not reach this override.
  int xWrites = 0;
  int yWrites = 0;
  double set_x(double v) override {
    ++xWrites;
    return GxObject::set_x(v);
  }
  double set_y(double v) override {
    ++yWrites;
    return GxObject::set_y(v);
  }
};

}  // namespace

TEST(CoreBasic, LifeCycleGoesThroughTheSetters) {
  FlagLog b;
  EXPECT_EQ(b.ID, -1);
  EXPECT_EQ(b.gxType, gx::GxBasicKind::KIND_NONE);
  EXPECT_EQ(b.get_cameras(), GxBasic::defaultCameras());
  b.set_active(false);
  b.kill();
  EXPECT_FALSE(b.get_alive());
  EXPECT_FALSE(b.get_exists());
  b.revive();
  EXPECT_TRUE(b.get_alive());
  EXPECT_TRUE(b.get_exists());
  EXPECT_FALSE(b.get_active());
  EXPECT_TRUE(b.get_visible());
  b.kill();
  b.destroy();
  b.destroy();
  EXPECT_FALSE(b.get_alive());
  // Three pairs come from kill, revive and kill, each setting alive before exists. The last two
  // entries are the two destroy() calls, which write exists again but leave alive alone.
  EXPECT_EQ(b.calls, (std::vector<std::string>{"alive=0", "exists=0", "alive=1", "exists=1", "alive=0", "exists=0",
                                               "exists=0", "exists=0"}));

  gx::GxCameraList none;
  // Gives the object a list of its own. The destroy() below must drop this pointer, after which
  // the default cameras are returned again.
  b._cameras = &none;
  EXPECT_EQ(b.get_cameras(), &none);
  b.destroy();
  EXPECT_EQ(b.get_cameras(), GxBasic::defaultCameras());
}

TEST(CoreObject, NewObjectDefaults) {
  GxObject o(1, 2, 3, 4);
  EXPECT_EQ(o.gxType, gx::GxBasicKind::KIND_OBJECT);
  EXPECT_EQ(o.get_x(), 1);
  EXPECT_EQ(o.get_height(), 4);
  EXPECT_EQ(o.last->get_x(), 1);
  EXPECT_EQ(o.last->get_y(), 2);
  EXPECT_FALSE(o.pixelPerfectPosition);
  EXPECT_EQ(o.get_allowCollisions(), 0x1111);
  EXPECT_EQ(o.maxVelocity->get_x(), 10000);
  EXPECT_EQ(o.maxVelocity->get_y(), 10000);
  EXPECT_EQ(o.maxAngular, 10000);
  EXPECT_EQ(o.scrollFactor->get_x(), 1);
  EXPECT_EQ(o.scrollFactor->get_y(), 1);
  EXPECT_EQ(o.mass, 1);
  EXPECT_EQ(o.health, 1);
  EXPECT_FALSE(o.pixelPerfectRender.has_value());
  // Solid is a shorthand for the collision sides: false clears them to NONE and true sets ANY.
  o.set_solid(false);
  EXPECT_EQ(o.get_allowCollisions(), GxObject::NONE);
  o.set_solid(true);
  EXPECT_EQ(o.get_allowCollisions(), GxObject::ANY);
}

// One update of an object at x 0 with the given motion on the horizontal axis.
TEST(CoreObject, MotionIntegrationTable) {
  const double dt = 1.0 / 60;
  struct Case {
    const char* name;
    double v, a, d, max;
    double x, vAfter;
  };
  // Position uses the mean of the velocity before and after the step. Drag 600 takes 600 / 60 = 10
  // off a speed of 100, leaving 90, so x is 95 * dt. Clamping comes before the mean: acceleration
  // from 0 would reach 10, max 5 cuts it to 5, and x is 2.5 * dt. A max of 0 means no limit.
  std::vector<Case> cases = {
      {"constant velocity", 100, 0, 0, 10000, 100 * dt, 100},
      {"drag stops at zero", 10, 0, 600, 10000, 5 * dt, 0},
      {"drag slows", 100, 0, 600, 10000, 95 * dt, 90},
      {"drag on negative", -100, 0, 600, 10000, -95 * dt, -90},
      {"acceleration clamped", 0, 600, 0, 5, 2.5 * dt, 5},
      {"acceleration", 0, 600, 0, 10000, 5 * dt, 10},
      {"acceleration switches drag off", 0, 600, 100000, 10000, 5 * dt, 10},
      {"no limit with max 0", 20000, 600, 0, 0, 20005 * dt, 20010},
      {"max clamps velocity", 20000, 0, 0, 10000, 15000 * dt, 10000},
      {"negative clamped", -50, -600, 0, 40, -45 * dt, -40},
  };
  for (const Case& c : cases) {
    // Both axes run the same rows, and the axis left at rest must stay at 0.
    for (bool vertical : {false, true}) {
      GxObject o;
      GxPoint* p[] = {o.velocity, o.acceleration, o.drag, o.maxVelocity};
      double values[] = {c.v, c.a, c.d, c.max};
      for (int i = 0; i < 4; ++i) vertical ? p[i]->set_y(values[i]) : p[i]->set_x(values[i]);
      o.update(dt);
      double pos = vertical ? o.get_y() : o.get_x();
      double other = vertical ? o.get_x() : o.get_y();
      double vel = vertical ? o.velocity->get_y() : o.velocity->get_x();
      EXPECT_NEAR(pos, c.x, 1e-12) << c.name << (vertical ? " (y)" : " (x)");
      EXPECT_EQ(other, 0) << c.name;
      EXPECT_NEAR(vel, c.vAfter, 1e-9) << c.name << (vertical ? " (y)" : " (x)");
    }
  }
}

TEST(CoreObject, AngularMotionAndSetterOrder) {
  struct AngleLog : Tracked {
    std::vector<double> angles;
    double set_angle(double v) override {
      angles.push_back(v);
      return GxObject::set_angle(v);
    }
  } o;
  o.angularVelocity = 10;
  o.angularAcceleration = 60;
  o.velocity->set(60, -60);
  // Angular velocity gains 60 * 0.5 = 30 and goes from 10 to 40. The angle and each coordinate are
  // written once per update, so an override sees a single final value.
  o.update(0.5);
  EXPECT_DOUBLE_EQ(o.get_angle(), 25 * 0.5);  // mid-step angular velocity 25
  EXPECT_DOUBLE_EQ(o.angularVelocity, 40);
  EXPECT_EQ(o.angles.size(), 1u);
  EXPECT_EQ(o.xWrites, 1);
  EXPECT_EQ(o.yWrites, 1);
  EXPECT_DOUBLE_EQ(o.get_x(), 30);
  EXPECT_DOUBLE_EQ(o.get_y(), -30);
}

TEST(CoreObject, UpdateWithoutMovesKeepsBookkeeping) {
  GxObject o(5, 6);
  o.set_moves(false);
  o.velocity->set(100, 100);
  o.angularVelocity = 90;
  o.touching = GxObject::LEFT;
  // Moves x away from last, which still holds 5, so the check for 7 below shows that update()
  // copies the position even when moves is off.
  o.set_x(7);
  o.update(1.0 / 60);
  EXPECT_EQ(o.get_x(), 7);
  EXPECT_EQ(o.velocity->get_x(), 100);
  EXPECT_EQ(o.get_angle(), 0);
  EXPECT_EQ(o.last->get_x(), 7);
  EXPECT_EQ(o.wasTouching, GxObject::LEFT);
  EXPECT_EQ(o.touching, GxObject::NONE);
}

TEST(CoreObject, ResetAndPositions) {
  Tracked o(1, 1);
  o.velocity->set(3, 4);
  o.acceleration->set(5, 5);
  o.touching = o.wasTouching = GxObject::ANY;
  o.kill();
  // reset() revives the object, puts last at the new position so that no movement is left over,
  // and clears velocity and touch flags. Acceleration is kept.
  o.reset(10, 20);
  EXPECT_TRUE(o.get_exists());
  EXPECT_TRUE(o.get_alive());
  EXPECT_EQ(o.last->get_x(), 10);
  EXPECT_EQ(o.last->get_y(), 20);
  EXPECT_EQ(o.velocity->get_x(), 0);
  EXPECT_EQ(o.acceleration->get_x(), 5);
  EXPECT_EQ(o.touching | o.wasTouching, GxObject::NONE);
  EXPECT_EQ(o.xWrites, 1);
  o.setPosition();
  EXPECT_EQ(o.get_x(), 0);
  EXPECT_EQ(o.get_y(), 0);

  // Half of each size is added to the position, sign included: 0 + 4 / 2 = 2 and 0 - 6 / 2 = -3.
  o.set_width(4);
  o.set_height(-6);
  GxPoint* mid = o.getMidpoint();
  EXPECT_EQ(mid->get_x(), 2);
  EXPECT_EQ(mid->get_y(), -3);
  // Passing a point makes getPosition fill and return that same point, so the single put() below
  // is enough.
  GxPoint* pos = o.getPosition(mid);
  EXPECT_EQ(pos, mid);
  EXPECT_EQ(pos->get_x(), 0);
  mid->put();
}

TEST(CoreObject, DestroyReturnsOwnedPointsAndRectangle) {
  auto* o = new GxObject();
  // Counted after construction, when the object already holds its points, so the growth after
  // destroy() is exactly what it owned.
  int points = GxPoint::get_pool().length();
  int rects = GxRect::get_pool().length();
  o->destroy();
  EXPECT_EQ(GxPoint::get_pool().length(), points + 7);
  EXPECT_EQ(GxRect::get_pool().length(), rects + 1);
  EXPECT_EQ(o->velocity, nullptr);
  EXPECT_EQ(o->last, nullptr);
  EXPECT_EQ(o->_rect, nullptr);
  EXPECT_FALSE(o->get_exists());
  delete o;
  // The destructor must not return the points a second time after destroy().
  EXPECT_EQ(GxPoint::get_pool().length(), points + 7);

  // An object freed without destroy gives its points back too.
  int before = GxPoint::get_pool().length();
  { GxObject scoped; }
  // The pool held at least the seven points returned above, so the scoped object could borrow from
  // it and the length balances.
  EXPECT_EQ(GxPoint::get_pool().length(), before);
}

TEST(CoreObject, MembersByNameGoThroughSetters) {
  Tracked o;
  const auto& table = o.propertyTable();
  const auto* x = table.find("x");
  ASSERT_NE(x, nullptr);
  x->set(o, value::Value(12));
  EXPECT_EQ(o.get_x(), 12);
  EXPECT_EQ(o.xWrites, 1);
  EXPECT_EQ(x->get(o).asNumber(), 12);

  const auto* velocity = table.find("velocity");
  ASSERT_NE(velocity, nullptr);
  // A nested point is reached as a property host of its own. It is the object's own point, not a
  // copy, so the write to y below shows in o.velocity.
  gx::util::IGxPropertyHost* v = velocity->object(o);
  ASSERT_EQ(v, o.velocity);
  v->propertyTable().find("y")->set(*v, value::Value(-3));
  EXPECT_EQ(o.velocity->get_y(), -3);

  const auto* visible = table.find("visible");
  ASSERT_NE(visible, nullptr);
  // A number is accepted for a flag, with 0 read as false.
  visible->set(o, value::Value(0));
  EXPECT_FALSE(o.get_visible());
  for (const char* name : {"y", "width", "height", "angle", "mass", "elasticity", "health", "angularVelocity",
                           "maxVelocity", "scrollFactor", "ID"})
    EXPECT_NE(table.find(name), nullptr) << name;
}
