#pragma once
// Counts the allocations a test program makes on the thread that asks (allocationsDuring), once
// the program's operator new counts: tests/support/counting_new.h replaces it, in one file of the
// program; the program's other files that count include this header.

#include <cstdlib>
#include <functional>
#include <new>

#if defined(_WIN32)
#include <malloc.h>
#endif

namespace counting_new {

inline thread_local bool counting = false;
inline thread_local long allocations = 0;

inline void* allocate(std::size_t n) {
  if (counting) ++allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}

inline void* allocateAligned(std::size_t n, std::align_val_t a) {
  if (counting) ++allocations;
  std::size_t align = static_cast<std::size_t>(a);
#if defined(_WIN32)
  if (void* p = _aligned_malloc(n ? n : 1, align)) return p;  // Windows' C runtime has no aligned_alloc
#else
  if (void* p = std::aligned_alloc(align, (n + align - 1) / align * align)) return p;
#endif
  throw std::bad_alloc();
}

inline void freeAligned(void* p) {
#if defined(_WIN32)
  _aligned_free(p);
#else
  std::free(p);
#endif
}

// The allocations f makes on the calling thread.
inline long allocationsDuring(const std::function<void()>& f) {
  allocations = 0;
  counting = true;
  f();
  counting = false;
  return allocations;
}

}  // namespace counting_new
