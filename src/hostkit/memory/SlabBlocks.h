#pragma once
// Where a slab's blocks come from: the one part of the slabs that differs between systems.
#include <cstddef>

namespace hostkit::memory::blocks {

// `bytes` bytes aligned to `alignment` (a power of two: a cache line, or a large page for a block
// of whole large pages, which the system is asked to back with large pages where it can);
// throws std::bad_alloc when there is no memory.
void* take(std::size_t bytes, std::size_t alignment, bool large);
// Gives back a block `take` handed out with the same size and alignment.
void give(void* memory, std::size_t bytes, std::size_t alignment) noexcept;

}  // namespace hostkit::memory::blocks
