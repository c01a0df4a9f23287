#include "hostkit/system/FileSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "hostkit/system/System.h"

namespace fs = std::filesystem;
using hostkit::system::AtomicFile;
using hostkit::system::FileSystem;
using hostkit::system::System;

namespace {

class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _dir = fs::temp_directory_path() /
           ("hostkit-files-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(_dir);
    fs::create_directories(_dir);
  }
  void TearDown() override { fs::remove_all(_dir); }
  std::string path(const std::string& name) const { return (_dir / name).string(); }
  size_t entries() const { return std::distance(fs::directory_iterator(_dir), fs::directory_iterator()); }

  fs::path _dir;
};

}  // namespace

TEST_F(FileSystemTest, WritesReadsAndReplacesWholeFiles) {
  const std::string file = path("settings.sol");
  EXPECT_FALSE(FileSystem::exists(file));
  const std::string binary("line\r\nwith\0zero", 15);
  FileSystem::writeFile(file, binary);
  EXPECT_TRUE(FileSystem::exists(file));
  EXPECT_EQ(FileSystem::readFile(file), binary) << "bytes are stored as given";
  FileSystem::writeFile(file, "short");
  EXPECT_EQ(FileSystem::readFile(file), "short");
  EXPECT_EQ(entries(), 1u) << "no temporary file is left behind";
  EXPECT_THROW(FileSystem::readFile(path("missing")), std::runtime_error);
  EXPECT_THROW(FileSystem::writeFile(path("no/such/dir/file"), "x"), std::runtime_error);
}

TEST_F(FileSystemTest, AnInterruptedAtomicWriteLeavesTheOldFileIntact) {
  const std::string file = path("record.sol");
  FileSystem::writeFile(file, "old content");
  std::string temporary;
  {
    AtomicFile writer(file);
    temporary = writer.temporaryPath();
    writer.write("new content that never gets committed");
    EXPECT_TRUE(FileSystem::exists(temporary));
    EXPECT_EQ(FileSystem::readFile(file), "old content") << "nothing changes before the rename";
  }  // destroyed before the rename, as by an error or an exception
  EXPECT_EQ(FileSystem::readFile(file), "old content");
  EXPECT_FALSE(FileSystem::exists(temporary));
  EXPECT_EQ(entries(), 1u);

  AtomicFile writer(file);
  writer.write("new ");
  writer.write("content");
  writer.commit();
  EXPECT_EQ(FileSystem::readFile(file), "new content");
  EXPECT_THROW(writer.write("more"), std::logic_error);
}

TEST_F(FileSystemTest, MakesNestedDirectories) {
  const std::string nested = path("a/#b/c");
  FileSystem::makeDirectories(nested);
  EXPECT_TRUE(FileSystem::isDirectory(nested));
  EXPECT_NO_THROW(FileSystem::makeDirectories(nested)) << "existing directories are fine";
  FileSystem::writeFile(path("plain"), "x");
  EXPECT_THROW(FileSystem::makeDirectories(path("plain/sub")), std::runtime_error);
}

TEST_F(FileSystemTest, StorageDirectoryIsPerApplicationAndEndsWithASeparator) {
  setenv("XDG_DATA_HOME", _dir.c_str(), 1);
  const std::string storage = System::applicationStorageDirectory("Brenhollow", "kestrune-test");
  EXPECT_EQ(storage, (_dir / "Brenhollow" / "kestrune-test").string() + "/");
  EXPECT_TRUE(FileSystem::isDirectory(storage));
  setenv("XDG_DATA_HOME", "/nonexistent-elsewhere", 1);
  EXPECT_EQ(System::applicationStorageDirectory("Brenhollow", "kestrune-test"), storage) << "asked once and kept";
  unsetenv("XDG_DATA_HOME");
}
