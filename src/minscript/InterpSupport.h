// Pieces shared by the interpreter's source files.
#pragma once

#include <cstddef>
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
  void push(value::Value v) {
    if (big_)
      heap_.push_back(std::move(v));
    else
      inline_[count_++] = std::move(v);
  }
  std::span<const value::Value> span() const {
    return big_ ? std::span<const value::Value>(heap_) : std::span<const value::Value>(inline_, count_);
  }

 private:
  static constexpr std::size_t kInline = 4;
  value::Value inline_[kInline];
  std::vector<value::Value> heap_;
  std::size_t count_ = 0;
  bool big_;
};

}  // namespace minscript
