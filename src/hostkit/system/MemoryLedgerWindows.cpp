// The process's memory as Windows tells it: the working set and its peak, the private bytes (the
// heap, stacks, the drivers' memory), and the committed pages of the mapped images (the program
// and its libraries) by the image's owner. The images' pages that were written (a library's data)
// are the ones Windows has copied for the process.
#include <windows.h>
// After windows.h, which they need.
#include <malloc.h>
#include <psapi.h>

#include <algorithm>
#include <cstdint>
#include <cwctype>
#include <map>
#include <string>

#include "hostkit/system/MemoryLedger.h"

namespace hostkit::system {

namespace {

// The GL driver's own libraries (Windows' OpenGL front, the software rasteriser's LLVM).
bool isGraphicsLibrary(const void* base) {
  wchar_t name[MAX_PATH] = {};
  if (GetModuleFileNameW(static_cast<HMODULE>(const_cast<void*>(base)), name, MAX_PATH) == 0) return false;
  std::wstring lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](wchar_t c) { return wchar_t(std::towlower(c)); });
  for (const wchar_t* part : {L"opengl32", L"llvm", L"gallium", L"nvoglv", L"atio", L"ig9icd", L"ig7icd"})
    if (lower.find(part) != std::wstring::npos) return true;
  return false;
}

}  // namespace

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

MemoryLedger::Mappings MemoryLedger::mappings() {
  Mappings m;
  const void* program = GetModuleHandleW(nullptr);
  std::map<const void*, bool> graphics;
  MEMORY_BASIC_INFORMATION region;
  for (const char* at = nullptr; VirtualQuery(at, &region, sizeof region) == sizeof region;
       at = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
    if (region.State != MEM_COMMIT || region.Type != MEM_IMAGE) continue;
    const auto bytes = std::int64_t(region.RegionSize);
    if (region.Protect & (PAGE_READWRITE | PAGE_EXECUTE_READWRITE)) {
      m.libraryData += bytes;
    } else if (region.AllocationBase == program) {
      m.program += bytes;
    } else {
      auto [it, added] = graphics.try_emplace(region.AllocationBase, false);
      if (added) it->second = isGraphicsLibrary(region.AllocationBase);
      (it->second ? m.graphicsCode : m.libraries) += bytes;
    }
  }
  return m;
}

void MemoryLedger::returnFreeMemory() { _heapmin(); }

void MemoryLedger::returnFilePages(std::span<const unsigned char> bytes) {
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  const auto page = std::uintptr_t(info.dwPageSize);
  if (bytes.empty() || page == 0 || (page & (page - 1)) != 0) return;
  const auto begin = (reinterpret_cast<std::uintptr_t>(bytes.data()) + page - 1) & ~(page - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(bytes.data()) + bytes.size()) & ~(page - 1);
  // Unlocking pages that are not locked takes them out of the working set (the call then reports
  // that they were not locked); the image's pages come back from the file when next touched.
  if (end > begin) VirtualUnlock(reinterpret_cast<void*>(begin), SIZE_T(end - begin));
}

}  // namespace hostkit::system
