#include <gtest/gtest.h>

#include <string_view>

#include "hostkit/system/MemoryLedger.h"

using hostkit::system::MemoryLedger;

namespace {

constexpr std::int64_t KB = 1024;

// Mappings as /proc/self/smaps lists them, each followed by its Rss and Anonymous lines.
MemoryLedger::Mappings sorted(std::initializer_list<std::string_view> lines) {
  MemoryLedger::Mappings m;
  int kind = 0;
  for (std::string_view line : lines) MemoryLedger::addSmapsLine(m, line, "/opt/game/kestrune", kind);
  return m;
}

}  // namespace

// Each mapping's resident pages go to its file's owner; the written (anonymous) pages of a file
// mapping are the data's; anonymous memory, the heap and shared memory are none of these.
TEST(MemoryLedger, SortsTheMappingsByTheirFiles) {
  const MemoryLedger::Mappings m = sorted({
      "7f0000000000-7f0000100000 r-xp 00000000 08:01 11   /usr/lib/x86_64-linux-gnu/libLLVM-15.so.1",
      "Size:               1024 kB",
      "Rss:                 400 kB",
      "Anonymous:             0 kB",
      "7f0000100000-7f0000200000 r--p 00100000 08:01 11   /usr/lib/x86_64-linux-gnu/libLLVM-15.so.1",
      "Rss:                 300 kB",
      "Anonymous:           300 kB",
      "7f0000300000-7f0000400000 r-xp 00000000 08:01 12   /usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
      "Rss:\t50 kB",
      "Anonymous:\t8 kB",
      "555500000000-555500100000 r--p 00000000 08:01 13   /opt/game/kestrune",
      "Rss:                  70 kB",
      "Anonymous:             0 kB",
      "7f0000500000-7f0000600000 r-xp 00000000 08:01 14   /usr/lib/x86_64-linux-gnu/libc.so.6",
      "Rss:                  20 kB",
      "Anonymous:             4 kB",
      "555500200000-555500300000 rw-p 00000000 00:00 0    [heap]",
      "Rss:                 900 kB",
      "Anonymous:           900 kB",
      "7f0000700000-7f0000800000 rw-p 00000000 00:00 0 ",
      "Rss:                 600 kB",
      "Anonymous:           600 kB",
      "7f0000900000-7f0000a00000 rw-s 00000000 00:01 15   /SYSV00000000 (deleted)",
      "Rss:                 500 kB",
      "Anonymous:             0 kB",
      "VmFlags: rd wr sh mr mw me ms sd",
  });
  EXPECT_EQ(m.graphicsCode, (400 + 0 + 50 - 8) * KB);
  EXPECT_EQ(m.program, 70 * KB);
  EXPECT_EQ(m.libraries, (20 - 4) * KB);
  EXPECT_EQ(m.libraryData, (300 + 8 + 4) * KB);
}

// A program whose file was replaced while it runs still counts as the program.
TEST(MemoryLedger, KnowsTheProgramReplacedWhileItRuns) {
  MemoryLedger::Mappings m;
  int kind = 0;
  for (std::string_view line : {"555500000000-555500100000 r--p 00000000 08:01 13   /opt/game/kestrune (deleted)",
                                "Rss:                  70 kB", "Anonymous:             0 kB"})
    MemoryLedger::addSmapsLine(m, line, "/opt/game/kestrune (deleted)", kind);
  EXPECT_EQ(m.program, 70 * KB);
}

// The process's own figures come from the system: some resident memory, a peak no lower, and the
// report names the owners it sorts them into.
TEST(MemoryLedger, ReportsTheProcess) {
  const MemoryLedger::Process p = MemoryLedger::process();
  EXPECT_GT(p.resident, 0);
  EXPECT_GE(p.peakResident, p.resident);
  const MemoryLedger::Mappings m = MemoryLedger::mappings();
  EXPECT_GT(m.program, 0);
  EXPECT_GT(m.libraries, 0);
  const std::string report = MemoryLedger::report("test");
  for (const char* part : {"memory test: resident ", "GL driver and LLVM code", "the program and its embedded assets",
                           "heap free in its arenas", "libraries' written data", "anonymous not owned"})
    EXPECT_NE(report.find(part), std::string::npos) << part << " in " << report;
}
