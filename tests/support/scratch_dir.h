#pragma once
// A folder of the running test's own under the system's temporary folder, named by the program's
// random seed and the test, so that programs run at once never share one: made empty.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace test_support {

inline std::filesystem::path freshScratchDir(const std::string& prefix) {
  const auto* unit = ::testing::UnitTest::GetInstance();
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      (prefix + "-" + std::to_string(unit->random_seed()) + "-" + unit->current_test_info()->name());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace test_support
