#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "gx/util/IGxDestroyable.h"
#include "gx/util/IGxPooled.h"

namespace scene::display {
class BitmapData;
class DisplayObject;
class DisplayObjectContainer;
}  // namespace scene::display

namespace gx::util {

// Release helpers for `destroy` operations. Each accepts null and returns null, so a
// member is released and cleared in one step:  _timer = GxDestroyUtil::destroy(_timer);
class GxDestroyUtil {
 public:
  template <class T>
  static T* destroy(T* obj) {
    if (obj != nullptr) static_cast<IGxDestroyable*>(obj)->destroy();
    return nullptr;
  }

  // Destroys every non-null element (by index, the length read again at each step),
  // then empties the same list.
  template <class T>
  static std::vector<T*>* destroyArray(std::vector<T*>* array) {
    if (array == nullptr) return nullptr;
    for (size_t i = 0; i < array->size(); ++i) {
      T* e = (*array)[i];
      if (e != nullptr) static_cast<IGxDestroyable*>(e)->destroy();
    }
    array->clear();
    return nullptr;
  }
  template <class T>
  static std::vector<T*>* destroyArray(std::vector<T*>& array) {
    return destroyArray(&array);
  }

  // Sends a pooled object back to its pool.
  template <class T>
  static T* put(T* obj) {
    if (obj != nullptr) static_cast<IGxPooled*>(obj)->put();
    return nullptr;
  }

  // Sends every non-null element back to its pool, then empties the same list.
  template <class T>
  static std::vector<T*>* putArray(std::vector<T*>* array) {
    if (array == nullptr) return nullptr;
    for (size_t i = 0; i < array->size(); ++i) {
      T* e = (*array)[i];
      if (e != nullptr) static_cast<IGxPooled*>(e)->put();
    }
    array->clear();
    return nullptr;
  }
  template <class T>
  static std::vector<T*>* putArray(std::vector<T*>& array) {
    return putArray(&array);
  }

  // Releases the bitmap's pixels.
  static std::nullptr_t dispose(const std::shared_ptr<scene::display::BitmapData>& bitmap);

  // Keeps a bitmap of the wanted size (returned as it is); disposes one of another
  // size and returns null.
  static std::shared_ptr<scene::display::BitmapData> disposeIfNotEqual(
      const std::shared_ptr<scene::display::BitmapData>& bitmap, double width, double height);

  // Takes the child out of the parent's display list when it is the parent's child.
  static std::nullptr_t removeChild(scene::display::DisplayObjectContainer* parent,
                                    scene::display::DisplayObject* child);
};

}  // namespace gx::util
