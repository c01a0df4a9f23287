#pragma once
// Counts the allocations a test program makes on the thread that asks (allocationsDuring): the
// program's operator new is replaced by one that counts while it is asked to. Include from
// exactly one file per test program; its other files include support/allocation_count.h.

#include <cstdlib>
#include <new>

#include "support/allocation_count.h"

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
