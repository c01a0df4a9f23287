#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "hostkit/memory/IGxPool.h"

namespace hostkit::memory {

// A last-in, first-out store of reusable objects of one class, the one pool of the
// program: the engine's points, rectangles and vectors and the pattern runtime's
// records and guns all come from instances of it. T must be default constructible.
// When T has a `destroy()` operation (normally through IGxDestroyable), the pool
// calls it on every object put in.
//
// Slots 0 .. length()-1 of the slot list hold the objects ready to be handed out, the
// highest slot going out first. Slots beyond keep stale references until a later put
// overwrites them; the list never shrinks.
//
// Ownership: the pool owns every object it made, ahead of time by `fill` or because
// `get` found it empty, ready or handed out, and frees them all when it goes away,
// handed-out ones included: a pool outlives every user of its objects (most are made
// with `new` and never freed). An object made elsewhere may be put in; it is then
// handed out like the pool's own but never freed by the pool, so its maker must not
// free it either.
template <class T>
class GxPool : public IGxPool {
 public:
  GxPool() = default;
  explicit GxPool(std::size_t preallocate) { fill(preallocate); }
  GxPool(const GxPool&) = delete;
  GxPool& operator=(const GxPool&) = delete;

  // Number of objects ready in the pool.
  int length() const { return _count; }

  // The slot list, ready objects first (for inspection).
  const std::vector<T*>& slots() const { return _pool; }

  // Objects `get` had to make because the pool was empty when asked.
  std::size_t createdOnDemand() const { return _createdOnDemand; }

  // Makes `count` new objects and stores them as ready, without destroying them.
  void fill(std::size_t count) {
    _owned.reserve(_owned.size() + count);
    for (std::size_t i = 0; i < count; ++i) {
      _owned.push_back(std::make_unique<T>());
      place(_owned.back().get());
    }
  }

  // The most recently stored object, or a new default-constructed one when the pool
  // is empty (not recorded as ready). The handed-out slot keeps its reference.
  T* get() {
    if (_count == 0) {
      ++_createdOnDemand;
      _owned.push_back(std::make_unique<T>());
      return _owned.back().get();
    }
    --_count;
    return _pool[static_cast<size_t>(_count)];
  }

  // Stores `obj` unless it is already ready in the pool; destroys it on the way in.
  void put(T* obj) {
    if (obj == nullptr) return;
    for (size_t i = 0; i < _pool.size(); ++i) {
      if (_pool[i] == obj) {
        if (static_cast<int>(i) < _count) return;
        break;
      }
    }
    store(obj);
  }

  // Stores `obj` without looking for it first; the caller guards against a second put.
  void putUnsafe(T* obj) {
    if (obj == nullptr) return;
    store(obj);
  }

 private:
  void store(T* obj) {
    if constexpr (requires { obj->destroy(); }) obj->destroy();
    place(obj);
  }

  void place(T* obj) {
    const auto slot = static_cast<size_t>(_count++);
    if (slot < _pool.size())
      _pool[slot] = obj;
    else
      _pool.push_back(obj);
  }

  std::vector<T*> _pool;
  int _count = 0;
  std::vector<std::unique_ptr<T>> _owned;
  std::size_t _createdOnDemand = 0;
};

}  // namespace hostkit::memory
