#pragma once
// Counts the allocations a test program makes on the thread that asks (allocationsDuring): the
// program's operator new is replaced by one that counts while it is asked to. Include from
// exactly one file per test program.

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

// The replaced operators take their memory from malloc and give it back to free: GCC, which sees
// both, would take that for a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t n) { return counting_new::allocate(n); }
void* operator new[](std::size_t n) { return counting_new::allocate(n); }
void* operator new(std::size_t n, std::align_val_t a) { return counting_new::allocateAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return counting_new::allocateAligned(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { counting_new::freeAligned(p); }
void operator delete[](void* p, std::align_val_t) noexcept { counting_new::freeAligned(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { counting_new::freeAligned(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { counting_new::freeAligned(p); }
// The nothrow forms too (the library's temporary buffers, other libraries' own): left to the
// default they would come from another allocator than the one that frees them.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return counting_new::allocate(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return counting_new::allocate(n);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
