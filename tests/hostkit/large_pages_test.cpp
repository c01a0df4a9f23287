#include "hostkit/system/LargePages.h"

#include <gtest/gtest.h>

#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <optional>
#include <string>

#include "hostkit/app/MainThread.h"

namespace hostkit::system {
namespace {

// The program starts again with the allocator's large pages only where the
// system gives them on request, and never twice: the tunable, once set by
// anyone, is left as it is; other tunables are kept.
TEST(LargePages, RestartsOnlyWhereTheSystemGivesThemOnRequest) {
  constexpr const char* kMadvise = "always [madvise] never\n";
  struct Case {
    const char* tunables;
    const char* mode;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {nullptr, kMadvise, "glibc.malloc.hugetlb=1"},
      {"", kMadvise, "glibc.malloc.hugetlb=1"},
      {"glibc.malloc.arena_max=2", kMadvise, "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1"},
      {"glibc.malloc.hugetlb=1", kMadvise, std::nullopt},
      {"glibc.malloc.hugetlb=0", kMadvise, std::nullopt},
      {"glibc.malloc.arena_max=2:glibc.malloc.hugetlb=2", kMadvise, std::nullopt},
      {nullptr, "[always] madvise never\n", std::nullopt},
      {nullptr, "always madvise [never]\n", std::nullopt},
      {nullptr, "", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(largePageTunables(c.tunables, c.mode), c.expected)
        << (c.tunables != nullptr ? c.tunables : "(none)") << " / " << c.mode;
}

// A process that did not start with large pages (here, the tests') keeps
// what the system gives when the game asks to end them: a system that always
// gives large pages goes on doing so.
TEST(LargePages, EndingThemLeavesAProcessThatDidNotStartWithThemAsItWas) {
  ASSERT_FALSE(startedWithLargePages());
#if defined(__linux__)
  const int before = prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0);
#endif
  endLargePagesAfterFrame();
  hostkit::app::MainThread::pump();
#if defined(__linux__)
  EXPECT_EQ(prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0), before);
#endif
}

}  // namespace
}  // namespace hostkit::system
