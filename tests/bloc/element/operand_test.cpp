#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bloc/BlocMath.h"
#include "bloc/Gun.h"
#include "bloc/StateManager.h"
#include "bloc/testing/TestActor.h"
#include "bloc/testing/Trees.h"

namespace {

using namespace bloc::testing::trees;
using bloc::Gun;
using bloc::testing::TestActor;

// Everything an operand element may change: the actor's and its root gun's
// vectors (stored numbers) and turn rates.
struct Quantities {
  double vectors[4][2];  // in the order of OperandVector
  double rates[4];       // bearing, direction, shot bearing, shot direction
};

Vector& vectorOf(TestActor& actor, OperandVector which) {
  Gun& gun = currentGun(actor, actor.globalElement());
  switch (which) {
    case OperandVector::position: return actor.position;
    case OperandVector::velocity: return actor.velocity;
    case OperandVector::shot_position: return gun.shotPosition;
    case OperandVector::shot_velocity: return gun.shotVelocity;
  }
  return actor.velocity;
}

double& rateOf(TestActor& actor, OperandVector which) {
  Gun& gun = currentGun(actor, actor.globalElement());
  switch (which) {
    case OperandVector::position: return actor.get_bearingAngularVelocity();
    case OperandVector::velocity: return actor.get_directionAngularVelocity();
    case OperandVector::shot_position: return gun.shotBearingAngularVelocity;
    case OperandVector::shot_velocity: return gun.shotDirectionAngularVelocity;
  }
  return actor.get_directionAngularVelocity();
}

Quantities read(TestActor& actor) {
  Quantities q{};
  for (int i = 0; i < 4; ++i) {
    Vector& v = vectorOf(actor, OperandVector(i));
    q.vectors[i][0] = v.get_x();
    q.vectors[i][1] = v.get_y();
    q.rates[i] = rateOf(actor, OperandVector(i));
  }
  return q;
}

// The angle difference brought into (-pi, pi].
double angleDifference(double a, double b) { return std::remainder(a - b, 2 * bloc::Utility::PI); }

// Every operand keyword, with each operation, at once and over frames: the
// quantity it names goes in equal steps from where it stood to where the
// operation puts it (a set to the value, an add or subtract by it; an angle
// set by the shorter turn), the element finishes with the last step, and
// nothing else changes.
TEST(OperandElements, EveryKeywordChangesWhatItNamesAndNothingElse) {
  bloc::initRuntime();
  const double kLength = 0.25, kDegrees = 7.5, kRate = 1.5, kX = 0.7, kY = -1.3;
  for (int n = 0; n < 16; ++n) {
    const ElementName name = ElementName(n);
    const OperandFamily family = operandFamily(name);
    const OperandVector which = operandVector(name);
    for (Operation op : {Operation::set_operation, Operation::add_operation, Operation::subtract_operation}) {
      for (int frames : {0, 3}) {
        SCOPED_TRACE(std::string(keywordOf(name)) + " op " + std::to_string(int(op)) + " frames " +
                     std::to_string(frames));
        E e;
        switch (family) {
          case OperandFamily::vector: e = vec(name, op, cartesian(kX, kY), frames); break;
          case OperandFamily::length: e = length(name, op, num(kLength), frames); break;
          case OperandFamily::angle: e = angle(name, op, num(kDegrees), frames); break;
          case OperandFamily::angular_velocity: e = rate(name, op, num(kRate), frames); break;
        }
        TestActor actor;
        actor.start(pattern(waitFor(1)));
        actor.position.setCartesian(3, -2);
        actor.velocity.setPolar(1.5, 0.4);
        vectorOf(actor, OperandVector::shot_position).setCartesian(0.5, 1);
        vectorOf(actor, OperandVector::shot_velocity).setPolar(2, -1);
        for (int i = 0; i < 4; ++i) rateOf(actor, OperandVector(i)) = 0.01 * (i + 1);
        e->prepareState(actor.records());

        const Quantities before = read(actor);
        Vector& target = vectorOf(actor, which);
        const double sign = op == Operation::subtract_operation ? -1 : 1;
        // Where the quantity stands before and where it ends: (x, y), a
        // length, an angle or a rate.
        double start[2] = {}, end[2] = {};
        switch (family) {
          case OperandFamily::vector:
            start[0] = target.get_x(), start[1] = target.get_y();
            end[0] = op == Operation::set_operation ? kX : start[0] + sign * kX;
            end[1] = op == Operation::set_operation ? kY : start[1] + sign * kY;
            break;
          case OperandFamily::length:
            start[0] = target.get_length();
            end[0] = op == Operation::set_operation ? kLength : start[0] + sign * kLength;
            break;
          case OperandFamily::angle:
            start[0] = target.get_angle();
            end[0] = op == Operation::set_operation
                         ? start[0] + angleDifference(bloc::patternToRadians(kDegrees), start[0])
                         : start[0] + sign * kDegrees * bloc::Utility::TO_RADIANS;
            break;
          case OperandFamily::angular_velocity:
            start[0] = rateOf(actor, which);
            end[0] = op == Operation::set_operation ? kRate * bloc::Utility::TO_RADIANS
                                                    : start[0] + sign * kRate * bloc::Utility::TO_RADIANS;
            break;
        }
        const int steps = frames + 1;
        for (int k = 1; k <= steps; ++k) {
          ASSERT_EQ(e->run(actor), k == steps) << "step " << k;
          const double part = double(k) / steps;
          const double want0 = start[0] + part * (end[0] - start[0]), want1 = start[1] + part * (end[1] - start[1]);
          switch (family) {
            case OperandFamily::vector:
              EXPECT_NEAR(target.get_x(), want0, 1e-9) << "step " << k;
              EXPECT_NEAR(target.get_y(), want1, 1e-9) << "step " << k;
              break;
            case OperandFamily::length: EXPECT_NEAR(target.get_length(), want0, 1e-9) << "step " << k; break;
            case OperandFamily::angle:
              EXPECT_NEAR(angleDifference(target.get_angle(), want0), 0, 1e-9) << "step " << k;
              break;
            case OperandFamily::angular_velocity:
              EXPECT_NEAR(rateOf(actor, which), want0, 1e-12) << "step " << k;
              break;
          }
        }
        const Quantities after = read(actor);
        for (int i = 0; i < 4; ++i) {
          const bool named = OperandVector(i) == which;
          if (!(named && family != OperandFamily::angular_velocity)) {
            EXPECT_EQ(after.vectors[i][0], before.vectors[i][0]) << "vector " << i;
            EXPECT_EQ(after.vectors[i][1], before.vectors[i][1]) << "vector " << i;
          }
          if (!(named && family == OperandFamily::angular_velocity)) {
            EXPECT_EQ(after.rates[i], before.rates[i]) << "rate " << i;
          }
        }
      }
    }
  }
}

// A change's expression reads `math` as the actor's interpreter has it: once
// the actor's pattern set a `math` of its own, at once and over frames, the
// change takes what that one gives, not the math object's draw.
TEST(OperandElements, AnExpressionReadsTheActorsOwnMath) {
  bloc::initRuntime();
  bloc::BlocMath::setRandomSource([] { return 0x80000000u; });  // every draw 0.5
  for (int frames : {0, 3})
    for (bool own : {false, true}) {
      SCOPED_TRACE("frames " + std::to_string(frames) + (own ? " own math" : ""));
      TestActor actor;
      actor.start(
          pattern(length(ElementName::speed_element, Operation::set_operation, expr("math.random() * 8"), frames)));
      if (own) {
        minscript::Parser parser;
        actor.expressionInterpreter().execute(*parser.parseString("math = {random: function() return 0.25}"));
      }
      for (int step = 0; step <= frames; ++step) actor.step();
      EXPECT_DOUBLE_EQ(actor.velocity.get_length(), own ? 2 : 4);
    }
  bloc::BlocMath::setRandomSource({});
}

}  // namespace
