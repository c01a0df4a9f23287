// The process's memory as Linux tells it: /proc/self/status and /proc/self/smaps, and the C
// library's allocator.
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include <filesystem>
#include <fstream>
#include <string>

#include "hostkit/system/MemoryLedger.h"
#include "hostkit/system/MemoryLedgerLines.h"

namespace hostkit::system {

using ledger::kilobytesAfter;

MemoryLedger::Process MemoryLedger::process() {
  Process p;
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (std::int64_t v = kilobytesAfter(line, "VmRSS:"); v >= 0) p.resident = v;
    if (std::int64_t v = kilobytesAfter(line, "VmHWM:"); v >= 0) p.peakResident = v;
    if (std::int64_t v = kilobytesAfter(line, "RssAnon:"); v >= 0) p.anonymous = v;
    if (std::int64_t v = kilobytesAfter(line, "RssFile:"); v >= 0) p.fileBacked = v;
    if (std::int64_t v = kilobytesAfter(line, "RssShmem:"); v >= 0) p.shared = v;
  }
  const struct mallinfo2 heap = mallinfo2();
  p.heapInUse = std::int64_t(heap.uordblks + heap.hblkhd);
  p.heapFree = std::int64_t(heap.fordblks);
  return p;
}

MemoryLedger::Mappings MemoryLedger::mappings() {
  Mappings m;
  std::error_code error;
  const std::string programPath = std::filesystem::read_symlink("/proc/self/exe", error).string();
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  int kind = 0;  // no mapping named yet
  while (std::getline(smaps, line)) addSmapsLine(m, line, programPath, kind);
  return m;
}

void MemoryLedger::returnFreeMemory() { malloc_trim(0); }

void MemoryLedger::returnFilePages(std::span<const unsigned char> bytes) {
  static const auto page = std::uintptr_t(getpagesize());
  if (bytes.empty() || page == 0 || (page & (page - 1)) != 0) return;
  const auto begin = (reinterpret_cast<std::uintptr_t>(bytes.data()) + page - 1) & ~(page - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(bytes.data()) + bytes.size()) & ~(page - 1);
  // A private file mapping that was never written: its pages come back from the file as they were.
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

}  // namespace hostkit::system
