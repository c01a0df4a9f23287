/*
 * Finds overlapping pairs by sorting swept hulls into a tree of nodes, each with an A and a B
 * list. load measures each object and places it through placeHull. A new quarter copies its
 * parent's lists, while addToList passes later objects to quarters that already exist, so an
 * object placed in a node stands in every node below it. execute then compares the lists node by
 * node, and PairSet filters out pairs met again in another node. The measured object, the iterator
 * and the callbacks pass between methods in static members, so the steps of one test must not
 * interleave with another's.
 */
#include "gx/system/GxQuadTree.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "gx/GxObject.h"
#include "gx/group/GxTypedGroup.h"
#include "gx/system/GxQuadTreeRules.h"

namespace gx::system {

using quadtree::hullsOverlap;

namespace {

// An empty list is one cell with a null object, so the first object fills that cell and only later
// ones take a new cell. The tail is passed by reference and moves along.
GxLinkedList* append(GxLinkedList*& tail, GxObject* object) {
  if (tail->object != nullptr) {
    GxLinkedList* cell = GxLinkedList::recycle();
    tail->next = cell;
    tail = cell;
  }
  tail->object = object;
  return tail;
}

// The measured hull travels with the object, so a quarter made later needs no new measurement. The
// cell is a fresh one because each node returns its own lists in destroy.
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

// Guards the casts to GxObject in add; members of other kinds that are not groups are ignored.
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
    // Must be read before reset, which clears next.
    _cachedTreesHead = node->next;
    --cachedNodeCount;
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
  // A quarter starts with everything its parent holds so far, in the same order. Objects added to
  // the parent afterwards arrive through addToList.
  if (parent != nullptr) {
    if (parent->_headA->object != nullptr)
      for (GxLinkedList* cell = parent->_headA; cell != nullptr; cell = cell->next) copyCell(_tailA, cell);
    if (parent->_headB->object != nullptr)
      for (GxLinkedList* cell = parent->_headB; cell != nullptr; cell = cell->next) copyCell(_tailB, cell);
  } else {
    // Only a root computes the smallest size; the nodes below share it through the static member.
    // It has to be set before the NodeBox is built from it.
    _min = quadtree::smallestNodeSize(width, height, divisions);
  }
  _northWestTree = _northEastTree = _southEastTree = _southWestTree = nullptr;
  const quadtree::NodeBox box(x, y, width, height, _min);
  _canSubdivide = box.canSubdivide;
  _leftEdge = box.left;
  _rightEdge = box.right;
  _halfWidth = box.halfWidth;
  _midpointX = box.midX;
  _topEdge = box.top;
  _bottomEdge = box.bottom;
  _halfHeight = box.halfHeight;
  _midpointY = box.midY;
}

void GxQuadTree::load(GxBasic* group1, GxBasic* group2, const NotifyCallback* notify, const ProcessCallback* process) {
  reported().clear();
  add(group1, A_LIST);
  if (group2 != nullptr) {
    add(group2, B_LIST);
    // Set even when group2 turns out to be empty: execute then finds nothing, instead of pairing
    // list A with itself.
    _useBothLists = true;
  } else {
    _useBothLists = false;
  }
  _notifyCallback = notify;
  _processingCallback = process;
}

void GxQuadTree::add(GxBasic* objectOrGroup, int list) {
  if (objectOrGroup == nullptr) return;
  // addToList reads this to choose the list. Nested calls pass the same value, so it still holds
  // when they return.
  _list = list;
  if (group::GxGroupBase* group = group::GxGroupBase::resolveGroup(objectOrGroup)) {
    for (int i = 0; i < group->length; ++i) {
      GxBasic* member = group->basicAt(i);
      // A nested group that does not exist is skipped with all its members.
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
  const quadtree::SweptHull hull = quadtree::sweptHullOf(*object);
  // The edges stay in static members because addToList copies them into a cell in each node the
  // object reaches.
  _objectLeftEdge = hull.left;
  _objectTopEdge = hull.top;
  _objectRightEdge = hull.right;
  _objectBottomEdge = hull.bottom;
  root->addObject();
}

// A node as the placement walks it; a quarter is made when the walk first
// goes down into it.
struct GxQuadTree::Placing {
  GxQuadTree* tree;
  quadtree::Axis x() const { return {tree->_leftEdge, tree->_midpointX, tree->_rightEdge}; }
  quadtree::Axis y() const { return {tree->_topEdge, tree->_midpointY, tree->_bottomEdge}; }
  bool canSubdivide() const { return tree->_canSubdivide; }
  Placing quarter(int east, int south) const { return {tree->quarter(east, south)}; }
};

void GxQuadTree::addObject() {
  const quadtree::SweptHull hull{_objectLeftEdge, _objectTopEdge, _objectRightEdge, _objectBottomEdge};
  auto take = [](const Placing& node) { node.tree->addToList(); };
  quadtree::placeHull(Placing{this}, hull, take);
}

GxQuadTree* GxQuadTree::quarter(int east, int south) {
  // A reference to the member pointer, so that the node made below is stored in this node. East 1
  // with south 0 selects the north-east quarter.
  GxQuadTree*& child = south ? (east ? _southEastTree : _southWestTree) : (east ? _northEastTree : _northWestTree);
  if (child == nullptr)
    child = recycle(east ? _midpointX : _leftEdge, south ? _midpointY : _topEdge, _halfWidth, _halfHeight, this);
  return child;
}

void GxQuadTree::addToList() {
  GxLinkedList* cell = append(_list == A_LIST ? _tailA : _tailB, _object);
  cell->hullLeft = _objectLeftEdge;
  cell->hullTop = _objectTopEdge;
  cell->hullRight = _objectRightEdge;
  cell->hullBottom = _objectBottomEdge;
  // Only existing quarters are told; one made later copies this node's lists in reset.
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
      // With one list, pairing starts after the current cell: objects a, b, c give ab, ac and bc,
      // each once in this node.
      _iterator = _useBothLists ? _headB : cell->next;
      // Tested again although loading did so, since a callback for an earlier pair may have
      // changed the object.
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
  // The node comes before its quarters, and this order matches the digits 1 to 4 of the node codes
  // in GxQuadTreePass.cpp; change both together. Every quarter runs, even once result is true.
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
    if (hullsOverlap(_objectHullX, _objectHullY, right, bottom, cell->hullLeft, cell->hullTop, cell->hullRight,
                     cell->hullBottom) &&
        check != nullptr && check != object && check->get_exists() && check->get_allowCollisions() > 0) {
      _checkObjectHullX = cell->hullLeft;
      _checkObjectHullY = cell->hullTop;
      _checkObjectHullWidth = cell->hullRight - cell->hullLeft;
      _checkObjectHullHeight = cell->hullBottom - cell->hullTop;
      // The pair is recorded before the process callback is asked, so a pair it refuses is not
      // offered again in another node.
      if (firstReport(object, check) &&
          (_processingCallback == nullptr || !*_processingCallback || (*_processingCallback)(object, check))) {
        result = true;
        if (_notifyCallback != nullptr && *_notifyCallback) (*_notifyCallback)(object, check);
      }
    }
    // The iterator is class-wide and callbacks may have run since the loop test, so it is checked
    // again before being followed.
    if (_iterator == nullptr) break;
    _iterator = _iterator->next;
  }
  return result;
}

// std::less orders unrelated pointers consistently, which the plain operator does not promise.
// With one list, (a, b) and (b, a) are thus stored as the same pair.
bool GxQuadTree::firstReport(GxObject* a, GxObject* b) {
  // With one list a pair is unordered; with two, the first object comes from
  // list A and the pair (b, a) is a different pairing.
  if (!_useBothLists && std::less<GxObject*>()(b, a)) std::swap(a, b);
  return reported().insert(a, b);
}

void GxQuadTree::destroy() {
  // The heads come first: destroying a head returns its whole chain, the tail cell included. The
  // later call on the tail then finds exists false and stops, so no cell enters the free list
  // twice.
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
  // next links nodes only while they lie in the free list; recycle unlinks them from there.
  next = _cachedTreesHead;
  _cachedTreesHead = this;
  ++cachedNodeCount;
}

GxQuadTree::PairSet& GxQuadTree::reported() {
  static auto* set = new PairSet();  // never freed; reused by every test
  return *set;
}

void GxQuadTree::PairSet::clear() {
  used = 0;
  // Raising the stamp makes all slots stale without touching them. Stamp 0 marks a slot never
  // used, so the current stamp must not be 0.
  if (++stamp == 0) {  // stamps wrapped: forget every slot
    for (Slot& slot : slots) slot.stamp = 0;
    stamp = 1;
  }
}

void GxQuadTree::PairSet::reserve(std::size_t pairs) {
  // Keeps the size a power of two and at least twice the pairs: for 100 pairs, 64 grows to 128 and
  // then 256.
  std::size_t size = slots.empty() ? 64 : slots.size();
  while (size < 2 * pairs) size *= 2;
  if (size > slots.size()) grow(size);
}

// To size slots (a power of two), keeping the pairs of this test.
void GxQuadTree::PairSet::grow(std::size_t size) {
  std::vector<Slot> old;
  old.swap(slots);
  slots.assign(size, Slot{});
  const std::uint32_t current = stamp;
  // insert counts the kept pairs again. The new size must hold them at most half full, or insert
  // would call grow from within this loop.
  used = 0;
  for (const Slot& slot : old)
    if (slot.stamp == current) insert(slot.a, slot.b);
}

bool GxQuadTree::PairSet::insert(const void* a, const void* b) {
  // The table stays at most half full: with 64 slots, the 33rd pair makes it grow to 128. A stale
  // slot therefore always exists, which ends the probing below.
  if ((used + 1) * 2 > slots.size()) grow(slots.empty() ? 64 : slots.size() * 2);
  std::size_t mask = slots.size() - 1;
  // Only a's hash is multiplied, so that swapped pairs tend to start at different slots. The shift
  // then mixes high bits into the low ones that the mask keeps.
  std::size_t h = std::hash<const void*>()(a) * 0x9E3779B97F4A7C15ull ^ std::hash<const void*>()(b);
  h ^= h >> 29;
  for (std::size_t i = h & mask;; i = (i + 1) & mask) {
    Slot& slot = slots[i];
    // Nothing is removed during a test, so the first stale slot on the probe path proves that the
    // pair is new.
    if (slot.stamp != stamp) {
      slot = Slot{a, b, stamp};
      ++used;
      return true;
    }
    if (slot.a == a && slot.b == b) return false;
  }
}

}  // namespace gx::system
