#pragma once
// Per-actor progress records of pattern elements. Elements never keep data of
// their own at run time: what one actor has done so far in one element lives
// in these records, kept by the actor's StateManager under the element's key.
// Records come from pools filled at start-up and go back there when the actor
// is reused.

#include <cstdint>
#include <vector>

#include "bloc/IntMap.h"
#include "bloc/Vector.h"
#include "hostkit/memory/GxPool.h"

namespace bloc {
namespace element {
class Element;
}

namespace state {

class State {
 public:
  virtual ~State() = default;
  // Clears the record and gives it back to its pool.
  virtual void put() = 0;
};

// How far an element has counted: a wait's frames, a sequence's children, a
// loop's passes, the steps of a change spread over frames (whose record also
// keeps the change of each step, worked out at the first).
class CountState final : public State {
 public:
  int count = 0;
  bool isCompleted = false;
  // Rewound for a fresh start whose limit is not read yet: the element gives
  // it again on its next run (StateManager::startCountState).
  bool limitPending = false;
  bool hasStep = false;
  int maxCount = 0;
  // The key of the element whose record this is in a state manager's table,
  // kNoHolder for none: a record kept in the manager itself is found by it.
  static constexpr std::int32_t kNoHolder = -1;
  std::int32_t holder = kNoHolder;
  double step = 0;

  // One step: true once count has reached maxCount.
  bool countUp() {
    ++count;
    if (count >= maxCount) isCompleted = true;
    return isCompleted;
  }
  // A fresh start with the same limit; a change's step is worked out again.
  void restart() {
    count = 0;
    isCompleted = false;
    hasStep = false;
  }
  // A fresh start whose limit is read again before the next count.
  void rewind() {
    restart();
    limitPending = true;
  }
  // Back to a record no element holds.
  void clear() {
    restart();
    limitPending = false;
    holder = kNoHolder;
  }
  // Steps that may be counted without the element's run: up to one short of
  // the limit, so that the run that completes the count is a run; none while
  // the limit is pending.
  int framesCountableWithoutRun() const {
    if (limitPending || count >= maxCount - 1) return 0;
    return maxCount - count - 1;
  }
  void countWithoutRun(int frames) { count += frames; }
  void put() override;
  static hostkit::memory::GxPool<CountState>& pool();
};

// The record of a parallel of changes over the same frames stepped as one
// (element::ParallelChange): one count of the steps, and the step of each
// change, worked out at the first.
class ChangeState final : public State {
 public:
  static constexpr std::size_t kMaxChanges = 4;
  CountState count;
  double steps[kMaxChanges] = {};
  void put() override;
  static hostkit::memory::GxPool<ChangeState>& pool();
};

class ConditionalBranchState final : public State {
 public:
  element::Element* activeBranch = nullptr;
  void put() override;
  static hostkit::memory::GxPool<ConditionalBranchState>& pool();
};

class VectorState final : public State {
 public:
  Vector value;
  bool hasValue = false;
  void put() override;
  static hostkit::memory::GxPool<VectorState>& pool();
};

// Which children of a parallel have finished, by their place in it.
class ParallelState final : public State {
 public:
  bool isCompleted(std::size_t child) const {
    if (child < kBits) return (_completed >> child) & 1u;
    return isCompletedBeyondBits(child);
  }
  void markCompleted(std::size_t child) {
    if (child < kBits) {
      _completed |= std::uint64_t(1) << child;
    } else {
      markCompletedBeyondBits(child);
    }
  }
  void clear() {
    _completed = 0;
    _more.clear();
  }
  void put() override;
  static hostkit::memory::GxPool<ParallelState>& pool();

 private:
  // The first 64 children by bit; a parallel seldom has more, which are listed.
  static constexpr std::size_t kBits = 64;
  bool isCompletedBeyondBits(std::size_t child) const;
  void markCompletedBeyondBits(std::size_t child);
  std::uint64_t _completed = 0;
  std::vector<std::size_t> _more;
};

class VariableValue final : public State {
 public:
  double value = 0;
  void put() override;
  static hostkit::memory::GxPool<VariableValue>& pool();
};

class VariableState final : public State {
 public:
  VariableState() : variableMap(8) {}
  IntMap<VariableValue> variableMap;
  void put() override;
  static hostkit::memory::GxPool<VariableState>& pool();
};

// Fills every record pool. Called once at start-up.
void initPools();

}  // namespace state
}  // namespace bloc
