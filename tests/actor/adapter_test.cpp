/*
 * Checks what an actor's adapter offers to its script expressions and patterns. Expressions run
 * through the adapter's interpreter, where "this" reads the actor's position, motion and adapter
 * but cannot be assigned to. Other tests run patterns and follow variables across a reset, the
 * start of a fired shot, the return of guns to their pool and the storing of commands. Each test
 * makes the armies before it spawns an actor, and those with patterns build them before that.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "actor/ActorAccessor.h"
#include "bloc/BlocMath.h"
#include "field_support.h"
#include "minscript/Interp.h"
#include "minscript/Parser.h"

namespace {

using namespace fieldtest;

// Runs an expression in the actor's own interpreter and turns the result into a number, so
// variables set by the actor's pattern are visible to it.
class Adapter : public Field {
 protected:
  double eval(ActorSprite& a, const std::string& text) {
    minscript::Parser parser;
    return bloc::toNumber(a.adapter.expressionInterpreter().execute(parser.parseString(text)));
  }
};

// One row: the actor's position (px, py), its velocity (vx, vy), an expression and the number it
// must give.
struct AccessorCase {
  double px, py, vx, vy;
  const char* expression;
  double expected;
};

class AccessorTable : public Adapter, public ::testing::WithParamInterface<AccessorCase> {};

TEST_P(AccessorTable, ThisReadsTheActorInPatternUnits) {
  const AccessorCase& c = GetParam();
  makeArmies();
  Agent& a = spawn(*enemy, c.px, c.py);
  a.motionVelocity.setCartesian(c.vx, c.vy);
  EXPECT_NEAR(eval(a, c.expression), c.expected, 1e-9) << c.expression << " at " << c.px << "," << c.py;
}

// Angles are in degrees with 0 up and 90 to the right, y growing downwards: the arctangent of y
// and x, plus 90. At (-100, -100) that is -135 + 90 = -45, not 315, while (-100, 0) gives 180 + 90
// = 270. At the origin the arctangent is 0, so the bearing is 90.
INSTANTIATE_TEST_SUITE_P(
    Table, AccessorTable,
    ::testing::Values(AccessorCase{0, -100, 0, 0, "this.bearing", 0}, AccessorCase{0, -100, 0, 0, "this.distance", 100},
                      AccessorCase{100, 0, 0, 0, "this.bearing", 90}, AccessorCase{0, 100, 0, 0, "this.bearing", 180},
                      AccessorCase{-100, 0, 0, 0, "this.bearing", 270},
                      AccessorCase{-100, -100, 0, 0, "this.bearing", -45}, AccessorCase{0, 0, 0, 0, "this.bearing", 90},
                      AccessorCase{0, 0, 0, 3, "this.direction", 180}, AccessorCase{0, 0, 0, 3, "this.speed", 3},
                      AccessorCase{0, 0, 0, 3, "this.vy", 3}, AccessorCase{7, -2, 0, 0, "this.x + this.y", 5},
                      AccessorCase{100, 0, 0, 0, "this.direction_to_target", 270},
                      AccessorCase{0, 0, 0, 0, "this.frame_count", 0}, AccessorCase{0, 0, 0, 0, "math.PI", M_PI},
                      AccessorCase{7, -2, 0, 4, "this.get_x() * 10 + this.get_speed()", 74},
                      AccessorCase{7, -2, 0, 0, "this.position.x * 10 + this.position.y", 68},
                      AccessorCase{0, -100, 0, 0, "this.get_position().length", 100}));

// A full turn of 360 degrees plus the offset of 90 reads as 450. An angle worked out from x and y
// would have come back as 90, so this shows that the stored angle itself is used.
TEST_F(Adapter, AStoredPolarAngleIsNotReduced) {
  makeArmies();
  Agent& a = spawn(*enemy, 0, 0);
  a.motionVelocity.setPolar(1, 2 * M_PI);
  EXPECT_NEAR(eval(a, "this.direction"), 450, 1e-9);
}

TEST_F(Adapter, ABoundActorReadsRelativeButAimsFromWhereItIs) {
  makeArmies();
  Agent& parent = spawn(*enemy, 100, 0);
  Agent& child = spawn(*enemy, 0, 0);
  child.position.setRelative(parent.position);
  // The position is now relative, so these coordinates are an offset from the parent: the child
  // stands at (100, -50) on the field, yet distance and bearing use (0, -50).
  child.position.setCartesian(0, -50);
  EXPECT_NEAR(eval(child, "this.distance"), 50, 1e-9);
  EXPECT_NEAR(eval(child, "this.bearing"), 0, 1e-9);
  // From (100, -50) to the centre.
  EXPECT_NEAR(eval(child, "this.direction_to_target"), std::atan2(50, -100) * 180 / M_PI + 90, 1e-9);
}

TEST_F(Adapter, TheAccessorCannotBeWritten) {
  makeArmies();
  Agent& a = spawn(*enemy, 0, 0);
  minscript::Parser parser;
  // A listed name, the adapter and a name the accessor does not know.
  for (const char* name : {"x", "adapter", "no_such_member"}) {
    // Stays empty when nothing is thrown, so an assignment that succeeded would fail the
    // comparison below.
    std::string message;
    try {
      a.adapter.expressionInterpreter().execute(parser.parseString(std::string("this.") + name + " = 3"));
    } catch (const value::Thrown& e) {
      message = e.value().isString() ? e.value().asString() : "not a text";
    }
    EXPECT_EQ(message, std::string("Invalid field:") + name);
  }
  EXPECT_DOUBLE_EQ(a.position.get_x(), 0);
  EXPECT_EQ(&a.adapter.accessor().get_adapter(), &a.adapter);
  // Reading an unknown name gives null, whereas writing one raises an error.
  EXPECT_TRUE(a.adapter.accessor().getProperty("no_such_member").isNull());
}

// `position` is the actor's own vector, read live; `adapter` is its adapter.
TEST_F(Adapter, ThePositionIsLiveAndTheAdapterIsItsOwn) {
  makeArmies();
  Agent& a = spawn(*enemy, 10, 20);
  ActorAccessor& accessor = a.adapter.accessor();
  EXPECT_EQ(&accessor.get_position(), &a.position);
  EXPECT_EQ(&accessor.get_adapter(), &a.adapter);
  minscript::Parser parser;
  // Taken before the actor moves, so the reads below show whether the value follows the vector or
  // holds a copy of the old one.
  value::Value position = a.adapter.expressionInterpreter().execute(parser.parseString("this.position"));
  a.position.setCartesian(-3, 4);
  EXPECT_EQ(bloc::toNumber(position.asHost().getProperty("x")), -3);
  // The vector (-3, 4) has length 5.
  EXPECT_EQ(bloc::toNumber(position.asHost().getProperty("length")), 5);
  value::Value adapter = a.adapter.expressionInterpreter().execute(parser.parseString("this.adapter"));
  EXPECT_EQ(adapter.asHost().toText(), "ActorAdapter");
  // Reading twice gives the same objects: nothing is made per read.
  EXPECT_EQ(&a.adapter.expressionInterpreter().execute(parser.parseString("this.get_position()")).asHost(),
            &position.asHost());
  EXPECT_ANY_THROW(a.adapter.expressionInterpreter().execute(parser.parseString("this.adapter = 1")));
  EXPECT_ANY_THROW(a.adapter.expressionInterpreter().execute(parser.parseString("this.position.x = 1")));
  // Still -3: the refused assignment left the vector alone.
  EXPECT_EQ(a.position.get_x(), -3);
}

// A reset releases the pattern side but not the interpreter's variables.
TEST_F(Adapter, PatternVariablesOutliveAReset) {
  buildPatterns("patterns: {p: [{variable: {name: speed_change, value: 7}}, {wait: 10}]}\n");
  makeArmies();
  Agent& a = spawn(*enemy, 5, 0, pattern("p"));
  // The actor is born in the first frame and its pattern runs in the second, which sets the
  // variable.
  frame(2);
  ASSERT_EQ(eval(a, "speed_change"), 7);
  a.resetContents();
  EXPECT_EQ(a.adapter.subThreadCount(), 0u);
  EXPECT_EQ(eval(a, "speed_change"), 7);
  // The interpreter also still reads this actor after the reset, as the new position shows.
  a.position.setCartesian(-4, 0);
  EXPECT_EQ(eval(a, "this.x"), -4);
}

TEST_F(Adapter, AnUnboundShotStartsAtTheGunAndAnUnknownEventIsIgnored) {
  buildPatterns(R"(
patterns:
  gun:
    - shot_position: [set, 10, 90]
    - shot_velocity: [set, 4, 180]
    - event: nobody_listens
    - fire: {hide: true}
)");
  makeArmies();
  spawn(*enemy, 30, 40, pattern("gun"));
  frame(2);
  Bullet* b = enemy->bullets.members[0];
  ASSERT_TRUE(b->get_exists());
  EXPECT_FALSE(b->_isBinded);
  // The gun's offset of 10 at 90 degrees is (10, 0), so a firer at (30, 40) gives (40, 40).
  EXPECT_NEAR(b->position.get_x(), 40, 1e-9);
  EXPECT_NEAR(b->position.get_y(), 40, 1e-9);
  EXPECT_NEAR(b->motionVelocity.get_y(), 4, 1e-9);
  // The shot has not moved yet. Its previous position is set one velocity step back, 40 - 4 = 36.
  EXPECT_NEAR(b->previousPosition.get_y(), 36, 1e-9);
  EXPECT_TRUE(b->isHidden);
  EXPECT_FALSE(b->get_visible());
  // Hiding affects only what is seen: the shot is active all the same.
  EXPECT_TRUE(b->get_active());
}

// Runs the same pattern twice on the same actor and compares the pool's size before and after the
// second round. Both sizes are read just after setBlocPattern, so guns held by a freshly set
// pattern count equally in each.
TEST_F(Adapter, ShotGunsGoBackToThePoolWhenTheirShotEnds) {
  buildPatterns(R"(
patterns:
  shots:
    - loop: {count: 5, pattern: [{shot: [{shot_velocity: [set, 1, 0]}, {fire: }, {wait: 1}]}]}
    - wait: 2
)");
  makeArmies();
  Agent& a = spawn(*enemy, 0, 0, pattern("shots"));
  auto pooled = [] { return bloc::Gun::pool().length(); };
  int before = 0;
  for (int round = 0; round < 2; ++round) {
    // The first round may make what is made once; the second must balance.
    if (round == 1) before = pooled();
    frame(6);
    if (round == 1) {
      EXPECT_LT(pooled(), before) << "a shot's gun is out";
    }
    frame(6);
    EXPECT_TRUE(a.adapter.hasCompletedPattern);
    EXPECT_EQ(a.adapter.gunCount(), 0u) << "the root shot ended too";
    observer.enqueueDeath(a);
    frame();
    // The freed slot must come back as the same actor, or the second round would set its pattern
    // on an actor that is not in play.
    ASSERT_EQ(enemy->newAgent(), &a);
    a.adapter.setBlocPattern(pattern("shots"));
  }
  EXPECT_EQ(pooled(), before) << "every gun came back";
}

// Commands are compared as exact text, so "Fire" does not match a held "fire".
TEST_F(Adapter, ACommandTextHeldAlreadyIsNotAddedTwice) {
  makeArmies();
  Agent& a = spawn(*enemy, 0, 0);
  a.adapter.receiveCommand("fire");
  a.adapter.receiveCommand("fire");
  EXPECT_EQ(a.adapter.receivedCommands().size(), 1u);
  EXPECT_TRUE(a.adapter.hasReceivedCommand("fire"));
  EXPECT_FALSE(a.adapter.hasReceivedCommand("Fire"));
}

}  // namespace
