#pragma once
// A test with an interpreter that knows the pattern language's `math`; the
// language's own random source is back after each test.

#include <gtest/gtest.h>

#include "bloc/BlocMath.h"
#include "bloc/Utility.h"
#include "minscript/Interp.h"

namespace math_support {

class MathWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    bloc::initRuntime();
    interp.variables.set("math", bloc::BlocMath::classValue());
  }
  void TearDown() override { bloc::BlocMath::setRandomSource({}); }
  minscript::Interp interp;
};

}  // namespace math_support
