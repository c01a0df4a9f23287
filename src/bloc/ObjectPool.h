#pragma once
// Unbounded last-in-first-out object pool. Objects are made ahead by the
// factory, handed out most-recently-returned first, and never destroyed: an
// empty pool makes a new object instead of failing.

#include <cstddef>
#include <vector>

namespace bloc {

template <typename T>
class ObjectPool {
 public:
  explicit ObjectPool(std::size_t preallocate = 0) { fill(preallocate); }
  ObjectPool(const ObjectPool&) = delete;
  ObjectPool& operator=(const ObjectPool&) = delete;

  void fill(std::size_t count) {
    _items.reserve(_items.size() + count);
    for (std::size_t i = 0; i < count; ++i) _items.push_back(new T());
  }

  T* get() {
    if (_items.empty()) {
      ++_created;
      return new T();
    }
    T* item = _items.back();
    _items.pop_back();
    return item;
  }

  void put(T* item) { _items.push_back(item); }

  std::size_t size() const { return _items.size(); }
  // Objects made because the pool was empty when asked.
  std::size_t createdOnDemand() const { return _created; }

 private:
  std::vector<T*> _items;
  std::size_t _created = 0;
};

}  // namespace bloc
