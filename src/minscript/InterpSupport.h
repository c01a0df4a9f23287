// Pieces shared by the interpreter's source files.
#pragma once

#include <cstddef>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "minscript/Ast.h"
#include "minscript/Interp.h"
#include "value/Value.h"

namespace minscript {

// The control signals, raised as exceptions and caught by the loop or
// function that they leave; they never leave the interpreter.
struct StopSignal {
  enum Kind { SBreak, SContinue, SReturn } kind;
};

// The message of an evaluation that ran out of memory.
inline constexpr std::string_view kOutOfMemory = "Out of memory";

[[noreturn]] inline void failText(std::string message) { throw value::Thrown(value::Value(std::move(message))); }
[[noreturn]] inline void invalidAccess(std::string_view name) {
  throw Error::make(Error::EInvalidAccess, std::string(name));
}

// Counts nested evaluations, failing before the C++ stack runs out.
class Nesting {
 public:
  explicit Nesting(int& counter) : _counter(counter) {
    if (++_counter > Interp::kMaxNesting) {
      --_counter;
      failText("Stack overflow");
    }
  }
  ~Nesting() { --_counter; }
  Nesting(const Nesting&) = delete;
  Nesting& operator=(const Nesting&) = delete;

 private:
  int& _counter;
};

// Call arguments: on the stack for the usual few, on the heap beyond.
class Args {
 public:
  explicit Args(std::size_t n) : _big(n > kInline) {
    if (_big) _heap.reserve(n);
  }
  ~Args() {
    for (std::size_t i = 0; i < _count; ++i) slot(i)->~Value();
  }
  Args(const Args&) = delete;
  Args& operator=(const Args&) = delete;

  void push(value::Value v) {
    if (_big) {
      _heap.push_back(std::move(v));
    } else {
      new (slot(_count)) value::Value(std::move(v));
      ++_count;
    }
  }
  std::span<const value::Value> span() const {
    if (_big) return std::span<const value::Value>(_heap);
    return std::span<const value::Value>(reinterpret_cast<const value::Value*>(_storage), _count);
  }

 private:
  static constexpr std::size_t kInline = 4;
  value::Value* slot(std::size_t i) { return reinterpret_cast<value::Value*>(_storage) + i; }

  alignas(value::Value) unsigned char _storage[kInline * sizeof(value::Value)];
  std::size_t _count = 0;
  bool _big;
  std::vector<value::Value> _heap;
};

}  // namespace minscript
