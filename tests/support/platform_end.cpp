// Linked into every test program that may start the platform: after the last test the platform
// ends the way the program's main ends it, so that only the main thread is alive when the process
// exits and the leak check runs.
#include <gtest/gtest.h>

#include "hostkit/app/Application.h"

namespace {

class PlatformEnd : public ::testing::Environment {
 public:
  void TearDown() override { hostkit::app::Application::endPlatform(); }
};

[[maybe_unused]] ::testing::Environment* const kPlatformEnd = ::testing::AddGlobalTestEnvironment(new PlatformEnd);

}  // namespace
