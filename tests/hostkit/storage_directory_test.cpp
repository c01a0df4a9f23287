#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "hostkit/system/System.h"
#include "support/environment.h"

using hostkit::system::System;
namespace fs = std::filesystem;

namespace {

// Sets an environment variable for the scope, putting back what was there.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : _name(name) {
    if (const char* old = std::getenv(name)) _old = old;
    test_support::setEnvironment(name, value.c_str());
  }
  ~ScopedVariable() {
    if (_old)
      test_support::setEnvironment(_name, _old->c_str());
    else
      test_support::unsetEnvironment(_name);
  }

 private:
  const char* _name;
  std::optional<std::string> _old;
};

// XDG_DATA_HOME must be an absolute path; a relative or empty one is ignored as if it were not
// set, so the slots go under ~/.local/share and never under the working folder.
TEST(StorageDirectory, ARelativeOrEmptyDataHomeIsIgnored) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows keeps the slots under APPDATA; XDG_DATA_HOME means nothing there";
#endif
  const fs::path root = fs::temp_directory_path() / "storage_directory_test";
  fs::remove_all(root);
  const fs::path home = root / "home", work = root / "work";
  fs::create_directories(home);
  fs::create_directories(work);
  const fs::path before = fs::current_path();
  fs::current_path(work);
  ScopedVariable homeVariable("HOME", home.string());
  struct Case {
    const char* dataHome;
    const char* file;
  };
  for (const Case& c :
       {Case{"relative/data", "kestrune-relative"}, Case{"./data", "kestrune-dot"}, Case{"", "kestrune-empty"}}) {
    SCOPED_TRACE(std::string("XDG_DATA_HOME=") + c.dataHome);
    ScopedVariable dataHome("XDG_DATA_HOME", c.dataHome);
    const std::string storage = System::applicationStorageDirectory("Brenhollow", c.file);
    EXPECT_EQ(storage, (home / ".local/share/Brenhollow" / c.file).string() + "/");
    EXPECT_TRUE(fs::is_directory(storage));
    EXPECT_EQ((fs::status(storage).permissions() & fs::perms::all), fs::perms::owner_all);
  }
  EXPECT_TRUE(fs::is_empty(work)) << "nothing is made under the working folder";
  fs::current_path(before);
  fs::remove_all(root);
}

}  // namespace
