#include "gx/system/GxQuadTree.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "gx/GxObject.h"
#include "gx/group/GxTypedGroup.h"

namespace gx::system {

namespace {

GxLinkedList* append(GxLinkedList*& tail, GxObject* object) {
  if (tail->object != nullptr) {
    GxLinkedList* cell = GxLinkedList::recycle();
    tail->next = cell;
    tail = cell;
  }
  tail->object = object;
  return tail;
}

void copyCell(GxLinkedList*& tail, const GxLinkedList* from) {
  GxLinkedList* cell = append(tail, from->object);
  cell->hullLeft = from->hullLeft;
  cell->hullTop = from->hullTop;
  cell->hullRight = from->hullRight;
  cell->hullBottom = from->hullBottom;
}

// Right and bottom edges of the hull of the object being tested.
double objectHullRight = 0;
double objectHullBottom = 0;

bool isPositioned(const GxBasic* basic) {
  return basic->gxType == GxBasicKind::KIND_OBJECT || basic->gxType == GxBasicKind::KIND_TILEMAP;
}

}  // namespace

GxQuadTree::GxQuadTree(double x, double y, double width, double height, GxQuadTree* parent)
    : GxRect(x, y, width, height) {
  reset(x, y, width, height, parent);
}

GxQuadTree* GxQuadTree::recycle(double x, double y, double width, double height, GxQuadTree* parent) {
  if (_cachedTreesHead != nullptr) {
    GxQuadTree* node = _cachedTreesHead;
    _cachedTreesHead = node->next;
    --NUM_CACHED_QUAD_TREES;
    node->reset(x, y, width, height, parent);
    return node;
  }
  // Nodes are never freed: they stay reachable from a tree or the free list.
  return new GxQuadTree(x, y, width, height, parent);
}

void GxQuadTree::reset(double x, double y, double width, double height, GxQuadTree* parent) {
  this->x = x;
  this->y = y;
  this->width = width;
  this->height = height;
  exists = true;
  next = nullptr;
  _headA = _tailA = GxLinkedList::recycle();
  _headB = _tailB = GxLinkedList::recycle();
  if (parent != nullptr) {
    if (parent->_headA->object != nullptr)
      for (GxLinkedList* cell = parent->_headA; cell != nullptr; cell = cell->next) copyCell(_tailA, cell);
    if (parent->_headB->object != nullptr)
      for (GxLinkedList* cell = parent->_headB; cell != nullptr; cell = cell->next) copyCell(_tailB, cell);
  } else {
    _min = static_cast<int>(std::floor((width + height) / (2.0 * divisions)));
  }
  _canSubdivide = width > _min || height > _min;
  _northWestTree = _northEastTree = _southEastTree = _southWestTree = nullptr;
  _leftEdge = x;
  _rightEdge = x + width;
  _halfWidth = width * 0.5;
  _midpointX = _leftEdge + _halfWidth;
  _topEdge = y;
  _bottomEdge = y + height;
  _halfHeight = height * 0.5;
  _midpointY = _topEdge + _halfHeight;
}

void GxQuadTree::load(GxBasic* group1, GxBasic* group2, const NotifyCallback* notify, const ProcessCallback* process) {
  reported().clear();
  add(group1, A_LIST);
  if (group2 != nullptr) {
    add(group2, B_LIST);
    _useBothLists = true;
  } else {
    _useBothLists = false;
  }
  _notifyCallback = notify;
  _processingCallback = process;
}

void GxQuadTree::add(GxBasic* objectOrGroup, int list) {
  if (objectOrGroup == nullptr) return;
  _list = list;
  if (group::GxGroupBase* group = group::GxGroupBase::resolveGroup(objectOrGroup)) {
    for (int i = 0; i < group->length; ++i) {
      GxBasic* member = group->basicAt(i);
      if (member == nullptr || !member->get_exists()) continue;
      if (group::GxGroupBase::resolveGroup(member) != nullptr) {
        add(member, list);
      } else if (isPositioned(member)) {
        measureAndAdd(this, static_cast<GxObject*>(member));
      }
    }
  } else if (isPositioned(objectOrGroup)) {
    measureAndAdd(this, static_cast<GxObject*>(objectOrGroup));
  }
}

void GxQuadTree::measureAndAdd(GxQuadTree* root, GxObject* object) {
  _object = object;
  if (!object->get_exists() || object->get_allowCollisions() == 0) return;
  // Placed by its swept hull, the box that the pair test uses: two objects
  // whose hulls overlap then always share a node.
  double x = object->get_x(), y = object->get_y();
  double lastX = object->last->get_x(), lastY = object->last->get_y();
  _objectLeftEdge = std::min(x, lastX);
  _objectTopEdge = std::min(y, lastY);
  _objectRightEdge = _objectLeftEdge + (object->get_width() + std::abs(x - lastX));
  _objectBottomEdge = _objectTopEdge + (object->get_height() + std::abs(y - lastY));
  root->addObject();
}

void GxQuadTree::addObject() {
  const double l = _objectLeftEdge, t = _objectTopEdge, r = _objectRightEdge, b = _objectBottomEdge;
  if (!_canSubdivide || (_leftEdge >= l && _rightEdge <= r && _topEdge >= t && _bottomEdge <= b)) {
    addToList();
    return;
  }
  if (l > _leftEdge && r < _midpointX) {
    if (t > _topEdge && b < _midpointY) {
      addToChild(_northWestTree, _leftEdge, _topEdge);
      return;
    }
    if (t > _midpointY && b < _bottomEdge) {
      addToChild(_southWestTree, _leftEdge, _midpointY);
      return;
    }
  }
  if (l > _midpointX && r < _rightEdge) {
    if (t > _topEdge && b < _midpointY) {
      addToChild(_northEastTree, _midpointX, _topEdge);
      return;
    }
    if (t > _midpointY && b < _bottomEdge) {
      addToChild(_southEastTree, _midpointX, _midpointY);
      return;
    }
  }
  if (r > _leftEdge && l < _midpointX && b > _topEdge && t < _midpointY)
    addToChild(_northWestTree, _leftEdge, _topEdge);
  if (r > _midpointX && l < _rightEdge && b > _topEdge && t < _midpointY)
    addToChild(_northEastTree, _midpointX, _topEdge);
  if (r > _midpointX && l < _rightEdge && b > _midpointY && t < _bottomEdge)
    addToChild(_southEastTree, _midpointX, _midpointY);
  if (r > _leftEdge && l < _midpointX && b > _midpointY && t < _bottomEdge)
    addToChild(_southWestTree, _leftEdge, _midpointY);
}

void GxQuadTree::addToChild(GxQuadTree*& child, double x, double y) {
  if (child == nullptr) child = recycle(x, y, _halfWidth, _halfHeight, this);
  child->addObject();
}

void GxQuadTree::addToList() {
  GxLinkedList* cell = append(_list == A_LIST ? _tailA : _tailB, _object);
  cell->hullLeft = _objectLeftEdge;
  cell->hullTop = _objectTopEdge;
  cell->hullRight = _objectRightEdge;
  cell->hullBottom = _objectBottomEdge;
  if (!_canSubdivide) return;
  for (GxQuadTree* child : {_northWestTree, _northEastTree, _southEastTree, _southWestTree})
    if (child != nullptr) child->addToList();
}

bool GxQuadTree::execute() {
  bool result = false;
  // With two lists and an empty list B there is nothing to pair in this node.
  if (_headA->object != nullptr && (!_useBothLists || _headB->object != nullptr)) {
    for (GxLinkedList* cell = _headA; cell != nullptr; cell = cell->next) {
      _object = cell->object;
      _iterator = _useBothLists ? _headB : cell->next;
      if (_object != nullptr && _object->get_exists() && _object->get_allowCollisions() > 0 && _iterator != nullptr &&
          _iterator->object != nullptr) {
        objectHullRight = cell->hullRight;
        objectHullBottom = cell->hullBottom;
        _objectHullX = cell->hullLeft;
        _objectHullY = cell->hullTop;
        _objectHullWidth = cell->hullRight - cell->hullLeft;
        _objectHullHeight = cell->hullBottom - cell->hullTop;
        if (overlapNode()) result = true;
      }
    }
  }
  for (GxQuadTree* child : {_northWestTree, _northEastTree, _southEastTree, _southWestTree})
    if (child != nullptr && child->execute()) result = true;
  return result;
}

// The hulls were measured when the objects were loaded (objects do not move
// between load and execute; a callback that moves one does not move its hull).
bool GxQuadTree::overlapNode() {
  GxObject* object = _object;
  const double right = objectHullRight;
  const double bottom = objectHullBottom;
  bool result = false;
  while (_iterator != nullptr) {
    GxLinkedList* cell = _iterator;
    GxObject* check = cell->object;
    if (cell->hullRight > _objectHullX && right > cell->hullLeft && cell->hullBottom > _objectHullY &&
        bottom > cell->hullTop && check != nullptr && check != object && check->get_exists() &&
        check->get_allowCollisions() > 0) {
      _checkObjectHullX = cell->hullLeft;
      _checkObjectHullY = cell->hullTop;
      _checkObjectHullWidth = cell->hullRight - cell->hullLeft;
      _checkObjectHullHeight = cell->hullBottom - cell->hullTop;
      if (firstReport(object, check) &&
          (_processingCallback == nullptr || !*_processingCallback || (*_processingCallback)(object, check))) {
        result = true;
        if (_notifyCallback != nullptr && *_notifyCallback) (*_notifyCallback)(object, check);
      }
    }
    if (_iterator == nullptr) break;
    _iterator = _iterator->next;
  }
  return result;
}

bool GxQuadTree::firstReport(GxObject* a, GxObject* b) {
  // With one list a pair is unordered; with two, the first object comes from
  // list A and the pair (b, a) is a different pairing.
  if (!_useBothLists && std::less<GxObject*>()(b, a)) std::swap(a, b);
  return reported().insert(a, b);
}

void GxQuadTree::destroy() {
  for (GxLinkedList** cell : {&_headA, &_headB, &_tailA, &_tailB}) {
    if (*cell != nullptr) (*cell)->destroy();
    *cell = nullptr;
  }
  for (GxQuadTree** child : {&_northWestTree, &_northEastTree, &_southWestTree, &_southEastTree}) {
    if (*child != nullptr) (*child)->destroy();
    *child = nullptr;
  }
  _object = nullptr;
  _processingCallback = nullptr;
  _notifyCallback = nullptr;
  exists = false;
  next = _cachedTreesHead;
  _cachedTreesHead = this;
  ++NUM_CACHED_QUAD_TREES;
}

GxQuadTree::PairSet& GxQuadTree::reported() {
  static auto* set = new PairSet();  // never freed; reused by every test
  return *set;
}

void GxQuadTree::PairSet::clear() {
  used = 0;
  if (++stamp == 0) {  // stamps wrapped: forget every slot
    for (Slot& slot : slots) slot.stamp = 0;
    stamp = 1;
  }
}

bool GxQuadTree::PairSet::insert(const void* a, const void* b) {
  if ((used + 1) * 2 > slots.size()) {
    std::vector<Slot> old;
    old.swap(slots);
    slots.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    std::uint32_t current = stamp;
    used = 0;
    for (const Slot& slot : old)
      if (slot.stamp == current) insert(slot.a, slot.b);
  }
  std::size_t mask = slots.size() - 1;
  std::size_t h = std::hash<const void*>()(a) * 0x9E3779B97F4A7C15ull ^ std::hash<const void*>()(b);
  h ^= h >> 29;
  for (std::size_t i = h & mask;; i = (i + 1) & mask) {
    Slot& slot = slots[i];
    if (slot.stamp != stamp) {
      slot = Slot{a, b, stamp};
      ++used;
      return true;
    }
    if (slot.a == a && slot.b == b) return false;
  }
}

}  // namespace gx::system
