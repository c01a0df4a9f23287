// The process's memory as Windows tells it: the working set and its peak, and the private bytes
// (the heap, stacks, the drivers' memory). The mapped files are not sorted by owner here.
#include <windows.h>
// After windows.h, which it needs.
#include <malloc.h>
#include <psapi.h>

#include "hostkit/system/MemoryLedger.h"

namespace hostkit::system {

MemoryLedger::Process MemoryLedger::process() {
  Process p;
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  if (GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                           sizeof counters)) {
    p.resident = std::int64_t(counters.WorkingSetSize);
    p.peakResident = std::int64_t(counters.PeakWorkingSetSize);
    p.anonymous = std::int64_t(counters.PrivateUsage);
  }
  return p;
}

MemoryLedger::Mappings MemoryLedger::mappings() { return {}; }

void MemoryLedger::returnFreeMemory() { _heapmin(); }

}  // namespace hostkit::system
