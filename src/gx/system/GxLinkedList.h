#pragma once
// A cell of the singly linked object lists of the overlap quad tree. Cells come
// from a class-wide free list and go back to it, so rebuilding trees allocates
// nothing once the free list is warm.

#include "gx/util/IGxDestroyable.h"

namespace gx {
class GxObject;
}

namespace gx::system {

class GxLinkedList : public util::IGxDestroyable {
 public:
  // The object of this cell; null only in the single cell of an empty list.
  GxObject* object = nullptr;
  GxLinkedList* next = nullptr;
  // True while the cell is in use, false while it lies in the free list.
  bool exists = true;
  // The object's swept hull when it was loaded (left, top, right, bottom).
  double hullLeft = 0, hullTop = 0, hullRight = 0, hullBottom = 0;

  // A cell from the free list, else a new one.
  static GxLinkedList* recycle();
  // Returns this cell and every cell after it to the free list.
  void destroy() override;

  static inline int cachedCellCount = 0;

 private:
  static inline GxLinkedList* _cachedListsHead = nullptr;
};

}  // namespace gx::system
