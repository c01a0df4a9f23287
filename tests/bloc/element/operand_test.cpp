#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "../Trees.h"
#include "bloc/BlocMath.h"
#include "bloc/Gun.h"
#include "bloc/testing/TestActor.h"

namespace {

using namespace trees;
using bloc::BlocMath;
using bloc::Gun;
using bloc::testing::TestActor;
using bloc::testing::TestWorld;

// A getter the operand elements do not know: it hands on to the usual one,
// so that an element holding it takes the general path, through the virtual
// call, to the same vector.
class HandingOn final : public AbstractVectorGetter {
 public:
  explicit HandingOn(const AbstractVectorGetter& getter) : _getter(getter) {}
  Vector& get(bloc::Actor& actor, Element& element) const override { return _getter.get(actor, element); }

 private:
  const AbstractVectorGetter& _getter;
};

std::string numbers(Vector& v) {
  char text[100];
  std::snprintf(text, sizeof text, " (%a %a)", v.get_x(), v.get_y());
  return text;
}

// Every frame, the exact numbers of the actor's vectors and of the gun its
// shot elements use, then the world's log (the fired bullets' start).
std::vector<std::string> trace(const PatternPtr& top, int frames) {
  std::uint32_t seed = 777;
  BlocMath::setRandomSource([seed]() mutable { return seed = seed * 1664525u + 1013904223u; });
  std::vector<std::string> out;
  {
    TestWorld world;
    TestActor& actor = world.spawn();
    actor.position.setCartesian(3, -2);
    actor.velocity.setPolar(1.5, 0.4);
    actor.start(top);
    for (int f = 0; f < frames; ++f) {
      world.runFrame();
      Gun& gun = bloc::element::currentGun(actor, actor.globalElement());
      out.push_back(std::to_string(f) + numbers(actor.position) + numbers(actor.velocity) + numbers(gun.shotPosition) +
                    numbers(gun.shotVelocity));
    }
    for (const auto& entry : world.log)
      out.push_back(std::to_string(entry.frame) + " #" + std::to_string(entry.actor) + " " + entry.text);
  }
  BlocMath::setRandomSource({});
  return out;
}

// The usual getters are read without their virtual call; whatever vector and
// change, the run must be exactly the one through the call.
TEST(OperandElements, UsualGettersGiveWhatTheirCallGives) {
  bloc::initRuntime();
  using namespace bloc::element::length_element;
  using namespace bloc::element::angle_element;
  using namespace bloc::element::vector_element;
  struct Getter {
    const char* what;
    const AbstractVectorGetter& getter;
  } getters[] = {
      {"position", VectorGetters::positionGetter},
      {"velocity", VectorGetters::velocityGetter},
      {"shot position", VectorGetters::shotPositionGetter},
      {"shot velocity", VectorGetters::shotVelocityGetter},
  };
  struct Change {
    const char* what;
    std::function<E(const AbstractVectorGetter&)> make;
  } changes[] = {
      {"length added",
       [](const AbstractVectorGetter& g) {
         return std::make_shared<NoWaitLengthElement>(ElementName::speed_element, Operation::add_operation,
                                                      expr("0.25 + math.random(0.5)"), g, FloatGetters::lengthGetter,
                                                      FloatOperators::addFloat);
       }},
      {"length set",
       [](const AbstractVectorGetter& g) {
         return std::make_shared<NoWaitLengthElement>(ElementName::speed_element, Operation::set_operation, num(2.5), g,
                                                      FloatGetters::lengthGetter, FloatOperators::setFloat);
       }},
      {"angle subtracted",
       [](const AbstractVectorGetter& g) {
         return std::make_shared<NoWaitChangeAngleElement>(ElementName::direction_element,
                                                           Operation::subtract_operation, num(13), g,
                                                           AngleGetters::angleGetter, AngleOperators::subtractAngle);
       }},
      {"vector added",
       [](const AbstractVectorGetter& g) {
         return std::make_shared<NoWaitVectorElement>(
             ElementName::velocity_element, cartesian(0.3, -0.2), Operation::add_operation, g,
             VectorOperators::addVector, ReferenceSetters::nullReferenceSetter, VectorGetters::nullVectorGetter);
       }},
  };
  for (const Getter& g : getters) {
    HandingOn handingOn(g.getter);
    for (const Change& c : changes) {
      // In the root and in a shot element of its own, among a turn rate and fire.
      auto tree = [&](const AbstractVectorGetter& getter) {
        return pattern(seq({rate(ElementName::direction_angular_velocity_element, Operation::set_operation, num(3)),
                            c.make(getter), shot(seq({loop(4, seq({c.make(getter), fire(), waitFor(2)})), fire()})),
                            endless(seq({c.make(getter), fire(), waitFor(3)}))}));
      };
      std::vector<std::string> usual = trace(tree(g.getter), 30), general = trace(tree(handingOn), 30);
      ASSERT_EQ(usual.size(), general.size()) << g.what << ", " << c.what;
      for (std::size_t i = 0; i < usual.size(); ++i)
        ASSERT_EQ(usual[i], general[i]) << g.what << ", " << c.what << ": line " << i;
    }
  }
}

}  // namespace
