#pragma once
// One actor's per-element records, keyed by element key.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bloc/element/Element.h"
#include "bloc/state/State.h"

namespace bloc {

namespace element {
class Element;
}

class StateManager {
 public:
  StateManager();
  // Gives every record back to its pool.
  ~StateManager();
  StateManager(const StateManager&) = delete;
  StateManager& operator=(const StateManager&) = delete;

  // The new record; look-ups keep finding an earlier one of the element.
  state::CountState& addCountState(const element::Element& e, int maxCount);
  bool hasCountState(const element::Element& e) const;
  // The element's count record, or null when it has none. One of the records
  // kept here is known by the key it holds, without the table.
  state::CountState* findCountState(const element::Element& e) const {
    for (state::CountState& local : _localCounts)
      if (local.holder == e.key) return &local;
    return _countStateMap.map.find(e.key);
  }
  state::CountState& getCountState(const element::Element& e) const {
    state::CountState* s = findCountState(e);
    if (!s) [[unlikely]]
      missing("CountState");
    return *s;
  }
  void removeCountState(const element::Element& e);
  // Brings the element's count record, if any, back to a fresh start while
  // keeping it in place: count 0, not completed, its limit pending until
  // startCountState gives it one.
  void rewindCountState(const element::Element& e) {
    if (state::CountState* s = findCountState(e)) s->rewind();
  }
  // The element's count record for the current start, made on its first run
  // and given its limit again after each rewind; `limit` is read only then.
  template <typename Limit>
  state::CountState& startCountState(const element::Element& e, Limit&& limit) {
    state::CountState* s = findCountState(e);
    if (!s) return addCountState(e, limit());
    if (s->limitPending) {
      s->maxCount = limit();
      s->limitPending = false;
    }
    return *s;
  }

  // The record of a parallel of changes stepped as one; its count's limit is `maxCount`.
  state::ChangeState& addChangeState(const element::Element& e, int maxCount);
  state::ChangeState& getChangeState(const element::Element& e) const {
    state::ChangeState* s = _changeStateMap.map.find(e.key);
    if (!s) [[unlikely]]
      missing("ChangeState");
    return *s;
  }

  void addBranchState(const element::Element& e);
  state::ConditionalBranchState& getBranchState(const element::Element& e) const;

  void addVectorState(const element::Element& e);
  state::VectorState& getVectorState(const element::Element& e) const;

  void addParallelState(const element::Element& e);
  state::ParallelState& getParallelState(const element::Element& e) const;

  state::VariableState& addVariableState(const element::Element& e);
  state::VariableState* getVariableState(const element::Element& e) const;
  state::VariableState& getOrCreateVariableState(const element::Element& e);

  // Every record back to its pool; every table emptied.
  void releaseAll();

  // Brings towards the cache, in the manager `distance` bytes on from this
  // one, what the look-ups of count records (waits, sequences, loops) or of
  // change records read: for a walk of another actor's tree that comes soon.
  // Reads nothing of either manager; wherever the address falls, only the
  // cache is touched.
  void prefetchLookupsAhead(std::ptrdiff_t distance, bool counts, bool changes) const;
  // A line to come, `distance` bytes on from p, towards the cache.
  static void prefetchAhead(const void* p, std::ptrdiff_t distance) {
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(p) + std::uintptr_t(distance)));
  }

  // Fails the look-up of a record of the kind that must exist:
  // "Failed to get state: <kind>".
  [[noreturn]] static void missing(const char* kind);

  // Number of records held, all kinds together (for checks).
  std::size_t recordCount() const;

 private:
  // Inline: how many records of the kind a usual pattern holds at once.
  template <typename T, std::size_t Inline>
  struct Table {
    SmallIntMap<T, Inline> map;

    template <typename Put>
    void release(Put put) {
      map.forEach([&](int32_t, T* r) { put(r); });
      map.clear();
    }
    void release() {
      release([](T* r) { r->put(); });
    }
  };

  // Count records, the ones every sequence and wait needs, are taken from
  // here while they last, so that a step finds them beside the actor's other
  // data; further ones come from the pool. First, so that they sit next to
  // what the actor reads every frame.
  static constexpr unsigned kLocalCounts = 4;
  // Mutable: a look-up in a manager it may not change gives a record to change.
  mutable state::CountState _localCounts[kLocalCounts];
  // Right after them, the start of their table, which a step reads with them.
  Table<state::CountState, 8> _countStateMap;
  unsigned _localCountsUsed = 0;  // one bit per record
  state::CountState* takeCountState();
  void giveBack(state::CountState* record);

  // A second record of a kind added for an element that already has one goes
  // here: look-ups keep finding the first, and releaseAll returns both. Rare,
  // so one list serves every kind.
  std::vector<state::State*> _shadowed;
  template <typename T, std::size_t Inline>
  void add(Table<T, Inline>& table, int32_t key, T* record) {
    if (!table.map.insert(key, record)) _shadowed.push_back(record);
  }

  Table<state::ConditionalBranchState, 2> _branchStateMap;
  Table<state::VectorState, 4> _vectorStateMap;
  Table<state::ParallelState, 2> _parallelStateMap;
  Table<state::VariableState, 2> _variableStateMap;
  Table<state::ChangeState, 1> _changeStateMap;
};

}  // namespace bloc
