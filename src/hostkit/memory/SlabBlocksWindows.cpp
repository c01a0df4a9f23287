// Blocks mapped from the system with VirtualAlloc. The system aligns a mapping to its allocation
// granularity (64 KB); a block that must lie on a coarser boundary (a large page's) is committed
// inside a reservation larger by that boundary, and the whole reservation goes when it does.
// Large pages themselves are not asked for: they need a privilege that a game's user lacks.
#include <windows.h>

#include <cstdint>
#include <new>

#include "hostkit/memory/SlabBlocks.h"

namespace hostkit::memory::blocks {

namespace {

std::size_t granularity() {
  static const std::size_t value = [] {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return std::size_t(info.dwAllocationGranularity);
  }();
  return value;
}

}  // namespace

void* take(std::size_t bytes, std::size_t alignment, bool) {
  if (alignment <= granularity()) {
    void* memory = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (memory == nullptr) throw std::bad_alloc();
    return memory;
  }
  if (bytes > ~std::size_t(0) - alignment) throw std::bad_alloc();
  void* reserved = VirtualAlloc(nullptr, bytes + alignment, MEM_RESERVE, PAGE_NOACCESS);
  if (reserved == nullptr) throw std::bad_alloc();
  const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(reserved) + alignment - 1) & ~(alignment - 1);
  void* memory = VirtualAlloc(reinterpret_cast<void*>(start), bytes, MEM_COMMIT, PAGE_READWRITE);
  if (memory == nullptr) {
    VirtualFree(reserved, 0, MEM_RELEASE);
    throw std::bad_alloc();
  }
  return memory;
}

void give(void* memory, std::size_t, std::size_t) noexcept {
  if (memory == nullptr) return;
  MEMORY_BASIC_INFORMATION region;
  if (VirtualQuery(memory, &region, sizeof region) == 0) return;
  VirtualFree(region.AllocationBase, 0, MEM_RELEASE);
}

}  // namespace hostkit::memory::blocks
