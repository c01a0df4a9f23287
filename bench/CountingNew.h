#pragma once
// Counts every allocation of the benchmark program and the bytes the heap
// holds for it, so a benchmark can report how many allocations a measured step
// makes and how much memory its objects take. Include from exactly one file
// per program.
//
// A measured frame counts what its own thread allocates (ThreadAllocations): the
// count of every thread takes in whatever another thread does meanwhile, such as
// a worker finishing a load, so that a frame that allocated nothing could read as
// one that did. With KESTRUNE_BENCH_ALLOCATION_STACKS set, each allocation that a
// ThreadAllocations counts writes its call stack on standard error (the program's
// own functions by address: `addr2line -f -C -i -e PROGRAM` names them).

#include <execinfo.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace bench {
inline std::atomic<long> allocations{0};
inline std::atomic<long> liveBytes{0};
// The calling thread's allocations, and whether each of them writes its call stack.
inline thread_local long threadAllocations = 0;
inline thread_local bool writeStacks = false;

// The call stack of an allocation of size bytes, on standard error. backtrace takes memory from
// malloc, not from operator new: the allocation counted is the only one.
inline void writeStack(std::size_t size) {
  void* frames[48];
  const int depth = backtrace(frames, 48);
  char head[64];
  const int length = std::snprintf(head, sizeof head, "allocation of %zu bytes:\n", size);
  if (length > 0 && ::write(STDERR_FILENO, head, std::size_t(length)) < 0) return;
  backtrace_symbols_fd(frames, depth, STDERR_FILENO);
}

inline void count(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  ++threadAllocations;
  if (writeStacks) [[unlikely]]
    writeStack(size);
}

// What the calling thread allocates from its making until stop() (or its end): a measured
// frame's allocations.
class ThreadAllocations {
 public:
  ThreadAllocations() : _start(threadAllocations) {
    static const bool stacks = std::getenv("KESTRUNE_BENCH_ALLOCATION_STACKS") != nullptr;
    writeStacks = stacks;
  }
  ~ThreadAllocations() { stop(); }
  ThreadAllocations(const ThreadAllocations&) = delete;
  ThreadAllocations& operator=(const ThreadAllocations&) = delete;

  // The count so far; later allocations are not counted.
  long stop() {
    if (_counting) {
      _counting = false;
      writeStacks = false;
      _count = threadAllocations - _start;
    }
    return _count;
  }

 private:
  long _start, _count = 0;
  bool _counting = true;
};

inline void* allocate(std::size_t size) {
  count(size);
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  liveBytes.fetch_add(long(malloc_usable_size(p)), std::memory_order_relaxed);
  return p;
}

inline void* allocateAligned(std::size_t size, std::align_val_t alignment) {
  count(size);
  auto align = static_cast<std::size_t>(alignment);
  void* p = std::aligned_alloc(align, (std::max<std::size_t>(size, 1) + align - 1) / align * align);
  if (p == nullptr) throw std::bad_alloc();
  liveBytes.fetch_add(long(malloc_usable_size(p)), std::memory_order_relaxed);
  return p;
}

inline void release(void* p) noexcept {
  if (p == nullptr) return;
  liveBytes.fetch_sub(long(malloc_usable_size(p)), std::memory_order_relaxed);
  std::free(p);
}
}  // namespace bench

void* operator new(std::size_t size) { return bench::allocate(size); }
void* operator new[](std::size_t size) { return bench::allocate(size); }
void operator delete(void* p) noexcept { bench::release(p); }
void operator delete(void* p, std::size_t) noexcept { bench::release(p); }
void operator delete[](void* p) noexcept { bench::release(p); }
void operator delete[](void* p, std::size_t) noexcept { bench::release(p); }
// The library's temporary buffers (std::stable_sort) take the nothrow forms: left to
// the default they would come from another allocator than the one that frees them.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return bench::allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return bench::allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p, const std::nothrow_t&) noexcept { bench::release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { bench::release(p); }
void* operator new(std::size_t size, std::align_val_t a) { return bench::allocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return bench::allocateAligned(size, a); }
void operator delete(void* p, std::align_val_t) noexcept { bench::release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { bench::release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { bench::release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { bench::release(p); }
