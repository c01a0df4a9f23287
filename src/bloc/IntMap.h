#pragma once
// Open-addressing hash table from a 32-bit element key to a pointer. Lookups
// allocate nothing; the table only allocates when it grows.

#include <cstdint>
#include <memory>
#include <vector>

#include "hostkit/memory/GxPool.h"

namespace bloc {

template <typename V>
class IntMap {
 public:
  explicit IntMap(std::size_t slots = 8) {
    std::size_t n = 4;
    while (n < slots * 2) n <<= 1;
    _slots.assign(n, Slot{});
  }

  // Stores value under key. Returns false when the key was already present;
  // the first value stays.
  bool insert(int32_t key, V* value) {
    if ((_count + 1) * 4 > _slots.size() * 3) grow();
    std::size_t i = index(key);
    while (_slots[i].used) {
      if (_slots[i].key == key) return false;
      i = (i + 1) & mask();
    }
    _slots[i] = Slot{key, value, true};
    ++_count;
    return true;
  }

  V* find(int32_t key) const {
    std::size_t i = index(key);
    while (_slots[i].used) {
      if (_slots[i].key == key) return _slots[i].value;
      i = (i + 1) & mask();
    }
    return nullptr;
  }

  bool contains(int32_t key) const {
    std::size_t i = index(key);
    while (_slots[i].used) {
      if (_slots[i].key == key) return true;
      i = (i + 1) & mask();
    }
    return false;
  }

  // Removes key and returns its value, or null when absent.
  V* erase(int32_t key) {
    std::size_t i = index(key);
    while (_slots[i].used && _slots[i].key != key) i = (i + 1) & mask();
    if (!_slots[i].used) return nullptr;
    V* value = _slots[i].value;
    // Backward-shift deletion keeps probe chains intact without tombstones.
    std::size_t hole = i;
    std::size_t j = (i + 1) & mask();
    while (_slots[j].used) {
      std::size_t home = index(_slots[j].key);
      bool movable = (hole <= j) ? (home <= hole || home > j) : (home <= hole && home > j);
      if (movable) {
        _slots[hole] = _slots[j];
        hole = j;
      }
      j = (j + 1) & mask();
    }
    _slots[hole] = Slot{};
    --_count;
    return value;
  }

  template <typename F>
  void forEach(F&& f) const {
    for (const Slot& s : _slots)
      if (s.used) f(s.key, s.value);
  }

  void clear() {
    if (_count == 0) return;
    for (Slot& s : _slots) s = Slot{};
    _count = 0;
  }

  std::size_t size() const { return _count; }
  bool empty() const { return _count == 0; }

 private:
  struct Slot {
    int32_t key = 0;
    V* value = nullptr;
    bool used = false;
  };

  std::size_t mask() const { return _slots.size() - 1; }
  std::size_t index(int32_t key) const {
    uint32_t h = static_cast<uint32_t>(key) * 2654435761u;
    return (h ^ (h >> 16)) & mask();
  }
  void grow() {
    std::vector<Slot> old;
    old.swap(_slots);
    _slots.assign(old.size() * 2, Slot{});
    _count = 0;
    for (const Slot& s : old)
      if (s.used) insert(s.key, s.value);
  }

  std::vector<Slot> _slots;
  std::size_t _count = 0;
};

}  // namespace bloc

namespace bloc {

// The same map for tables that nearly always hold a handful of keys: the first
// Inline entries live in the object itself and are found by a linear look,
// only further ones go to a hash table taken when first needed. Iteration
// order is unspecified, as in IntMap.
//
// The hash tables are shared by all the maps of one value type: a map that is
// cleared gives its table back, and the next map to outgrow its own entries
// takes it (the tables of pooled actors are then held by the few that need one
// at the time, and made once, not once per actor).
template <typename V, std::size_t Inline>
class SmallIntMap {
 public:
  SmallIntMap() = default;
  SmallIntMap(const SmallIntMap&) = delete;
  SmallIntMap& operator=(const SmallIntMap&) = delete;
  ~SmallIntMap() { giveBackTable(); }

  bool insert(int32_t key, V* value) {
    if (contains(key)) return false;
    if (_count < Inline) {
      _keys[_count] = key;
      _values[_count] = value;
      ++_count;
      return true;
    }
    if (!_more) _more = tables().get();
    return _more->insert(key, value);
  }

  V* find(int32_t key) const {
    for (std::size_t i = 0; i < _count; ++i)
      if (_keys[i] == key) return _values[i];
    return _more ? _more->find(key) : nullptr;
  }

  bool contains(int32_t key) const {
    for (std::size_t i = 0; i < _count; ++i)
      if (_keys[i] == key) return true;
    return _more && _more->contains(key);
  }

  V* erase(int32_t key) {
    for (std::size_t i = 0; i < _count; ++i)
      if (_keys[i] == key) {
        V* value = _values[i];
        --_count;
        _keys[i] = _keys[_count];
        _values[i] = _values[_count];
        return value;
      }
    return _more ? _more->erase(key) : nullptr;
  }

  template <typename F>
  void forEach(F&& f) const {
    for (std::size_t i = 0; i < _count; ++i) f(_keys[i], _values[i]);
    if (_more) _more->forEach(f);
  }

  void clear() {
    _count = 0;
    giveBackTable();
  }

  std::size_t size() const { return _count + (_more ? _more->size() : 0); }
  bool empty() const { return size() == 0; }

  // The hash tables not held by any map of this value type.
  static hostkit::memory::GxPool<IntMap<V>>& tables() {
    static auto* pool = new hostkit::memory::GxPool<IntMap<V>>();  // never freed: maps may outlive statics
    return *pool;
  }

 private:
  void giveBackTable() {
    if (!_more) return;
    _more->clear();
    tables().putUnsafe(_more);
    _more = nullptr;
  }

  // The count first and the keys before the values: a look-up among the
  // first few entries reads few cache lines.
  std::size_t _count = 0;
  int32_t _keys[Inline] = {};
  V* _values[Inline] = {};
  IntMap<V>* _more = nullptr;
};

}  // namespace bloc
