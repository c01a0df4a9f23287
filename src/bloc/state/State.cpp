/*
 * Ties each record class to a pool of its own and clears records on their way back to it, so that
 * nothing of one actor's progress reaches the next holder. initPools makes the pools ahead of
 * play; without it each would be made at its first use.
 */
#include "bloc/state/State.h"

#include <algorithm>

namespace bloc::state {

namespace {
// Each T has its own static pool, and only the first call's preallocate counts.
template <typename T>
hostkit::memory::GxPool<T>& poolOf(std::size_t preallocate) {
  // Made on first use and never destroyed: records outlive every actor.
  static hostkit::memory::GxPool<T>* pool = new hostkit::memory::GxPool<T>(preallocate);
  return *pool;
}
}  // namespace

hostkit::memory::GxPool<CountState>& CountState::pool() { return poolOf<CountState>(1024); }
hostkit::memory::GxPool<ChangeState>& ChangeState::pool() { return poolOf<ChangeState>(256); }
hostkit::memory::GxPool<ConditionalBranchState>& ConditionalBranchState::pool() {
  return poolOf<ConditionalBranchState>(256);
}
hostkit::memory::GxPool<VectorState>& VectorState::pool() { return poolOf<VectorState>(1024); }
hostkit::memory::GxPool<ParallelState>& ParallelState::pool() { return poolOf<ParallelState>(256); }
hostkit::memory::GxPool<VariableValue>& VariableValue::pool() { return poolOf<VariableValue>(1024); }
hostkit::memory::GxPool<VariableState>& VariableState::pool() { return poolOf<VariableState>(1024); }

void CountState::put() {
  // maxCount and step keep their old values; hasStep, now false, marks the step as not worked out.
  clear();
  pool().putUnsafe(this);
}

void ChangeState::put() {
  // The count is part of this record, so it is cleared and not put: put() would hand the inside of
  // this object to the CountState pool.
  count.clear();
  for (double& step : steps) step = 0;
  pool().putUnsafe(this);
}

void ConditionalBranchState::put() {
  activeBranch = nullptr;
  pool().putUnsafe(this);
}

void VectorState::put() {
  value.reset();
  hasValue = false;
  pool().putUnsafe(this);
}

bool ParallelState::isCompletedBeyondBits(std::size_t child) const {
  return std::find(_more.begin(), _more.end(), child) != _more.end();
}

void ParallelState::markCompletedBeyondBits(std::size_t child) {
  // A child marked twice is listed once.
  if (!isCompletedBeyondBits(child)) _more.push_back(child);
}

void ParallelState::put() {
  clear();
  pool().putUnsafe(this);
}

void VariableValue::put() {
  value = 0;
  pool().putUnsafe(this);
}

void VariableState::put() {
  // The values are pooled records themselves and must go back before clear() forgets them.
  variableMap.forEach([](int32_t, VariableValue* v) { v->put(); });
  variableMap.clear();
  pool().putUnsafe(this);
}

void initPools() {
  CountState::pool();
  ChangeState::pool();
  ConditionalBranchState::pool();
  VectorState::pool();
  ParallelState::pool();
  VariableValue::pool();
  VariableState::pool();
}

}  // namespace bloc::state
