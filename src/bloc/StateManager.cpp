/*
 * Keeps an actor's running records by element key, taking them from shared pools and giving them
 * back. Count records come first from a small array inside the manager, so they go back through
 * giveBack, which tells the two origins apart. A second record added for the same element is set
 * aside in one list, out of reach of look-ups, until releaseAll empties everything.
 */
#include "bloc/StateManager.h"

#include <stdexcept>

#include "bloc/element/Element.h"

namespace bloc {

namespace {
// missing() throws and never returns, so the dereference is reached only with a record.
template <typename T>
T& found(T* record, const char* kind) {
  if (!record) StateManager::missing(kind);
  return *record;
}
}  // namespace

void StateManager::missing(const char* kind) { throw std::runtime_error(std::string("Failed to get state: ") + kind); }

StateManager::StateManager() = default;

StateManager::~StateManager() { releaseAll(); }

// Takes the first local record whose bit is clear: with bits 0 and 1 set (mask 3), record 2 is
// handed out and the mask becomes 7. With all four taken, the pool supplies the record.
state::CountState* StateManager::takeCountState() {
  for (unsigned i = 0; i < kLocalCounts; ++i)
    if (!(_localCountsUsed & (1u << i))) {
      _localCountsUsed |= 1u << i;
      return &_localCounts[i];
    }
  return state::CountState::pool().get();
}

// The address decides the origin. A local record is part of this manager and must not enter the
// shared pool, where another manager could take it; it is cleared and its bit freed instead.
void StateManager::giveBack(state::CountState* record) {
  for (unsigned i = 0; i < kLocalCounts; ++i)
    if (record == &_localCounts[i]) {
      record->clear();
      _localCountsUsed &= ~(1u << i);
      return;
    }
  record->put();
}

void StateManager::prefetchLookupsAhead(std::ptrdiff_t distance, bool counts, bool changes) const {
  if (counts) {
    // A look-up reads the holder of every local count, then the table's count and keys; a record found
    // there, its value.
    for (const auto& local : _localCounts) prefetchAhead(&local.holder, distance);
    prefetchAhead(&_countStateMap, distance);
    // The table's last byte as well, since the table may reach into a further cache line.
    prefetchAhead(reinterpret_cast<const char*>(&_countStateMap) + sizeof(_countStateMap) - 1, distance);
  }
  if (changes) prefetchAhead(&_changeStateMap, distance);
}

state::CountState& StateManager::addCountState(const element::Element& e, int maxCount) {
  state::CountState* s = takeCountState();
  s->maxCount = maxCount;
  // Only the record look-ups find holds the element's key.
  if (_countStateMap.map.insert(e.key, s)) {
    s->holder = e.key;
  } else {
    // Still owned here and returned to the caller, but with no holder set, so that
    // findCountState's scan of the local records doesn't match it instead of the first one.
    _shadowed.push_back(s);
  }
  return *s;
}

bool StateManager::hasCountState(const element::Element& e) const { return _countStateMap.map.contains(e.key); }

// Gives back only the record in the table. One set aside for the same element stays in the list
// until releaseAll and doesn't take its place.
void StateManager::removeCountState(const element::Element& e) {
  if (state::CountState* s = _countStateMap.map.erase(e.key)) giveBack(s);
}

state::ChangeState& StateManager::addChangeState(const element::Element& e, int maxCount) {
  state::ChangeState* s = state::ChangeState::pool().get();
  s->count.maxCount = maxCount;
  add(_changeStateMap, e.key, s);
  return *s;
}

void StateManager::addBranchState(const element::Element& e) {
  add(_branchStateMap, e.key, state::ConditionalBranchState::pool().get());
}

state::ConditionalBranchState& StateManager::getBranchState(const element::Element& e) const {
  return found(_branchStateMap.map.find(e.key), "ConditionalBranchState");
}

void StateManager::addVectorState(const element::Element& e) {
  add(_vectorStateMap, e.key, state::VectorState::pool().get());
}

state::VectorState& StateManager::getVectorState(const element::Element& e) const {
  return found(_vectorStateMap.map.find(e.key), "VectorState");
}

void StateManager::addParallelState(const element::Element& e) {
  add(_parallelStateMap, e.key, state::ParallelState::pool().get());
}

state::ParallelState& StateManager::getParallelState(const element::Element& e) const {
  return found(_parallelStateMap.map.find(e.key), "ParallelState");
}

state::VariableState& StateManager::addVariableState(const element::Element& e) {
  state::VariableState* s = state::VariableState::pool().get();
  add(_variableStateMap, e.key, s);
  return *s;
}

// Null when the element has none, unlike the branch, vector and parallel getters, which throw;
// getOrCreateVariableState relies on this.
state::VariableState* StateManager::getVariableState(const element::Element& e) const {
  return _variableStateMap.map.find(e.key);
}

state::VariableState& StateManager::getOrCreateVariableState(const element::Element& e) {
  if (state::VariableState* s = getVariableState(e)) return *s;
  return addVariableState(e);
}

void StateManager::releaseAll() {
  // The list mixes kinds, so the cast picks out count records, which may be local and need
  // giveBack.
  for (state::State* r : _shadowed) {
    if (auto* count = dynamic_cast<state::CountState*>(r)) {
      giveBack(count);
    } else {
      r->put();
    }
  }
  _shadowed.clear();
  // Each record is given back while the table is being walked, and the table is cleared after
  // that, so giveBack must leave the table alone.
  _countStateMap.release([this](state::CountState* r) { giveBack(r); });
  _branchStateMap.release();
  _vectorStateMap.release();
  _parallelStateMap.release();
  _variableStateMap.release();
  _changeStateMap.release();
}

// Records set aside count too: an element given two count records adds 2, one from the table and
// one from the list.
std::size_t StateManager::recordCount() const {
  return _countStateMap.map.size() + _branchStateMap.map.size() + _vectorStateMap.map.size() +
         _parallelStateMap.map.size() + _variableStateMap.map.size() + _changeStateMap.map.size() + _shadowed.size();
}

}  // namespace bloc
