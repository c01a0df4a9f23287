// Evaluating a typical pattern expression must not allocate: every actor
// evaluates such expressions every frame.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(_WIN32)
#include <malloc.h>
#endif

#include "HostFixtures.h"
#include "minscript/Interp.h"
#include "minscript/Parser.h"

namespace {

thread_local bool counting = false;
std::atomic<long> allocations{0};

void* allocate(std::size_t n) {
  if (counting) allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}

void* allocateAligned(std::size_t n, std::align_val_t a) {
  if (counting) allocations.fetch_add(1, std::memory_order_relaxed);
  std::size_t align = static_cast<std::size_t>(a);
#if defined(_WIN32)
  if (void* p = _aligned_malloc(n ? n : 1, align)) return p;  // Windows' C runtime has no aligned_alloc
#else
  if (void* p = std::aligned_alloc(align, (n + align - 1) / align * align)) return p;
#endif
  throw std::bad_alloc();
}

void freeAligned(void* p) {
#if defined(_WIN32)
  _aligned_free(p);
#else
  std::free(p);
#endif
}

}  // namespace

// This test program counts every allocation made while `counting` is set.
void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void* operator new(std::size_t n, std::align_val_t a) { return allocateAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return allocateAligned(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { freeAligned(p); }
void operator delete[](void* p, std::align_val_t) noexcept { freeAligned(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { freeAligned(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { freeAligned(p); }

namespace {

using minscript::Interp;
using minscript::Parser;
using value::Value;

long allocationsDuring(const std::function<void()>& f) {
  allocations = 0;
  counting = true;
  f();
  counting = false;
  return allocations.load();
}

TEST(InterpAllocation, TypicalPatternExpressionsAllocateNothing) {
  Interp interp;
  interp.variables.set("this", Value::host(value::make<fixtures::Probe>()));
  interp.variables.set("shot", Value::host(value::make<fixtures::Probe>()));
  interp.variables.set("math", Value::classValue(value::make<fixtures::TestMath>()));
  interp.variables.set("count", Value(12.5));
  Parser parser;
  const char* texts[] = {
      "180 + math.randomSigned(20)",       "this.direction_to_target + 15", "shot.speed * 0.5 - 2",
      "-330 + math.randomSigned(-70) * 2", "(this.x - shot.x) / 2 + count", "this.speed > 2 ? 10 : -10",
  };
  for (const char* text : texts) {
    minscript::ExprPtr tree = parser.parseString(text);
    interp.execute(*tree);  // the host objects build their member tables on first use
    double sum = 0;
    long n = allocationsDuring([&] {
      for (int i = 0; i < 100; ++i) sum += value::toFloat(interp.execute(*tree));
    });
    EXPECT_EQ(n, 0) << text;
    EXPECT_NE(sum, 0) << text;
  }
}

// The counter itself works: evaluations that build values do allocate.
TEST(InterpAllocation, CounterSeesAllocations) {
  Interp interp;
  Parser parser;
  minscript::ExprPtr tree = parser.parseString("[1, 2, 3]");
  EXPECT_GT(allocationsDuring([&] { interp.execute(*tree); }), 0);
}

}  // namespace
