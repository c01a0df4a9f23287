#include "hostkit/system/FileSystem.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#if !defined(_WIN32)
#include <sys/resource.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "hostkit/system/StandardStreams.h"
#include "hostkit/system/System.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;
using hostkit::system::AtomicFile;
using hostkit::system::FileSystem;
using hostkit::system::System;

namespace {

class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override { _dir = test_support::freshScratchDir("hostkit-files"); }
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

// A commit asks, once the new version is on disk beside the file, whether it
// is still to replace the file: when not, the file stays and no temporary is left.
TEST_F(FileSystemTest, ACommitThatIsCalledOffKeepsTheFile) {
  const std::string file = path("settings.sol");
  FileSystem::writeFile(file, "old content");
  for (bool replace : {false, true}) {
    AtomicFile writer(file);
    writer.write(replace ? "replaced" : "called off");
    bool asked = false;
    EXPECT_EQ(writer.commitIf([&] {
      asked = true;
      EXPECT_EQ(FileSystem::readFile(writer.temporaryPath()), replace ? "replaced" : "called off")
          << "on disk when asked";
      EXPECT_EQ(FileSystem::readFile(file), "old content");
      return replace;
    }),
              replace);
    EXPECT_TRUE(asked);
    EXPECT_EQ(FileSystem::readFile(file), replace ? "replaced" : "old content");
    EXPECT_EQ(entries(), 1u) << "no temporary file is left behind";
  }
}

TEST_F(FileSystemTest, MakesNestedDirectories) {
  const std::string nested = path("a/#b/c");
  FileSystem::makeDirectories(nested);
  EXPECT_TRUE(FileSystem::isDirectory(nested));
  EXPECT_NO_THROW(FileSystem::makeDirectories(nested)) << "existing directories are fine";
  FileSystem::writeFile(path("plain"), "x");
  EXPECT_THROW(FileSystem::makeDirectories(path("plain/sub")), std::runtime_error);
}

#if defined(_WIN32)
// Windows keeps it in the user's application data, which no variable of the process moves.
TEST_F(FileSystemTest, StorageDirectoryIsPerApplicationAndEndsWithASeparator) {
  const char* appData = std::getenv("APPDATA");
  ASSERT_NE(appData, nullptr);
  const std::string storage = System::applicationStorageDirectory("Brenhollow", "kestrune-test");
  EXPECT_EQ(storage, std::string(appData) + "\\Brenhollow\\kestrune-test\\");
  EXPECT_TRUE(FileSystem::isDirectory(storage));
  EXPECT_EQ(System::applicationStorageDirectory("Brenhollow", "kestrune-test"), storage) << "asked once and kept";
}
#else
TEST_F(FileSystemTest, StorageDirectoryIsPerApplicationAndEndsWithASeparator) {
  setenv("XDG_DATA_HOME", _dir.c_str(), 1);
  const std::string storage = System::applicationStorageDirectory("Brenhollow", "kestrune-test");
  EXPECT_EQ(storage, (_dir / "Brenhollow" / "kestrune-test").string() + "/");
  EXPECT_TRUE(FileSystem::isDirectory(storage));
  setenv("XDG_DATA_HOME", "/nonexistent-elsewhere", 1);
  EXPECT_EQ(System::applicationStorageDirectory("Brenhollow", "kestrune-test"), storage) << "asked once and kept";
  unsetenv("XDG_DATA_HOME");
}
#endif

// What is not a regular file is refused at once: opening a pipe does not wait for its writer, and
// a device that never ends is not read at all.
TEST_F(FileSystemTest, ReadsOnlyRegularFiles) {
#if defined(_WIN32)
  GTEST_SKIP() << "pipes and /dev/zero are POSIX's";
#else
  ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", path("zeros"));
  fs::create_directory(path("folder"));
  for (const char* name : {"pipe", "zeros", "folder"}) {
    try {
      FileSystem::readFile(path(name));
      ADD_FAILURE() << name << " was read";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), path(name) + " is not a regular file");
    }
  }
  // A link to a regular file reads the file.
  FileSystem::writeFile(path("real"), "content");
  fs::create_symlink("real", path("link"));
  EXPECT_EQ(FileSystem::readFile(path("link")), "content");
#endif
}

TEST_F(FileSystemTest, ReadsNoMoreThanAsked) {
  FileSystem::writeFile(path("long"), std::string(200000, 'x') + "end");
  EXPECT_EQ(FileSystem::readFile(path("long"), 5), "xxxxx");
  EXPECT_EQ(FileSystem::readFile(path("long"), 200003).size(), 200003u);
  EXPECT_EQ(FileSystem::readFile(path("long"), 1 << 20).size(), 200003u);
  EXPECT_EQ(FileSystem::readFile(path("long"), 0), "");
}

// A file that is a symbolic link is replaced where the link leads, in the target's own folder:
// the link stays a link, and no temporary file is left in either folder.
TEST_F(FileSystemTest, WritesThroughSymbolicLinks) {
#if defined(_WIN32)
  GTEST_SKIP() << "symbolic links need a privilege on Windows";
#else
  fs::create_directories(_dir / "slots");
  fs::create_directories(_dir / "elsewhere");
  struct Case {
    const char* link;
    fs::path target;  // as the link names it
    fs::path file;    // the file it ends at
  };
  const Case cases[] = {
      {"slots/relative.sol", "../elsewhere/relative.sol", _dir / "elsewhere/relative.sol"},
      {"slots/absolute.sol", _dir / "elsewhere/absolute.sol", _dir / "elsewhere/absolute.sol"},
      {"slots/chain.sol", "relative.sol", _dir / "elsewhere/relative.sol"},  // a link to a link
      {"slots/dangling.sol", "../elsewhere/new.sol", _dir / "elsewhere/new.sol"},
  };
  FileSystem::writeFile(path("elsewhere/relative.sol"), "old");
  FileSystem::writeFile(path("elsewhere/absolute.sol"), "old");
  for (const Case& c : cases) fs::create_symlink(c.target, path(c.link));
  for (const Case& c : cases) {
    FileSystem::writeFile(path(c.link), std::string("new ") + c.link);
    EXPECT_TRUE(fs::is_symlink(path(c.link))) << c.link;
    EXPECT_EQ(fs::read_symlink(path(c.link)), c.target) << c.link;
    EXPECT_EQ(FileSystem::readFile(c.file.string()), std::string("new ") + c.link);
  }
  EXPECT_EQ(FileSystem::linkTarget(path("slots/chain.sol")), (_dir / "elsewhere/relative.sol").string());
  EXPECT_EQ(FileSystem::linkTarget(path("elsewhere/new.sol")), path("elsewhere/new.sol"));
  for (const char* folder : {"slots", "elsewhere"})
    for (const auto& entry : fs::directory_iterator(_dir / folder))
      EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
#endif
}

TEST_F(FileSystemTest, AFileWhereAFolderShouldBeSaysSo) {
  FileSystem::writeFile(path("plain"), "x");
  struct Case {
    std::string folder;
    std::string message;
  };
  const Case cases[] = {
      {path("plain"), path("plain") + " is not a folder"},
      {path("plain/sub/deeper"),
       "Cannot create the folder " + path("plain/sub/deeper") + ": " + path("plain") + " is not a folder"},
  };
  for (const Case& c : cases) {
    try {
      FileSystem::makeDirectories(c.folder);
      ADD_FAILURE() << c.folder << " was made";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(e.what(), c.message);
    }
  }
}

// Started under a limit on the size of the files it writes (`ulimit -f 0`), the program's save
// fails as on a full disk: the write says why, the old file stays and no temporary is left.
TEST_F(FileSystemTest, AWritePastTheFileSizeLimitFailsAndLeavesNoTemporary) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows has no limit on the size of a process's files";
#else
  const std::string file = path("settings.sol");
  FileSystem::writeFile(file, "old content");
  hostkit::system::guardStandardStreams();
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit none = before;
  none.rlim_cur = 0;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
  std::string message;
  try {
    FileSystem::writeFile(file, "new content");
  } catch (const std::runtime_error& e) {
    message = e.what();
  }
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &before), 0);
  EXPECT_NE(message.find(std::strerror(EFBIG)), std::string::npos) << message;
  EXPECT_EQ(FileSystem::readFile(file), "old content");
  EXPECT_EQ(entries(), 1u) << "no temporary file is left behind";
#endif
}
