#include <new>

#include "hostkit/memory/SlabBlocks.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace hostkit::memory::blocks {

void* take(std::size_t bytes, std::size_t alignment, bool large) {
  void* memory = ::operator new(bytes, std::align_val_t(alignment));
#if defined(MADV_HUGEPAGE)
  if (large) madvise(memory, bytes, MADV_HUGEPAGE);  // a hint: without large pages the block serves as well
#else
  (void)large;
#endif
  return memory;
}

void give(void* memory, std::size_t, std::size_t alignment) noexcept {
  ::operator delete(memory, std::align_val_t(alignment));
}

}  // namespace hostkit::memory::blocks
