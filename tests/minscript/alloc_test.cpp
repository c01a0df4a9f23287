// Evaluating a typical pattern expression must not allocate: every actor
// evaluates such expressions every frame.
#include <gtest/gtest.h>

#include "HostFixtures.h"
#include "minscript/Interp.h"
#include "minscript/Parser.h"
#include "support/counting_new.h"

namespace {

using minscript::Interp;
using minscript::Parser;
using value::Value;

using counting_new::allocationsDuring;

TEST(InterpAllocation, TypicalPatternExpressionsAllocateNothing) {
  Interp interp;
  interp.variables.set("this", Value::host(value::make<fixtures::Probe>()));
  interp.variables.set("shot", Value::host(value::make<fixtures::Probe>()));
  interp.variables.set("math", Value::classValue(value::make<fixtures::TestMath>()));
  interp.variables.set("count", Value(12.5));
  Parser parser;
  const char* texts[] = {
      "180 + math.randomSigned(20)",       "this.direction_to_target + 15", "shot.speed * 0.5 - 2",
      "-330 + math.randomSigned(-70) * 2", "(this.x - shot.x) / 2 + count", "this.speed > 2 ? 10 : -10",
  };
  for (const char* text : texts) {
    minscript::ExprPtr tree = parser.parseString(text);
    interp.execute(*tree);  // the host objects build their member tables on first use
    double sum = 0;
    long n = allocationsDuring([&] {
      for (int i = 0; i < 100; ++i) sum += value::toFloat(interp.execute(*tree));
    });
    EXPECT_EQ(n, 0) << text;
    EXPECT_NE(sum, 0) << text;
  }
}

// The counter itself works: evaluations that build values do allocate.
TEST(InterpAllocation, CounterSeesAllocations) {
  Interp interp;
  Parser parser;
  minscript::ExprPtr tree = parser.parseString("[1, 2, 3]");
  EXPECT_GT(allocationsDuring([&] { interp.execute(*tree); }), 0);
}

}  // namespace
