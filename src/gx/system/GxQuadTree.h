#pragma once
// Broad phase of the engine's overlap test. For one test a root node covering
// the world bounds is taken with recycle, loaded with one or two groups,
// executed and destroyed again. Executing finds every pair of objects whose
// swept hulls (the box covering the previous and current position) overlap and
// hands each pair once to the callbacks. Objects are placed in the nodes by
// their swept hulls, measured when they are loaded, so any two objects whose
// hulls overlap share a node.
//
// All the state of a pass is class-wide: one test at a time, and no overlap
// test may start inside an overlap callback.

#include <cstdint>
#include <functional>
#include <vector>

#include "gx/math/GxRect.h"
#include "gx/system/GxLinkedList.h"

namespace gx {
class GxBasic;
class GxObject;
}  // namespace gx

namespace gx::system {

class GxQuadTree : public math::GxRect {
 public:
  using NotifyCallback = std::function<void(GxObject*, GxObject*)>;
  using ProcessCallback = std::function<bool(GxObject*, GxObject*)>;

  static constexpr int A_LIST = 0;
  static constexpr int B_LIST = 1;

  GxQuadTree(double x, double y, double width, double height, GxQuadTree* parent = nullptr);

  // A node from the free list reset to these bounds, else a new one.
  static GxQuadTree* recycle(double x, double y, double width, double height, GxQuadTree* parent = nullptr);

  void reset(double x, double y, double width, double height, GxQuadTree* parent = nullptr);
  // Fills list A with group1 and, when given, list B with group2. The callbacks
  // are referenced, not copied: they must outlive the test.
  void load(GxBasic* objectOrGroup1, GxBasic* objectOrGroup2 = nullptr, const NotifyCallback* notifyCallback = nullptr,
            const ProcessCallback* processCallback = nullptr);
  void add(GxBasic* objectOrGroup, int list);
  // Tests the pairs of this node and its children; true when any was accepted.
  bool execute();
  // Returns the whole tree and its cells to the free lists.
  void destroy() override;

  // One whole test over bounds: the pairs, their order, the callbacks' calls
  // and the result of taking a root with these bounds, loading it, executing it
  // and destroying it, found without building the tree. Every pair is found
  // through a grid of the smaller group's hulls (or by testing all pairs when
  // that group is tiny), and is then handed over in the tree's order: by the
  // first node, in depth-first order, that holds both objects, then by list
  // position. That node follows from the two objects' own placement alone,
  // since an object stands in every node below the nodes it is placed in.
  // Sets divisions and _min as the root would; trees too deep for the node
  // codes are built as usual.
  static bool run(const math::GxRect& bounds, GxBasic* objectOrGroup1, GxBasic* objectOrGroup2,
                  const NotifyCallback* notifyCallback, const ProcessCallback* processCallback);

  bool exists = false;
  bool _canSubdivide = false;
  GxLinkedList* _headA = nullptr;

 private:
  GxLinkedList* _tailA = nullptr;
  GxLinkedList* _headB = nullptr;
  GxLinkedList* _tailB = nullptr;

 public:
  GxQuadTree* _northWestTree = nullptr;
  GxQuadTree* _northEastTree = nullptr;
  GxQuadTree* _southEastTree = nullptr;
  GxQuadTree* _southWestTree = nullptr;
  GxQuadTree* next = nullptr;

 private:
  double _leftEdge = 0, _rightEdge = 0, _topEdge = 0, _bottomEdge = 0;
  double _halfWidth = 0, _halfHeight = 0;
  double _midpointX = 0, _midpointY = 0;

 public:
  static inline int divisions = 6;
  static inline int _min = 0;
  static inline int cachedNodeCount = 0;

 private:
  static inline int _list = A_LIST;
  static inline bool _useBothLists = false;
  static inline GxObject* _object = nullptr;
  static inline double _objectLeftEdge = 0, _objectTopEdge = 0, _objectRightEdge = 0, _objectBottomEdge = 0;
  static inline double _objectHullX = 0, _objectHullY = 0, _objectHullWidth = 0, _objectHullHeight = 0;
  static inline double _checkObjectHullX = 0, _checkObjectHullY = 0, _checkObjectHullWidth = 0,
                       _checkObjectHullHeight = 0;
  static inline GxLinkedList* _iterator = nullptr;
  static inline const NotifyCallback* _notifyCallback = nullptr;
  static inline const ProcessCallback* _processingCallback = nullptr;
  static inline GxQuadTree* _cachedTreesHead = nullptr;

  struct Placing;
  // Places the object being loaded from this node down (quadtree::placeHull).
  void addObject();
  void addToList();
  // The quarter (east and south 0 or 1), made when first asked for.
  GxQuadTree* quarter(int east, int south);
  bool overlapNode();
  static void measureAndAdd(GxQuadTree* root, GxObject* object);
  static bool firstReport(GxObject* a, GxObject* b);

  // Pairs already reported in this test: a pair whose objects share several
  // nodes is found in each of them but reported once.
  struct PairSet {
    struct Slot {
      const void* a = nullptr;
      const void* b = nullptr;
      std::uint32_t stamp = 0;
    };
    std::vector<Slot> slots;
    std::uint32_t stamp = 1;
    std::size_t used = 0;
    void clear();
    bool insert(const void* a, const void* b);  // false when already present
    // Room for this many pairs in one test, so that inserting them takes no memory.
    void reserve(std::size_t pairs);

   private:
    void grow(std::size_t size);
  };
  static PairSet& reported();
};

}  // namespace gx::system
