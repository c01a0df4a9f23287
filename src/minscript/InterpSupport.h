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
  explicit Nesting(int& counter) : counter_(counter) {
    if (++counter_ > Interp::kMaxNesting) {
      --counter_;
      failText("Stack overflow");
    }
  }
  ~Nesting() { --counter_; }
  Nesting(const Nesting&) = delete;
  Nesting& operator=(const Nesting&) = delete;

 private:
  int& counter_;
};

// Call arguments: on the stack for the usual few, on the heap beyond.
class Args {
 public:
  explicit Args(std::size_t n) : big_(n > kInline) {
    if (big_) heap_.reserve(n);
  }
  ~Args() {
    for (std::size_t i = 0; i < count_; ++i) slot(i)->~Value();
  }
  Args(const Args&) = delete;
  Args& operator=(const Args&) = delete;

  void push(value::Value v) {
    if (big_) {
      heap_.push_back(std::move(v));
    } else {
      new (slot(count_)) value::Value(std::move(v));
      ++count_;
    }
  }
  std::span<const value::Value> span() const {
    if (big_) return std::span<const value::Value>(heap_);
    return std::span<const value::Value>(reinterpret_cast<const value::Value*>(storage_), count_);
  }

 private:
  static constexpr std::size_t kInline = 4;
  value::Value* slot(std::size_t i) { return reinterpret_cast<value::Value*>(storage_) + i; }

  alignas(value::Value) unsigned char storage_[kInline * sizeof(value::Value)];
  std::size_t count_ = 0;
  bool big_;
  std::vector<value::Value> heap_;
};

}  // namespace minscript
