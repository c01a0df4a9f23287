// Expressions: any text parses to a tree or an error, and evaluating the tree
// ends in a value or an error within the interpreter's step limit.
//
// As in a game that runs short of memory, an allocation past kMaxAllocation
// fails with std::bad_alloc here, which the interpreter turns into an error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string_view>

#include "minscript/Interp.h"
#include "minscript/Parser.h"

namespace {

constexpr std::size_t kMaxAllocation = std::size_t{64} << 20;

void* allocate(std::size_t n) {
  if (n > kMaxAllocation) throw std::bad_alloc();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  return n > kMaxAllocation ? nullptr : std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  return n > kMaxAllocation ? nullptr : std::malloc(n ? n : 1);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  minscript::ExprPtr tree;
  try {
    minscript::Parser parser;
    parser.allowJSON = size > 0 && (data[0] & 1);
    parser.allowTypes = size > 0 && (data[0] & 2);
    tree = parser.parseString(text);
  } catch (const minscript::Error&) {
    return 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
  try {
    minscript::Interp interp;
    interp.execute(*tree);
  } catch (const minscript::Error&) {
  } catch (const value::Thrown&) {
  }
  return 0;
}
