#pragma once
// The rules of the overlap test, written once for both ways of running it:
// the tree (GxQuadTree) and the pass that finds the tree's pairs without
// building it (GxQuadTree::run). Each holds here and nowhere else: how big the
// smallest node is, a node's edges, which nodes a hull goes into (placeHull),
// an object's swept hull and when two hulls overlap. A change to collision
// rules is made here, and the test that compares the pass with the tree then
// checks an optimisation, not a second copy of the rules. The pass's short
// cuts (the levels' edges in a table, a hull too small to cover a node taken
// straight to the deepest nodes it reaches) follow from these rules; that test
// checks them.
//
// The comparisons are written without short cuts (`&` between comparisons):
// whether hulls overlap or which quarter a hull falls in cannot be predicted,
// so one branch on a whole test is cheaper than one per edge.

#include <algorithm>
#include <cmath>

namespace gx::system::quadtree {

// Nodes no larger than this in both directions do not split, for a root of
// these bounds.
inline int smallestNodeSize(double rootWidth, double rootHeight, int divisions) {
  return static_cast<int>(std::floor((rootWidth + rootHeight) / (2.0 * divisions)));
}

// A node's edges and middle lines, from its top-left corner and size.
struct NodeBox {
  double left, right, top, bottom, halfWidth, halfHeight, midX, midY;
  // False for nodes at the smallest size: they keep every hull they get.
  bool canSubdivide;
  NodeBox(double x, double y, double width, double height, int smallest)
      : left(x),
        right(x + width),
        top(y),
        bottom(y + height),
        halfWidth(width * 0.5),
        halfHeight(height * 0.5),
        midX(left + halfWidth),
        midY(top + halfHeight),
        canSubdivide(width > smallest || height > smallest) {}
};

// Whether two hulls overlap: edges touching do not. T is double for one pair,
// or a vector of doubles for several pairs at once (a lane mask comes back).
template <class T>
[[gnu::always_inline]] inline auto hullsOverlap(T aLeft, T aTop, T aRight, T aBottom, T bLeft, T bTop, T bRight,
                                                T bBottom) {
  return (bRight > aLeft) & (aRight > bLeft) & (bBottom > aTop) & (aBottom > bTop);
}

// Placement, along one axis, of a hull running from lo to hi, in a quarter
// running from low to high: from the node's edge to its middle line, or from
// there on. A hull spans the node, lies strictly inside a quarter or reaches
// into it.
[[gnu::always_inline]] inline bool spans(double lo, double hi, double low, double high) {
  return (low >= lo) & (high <= hi);
}
[[gnu::always_inline]] inline bool inside(double lo, double hi, double low, double high) {
  return (lo > low) & (hi < high);
}
[[gnu::always_inline]] inline bool reaches(double lo, double hi, double low, double high) {
  return (hi > low) & (lo < high);
}

// One axis of a node as placement reads it: its low edge, its middle line and
// its high edge.
struct Axis {
  double low, mid, high;
};

// The nodes a hull goes into, from a node down. A node takes the hull into
// its own list when the hull spans the node whole on both axes, or when the
// node cannot split. Otherwise the hull goes down into the one quarter it lies
// strictly inside on both axes (west before east, north before south), and
// failing that into each quarter it reaches into on both axes, in the order
// the tree walks them: north-west, north-east, south-east, south-west.
//
// Node is a small view of a node, copied on the way down, that answers
//   Axis x() const, Axis y() const   its edges across and down,
//   bool canSubdivide() const        false at the smallest size,
//   Node quarter(int east, int south) const   the view of one quarter (east
//                                    and south 0 or 1); a tree may make it then.
// Hull has the edges left, top, right and bottom. take(node) is called for
// each node that keeps the hull, in the tree's depth-first order. While the
// hull lies strictly inside one quarter the walk goes down without recursion,
// picking the quarter without branches (the quarter a small hull falls in
// cannot be predicted).
//
// A node that keeps a hull keeps it for every node below it as well: keeping
// adds the hull to the quarters made so far, and a quarter made later starts
// with copies of its parent's lists. So two hulls meet in the deeper of two
// nodes on one path, one keeping each, and in every node below it, and
// nowhere else. The pass (GxQuadTree::run) relies on this when it pairs hulls
// by their nodes' codes: a pair where one code is a prefix of the other, first
// met in the deeper node. A node that kept a hull for itself alone, or passed
// it to some quarters only, would need the pass's pairing changed too.
template <class Node, class Hull, class Take>
inline void placeHull(Node node, const Hull& h, Take& take) {
  const double l = h.left, t = h.top, r = h.right, b = h.bottom;
  Axis x, y;
  for (;;) {
    x = node.x();
    y = node.y();
    if (!node.canSubdivide() || (spans(l, r, x.low, x.high) && spans(t, b, y.low, y.high))) {
      take(node);
      return;
    }
    const bool west = inside(l, r, x.low, x.mid), east = inside(l, r, x.mid, x.high);
    const bool north = inside(t, b, y.low, y.mid), south = inside(t, b, y.mid, y.high);
    if (!((west | east) & (north | south))) break;
    node = node.quarter(!west, !north);
  }
  const bool reachesWest = reaches(l, r, x.low, x.mid), reachesEast = reaches(l, r, x.mid, x.high);
  const bool reachesNorth = reaches(t, b, y.low, y.mid), reachesSouth = reaches(t, b, y.mid, y.high);
  if (reachesWest && reachesNorth) placeHull(node.quarter(0, 0), h, take);
  if (reachesEast && reachesNorth) placeHull(node.quarter(1, 0), h, take);
  if (reachesEast && reachesSouth) placeHull(node.quarter(1, 1), h, take);
  if (reachesWest && reachesSouth) placeHull(node.quarter(0, 1), h, take);
}

// The box an object sweeps in a step: from its previous to its current
// position, its own size wide and high.
struct SweptHull {
  double left, top, right, bottom;
};
template <class Object>
[[gnu::always_inline]] inline SweptHull sweptHullOf(Object& object) {
  const double x = object.get_x(), y = object.get_y();
  const double lastX = object.last->get_x(), lastY = object.last->get_y();
  SweptHull h;
  h.left = std::min(x, lastX);
  h.top = std::min(y, lastY);
  h.right = h.left + (object.get_width() + std::abs(x - lastX));
  h.bottom = h.top + (object.get_height() + std::abs(y - lastY));
  return h;
}

}  // namespace gx::system::quadtree
