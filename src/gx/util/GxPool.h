#pragma once

#include <memory>
#include <vector>

#include "gx/util/IGxPool.h"

namespace gx::util {

// A last-in, first-out store of reusable objects of one class. T must be default
// constructible and have a `destroy()` operation (normally through IGxDestroyable).
//
// Slots 0 .. length()-1 of the slot list hold the objects ready to be handed out, the
// highest slot going out first. Slots beyond keep stale references until a later put
// overwrites them; the list never shrinks.
//
// Ownership: the pool owns every object that `get` had to create and frees them when
// the pool itself goes away (pools live as long as the program). Objects made
// elsewhere may be put into a pool only when they outlive it.
template <class T>
class GxPool : public IGxPool {
 public:
  GxPool() = default;
  GxPool(const GxPool&) = delete;
  GxPool& operator=(const GxPool&) = delete;

  // Number of objects ready in the pool.
  int length() const { return _count; }

  // The slot list, ready objects first (for inspection).
  const std::vector<T*>& slots() const { return _pool; }

  // The most recently stored object, or a new default-constructed one when the pool
  // is empty (not recorded as ready). The handed-out slot keeps its reference.
  T* get() {
    if (_count == 0) {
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
    obj->destroy();
    if (static_cast<size_t>(_count) == _pool.size()) {
      _pool.push_back(obj);
    } else {
      _pool[static_cast<size_t>(_count)] = obj;
    }
    ++_count;
  }

  std::vector<T*> _pool;
  int _count = 0;
  std::vector<std::unique_ptr<T>> _owned;
};

}  // namespace gx::util
