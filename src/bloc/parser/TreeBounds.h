#pragma once
// How large one pattern may grow while it is built. Aliases in the file,
// definitions used many times over and long chains of pattern names can make
// a small file stand for a huge tree: past these bounds the pattern fails
// with a message saying so, before the work or the stack runs away.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace bloc::parser {

// Elements and element arguments made for one pattern.
inline constexpr std::size_t kMaxTreeSize = 100000;
// Patterns, lists and elements nested in one another.
inline constexpr int kMaxTreeDepth = 200;

// Raised past a bound. It is no element error: it ends the whole pattern.
class TreeTooLarge : public std::exception {
 public:
  explicit TreeTooLarge(std::string message) : _message(std::move(message)) {}
  const char* what() const noexcept override { return _message.c_str(); }

 private:
  std::string _message;
};

// The building of one pattern: the outermost scope starts the count.
class TreeBuild {
 public:
  TreeBuild();
  ~TreeBuild();
  TreeBuild(const TreeBuild&) = delete;
  TreeBuild& operator=(const TreeBuild&) = delete;

  // Counts one more node of the tree being built.
  static void count();
};

// A pattern or definition name entered while it lives, in the chain of the
// names of its kind being built: entering a name the chain holds (a name built
// inside its own building, directly or through others) raises
// "Pattern cycle: <name>".
class CycleGuard {
 public:
  CycleGuard(std::vector<std::string>& chain, const std::string& name);
  ~CycleGuard() { _chain.pop_back(); }
  CycleGuard(const CycleGuard&) = delete;
  CycleGuard& operator=(const CycleGuard&) = delete;

 private:
  std::vector<std::string>& _chain;
};

// One level of nesting while it lives.
class TreeLevel {
 public:
  TreeLevel();
  ~TreeLevel();
  TreeLevel(const TreeLevel&) = delete;
  TreeLevel& operator=(const TreeLevel&) = delete;
};

}  // namespace bloc::parser
