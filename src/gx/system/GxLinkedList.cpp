#include "gx/system/GxLinkedList.h"

namespace gx::system {

GxLinkedList* GxLinkedList::recycle() {
  if (_cachedListsHead != nullptr) {
    GxLinkedList* cell = _cachedListsHead;
    _cachedListsHead = cell->next;
    --cachedCellCount;
    cell->exists = true;
    cell->next = nullptr;
    return cell;
  }
  // Cells are never freed: they stay reachable from a tree or the free list.
  return new GxLinkedList();
}

void GxLinkedList::destroy() {
  // Iterative, so long lists cannot exhaust the stack.
  GxLinkedList* cell = this;
  while (cell != nullptr && cell->exists) {
    GxLinkedList* following = cell->next;
    cell->object = nullptr;
    cell->exists = false;
    cell->next = _cachedListsHead;
    _cachedListsHead = cell;
    ++cachedCellCount;
    cell = following;
  }
}

}  // namespace gx::system
