#include "bloc/state/State.h"

#include <algorithm>

namespace bloc::state {

namespace {
template <typename T>
ObjectPool<T>& poolOf(std::size_t preallocate) {
  // Made on first use and never destroyed: records outlive every actor.
  static ObjectPool<T>* pool = new ObjectPool<T>(preallocate);
  return *pool;
}
}  // namespace

ObjectPool<CountState>& CountState::pool() { return poolOf<CountState>(1024); }
ObjectPool<ConditionalBranchState>& ConditionalBranchState::pool() { return poolOf<ConditionalBranchState>(256); }
ObjectPool<FloatState>& FloatState::pool() { return poolOf<FloatState>(1024); }
ObjectPool<AngleIntervalState>& AngleIntervalState::pool() { return poolOf<AngleIntervalState>(1024); }
ObjectPool<VectorState>& VectorState::pool() { return poolOf<VectorState>(1024); }
ObjectPool<ParallelState>& ParallelState::pool() { return poolOf<ParallelState>(256); }
ObjectPool<VariableValue>& VariableValue::pool() { return poolOf<VariableValue>(1024); }
ObjectPool<VariableState>& VariableState::pool() { return poolOf<VariableState>(1024); }

void CountState::put() {
  count = 0;
  isCompleted = false;
  pool().put(this);
}

void ConditionalBranchState::put() {
  activeBranch = nullptr;
  pool().put(this);
}

void FloatState::put() {
  value.reset();
  pool().put(this);
}

void AngleIntervalState::put() {
  value.reset();
  pool().put(this);
}

void VectorState::put() {
  value.reset();
  hasValue = false;
  pool().put(this);
}

bool ParallelState::isCompleted(const element::Element* e) const {
  return std::find(_completedElements.begin(), _completedElements.end(), e) != _completedElements.end();
}

void ParallelState::markCompleted(const element::Element* e) {
  if (!isCompleted(e)) _completedElements.push_back(e);
}

void ParallelState::put() {
  _completedElements.clear();
  pool().put(this);
}

void VariableState::put() {
  variableMap.forEach([](int32_t, VariableValue* v) {
    v->value = 0;
    VariableValue::pool().put(v);
  });
  variableMap.clear();
  pool().put(this);
}

void initPools() {
  CountState::pool();
  ConditionalBranchState::pool();
  FloatState::pool();
  AngleIntervalState::pool();
  VectorState::pool();
  ParallelState::pool();
  VariableValue::pool();
  VariableState::pool();
}

}  // namespace bloc::state
