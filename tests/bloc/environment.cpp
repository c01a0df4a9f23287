// Every test of this program runs with the pattern runtime's shared objects
// and pools in place, as the game has them from start-up on; the program's
// shut-down drops them at the end.
#include <gtest/gtest.h>

#include "bloc/Utility.h"

namespace {

class BlocRuntime : public ::testing::Environment {
 public:
  void SetUp() override { bloc::initRuntime(); }
  void TearDown() override { bloc::releaseRuntime(); }
};

[[maybe_unused]] ::testing::Environment* const runtime = ::testing::AddGlobalTestEnvironment(new BlocRuntime);

}  // namespace
