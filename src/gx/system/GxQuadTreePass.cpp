// A whole overlap test with the tree's results, without building the tree.
//
// The tree places an object in the nodes that addObject reaches for its hull
// (its placement nodes), and the object then stands in every node of the
// subtrees below them. Two objects therefore first meet, in the depth-first
// order of execute, in the earliest of the deeper nodes of each pair of their
// placement nodes that lie on one path; that depends on nothing else in the
// tree. Within a node, lists keep the load order, so the tree hands over the
// pairs sorted by (first shared node, position in list A, position in the other
// list). The pass finds the overlapping pairs with a grid, sorts them by that
// key and applies the tree's checks in that order, callbacks in between.

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "gx/GxObject.h"
#include "gx/group/GxTypedGroup.h"
#include "gx/system/GxQuadTree.h"
#include "gx/system/GxQuadTreeRules.h"
#include "hostkit/memory/Growth.h"

namespace gx::system {

namespace {

using quadtree::hullsOverlap;
using quadtree::NodeBox;
using quadtree::reaches;
using quadtree::spans;

// Node codes: three bits per level below the root (1 to 4 for north-west,
// north-east, south-east, south-west, the order of execute), the first level
// in the highest bits. Comparing codes as numbers is then the depth-first
// order, a node coming before its descendants.
constexpr int kMaxDepth = 21;

struct NodeCode {
  std::uint64_t key;
  int depth;
};

std::uint64_t digitAt(int depth, int digit) { return std::uint64_t(digit) << (3 * (kMaxDepth - depth)); }
std::uint64_t prefix(std::uint64_t key, int depth) { return depth == 0 ? 0 : key >> (3 * (kMaxDepth - depth)); }

struct Hull {
  GxObject* object;
  double left, top, right, bottom;
};

[[gnu::always_inline]] inline bool overlaps(const Hull& a, const Hull& b) {
  return hullsOverlap(a.left, a.top, a.right, a.bottom, b.left, b.top, b.right, b.bottom);
}

bool finite(const Hull& h) {
  return std::isfinite(h.left) && std::isfinite(h.top) && std::isfinite(h.right) && std::isfinite(h.bottom);
}

struct Candidate {
  std::uint64_t node;
  int a, b;  // positions in list A and in list B (or later in list A)
  bool operator<(const Candidate& o) const {
    if (node != o.node) return node < o.node;
    if (a != o.a) return a < o.a;
    return b < o.b;
  }
};

bool isPositioned(const GxBasic* basic) {
  return basic->gxType == GxBasicKind::KIND_OBJECT || basic->gxType == GxBasicKind::KIND_TILEMAP;
}

// A hull as a grid cell holds it: its edges beside its position, and the first
// column and row it covers (a query reports it only in the first cell that both
// cover, so once, without marking what it has seen).
struct CellEntry {
  double left, top, right, bottom;
  int index, col, row;
};

// Whether the hull overlaps the entry's, seen from the cell in the given
// column and row, and that cell is the first both cover (c0 and r0 are the
// hull's first column and row): a pair is then found in one cell only.
[[gnu::always_inline]] inline bool overlapsFirstShared(const Hull& h, const CellEntry& e, int col, int row, int c0,
                                                       int r0) {
  const int firstCol = std::max(c0, e.col), firstRow = std::max(r0, e.row);
  return hullsOverlap(h.left, h.top, h.right, h.bottom, e.left, e.top, e.right, e.bottom) & (col == firstCol) &
         (row == firstRow);
}

// The edges of every node of a shallow tree, level by level, so that a walk
// down looks its nodes up instead of computing each from the one above. A
// node's left and right edges depend only on its column, its top and bottom
// only on its row; they come from the same arithmetic as the walk's.
struct Levels {
  static constexpr int kDeepest = 6;  // deeper trees are walked node by node
  using Edges = quadtree::Axis;
  struct Interval {
    double low, high;
  };
  int depth = -1;  // levels below the root; -1 when not built
  double x = 0, y = 0, width = 0, height = 0;
  int min = 0;
  bool canSubdivide[kDeepest + 1] = {};
  // Level d from index 2^d - 1.
  Edges cols[(2 << kDeepest) - 1] = {}, rows[(2 << kDeepest) - 1] = {};
  // Per column (row) of the deepest level: the open interval that a hull
  // must overlap to be taken down to it, the intersection of the quarters on
  // its way as the walk tests them, and its share of the node code.
  Interval leafCols[1 << kDeepest] = {}, leafRows[1 << kDeepest] = {};
  std::uint64_t leafBits[1 << kDeepest] = {};
  std::uint64_t leafOnes = 0;
  double leafColsPerUnit = 0, leafRowsPerUnit = 0;
  // Hulls narrower or lower than these cover no node: half the smallest
  // width and height of a node of the deepest level.
  double narrow = 0, low = 0;
  // How far past a hull's edges, in columns (rows) of the deepest level, to
  // look for the ones it overlaps: far more than rounding moves an edge.
  static constexpr double kMargin = 1.0 / 1024;

  static int first(int level) { return (1 << level) - 1; }

  void build(const NodeBox& root, double rootWidth, double rootHeight, int rootMin, int treeDepth) {
    x = root.left;
    y = root.top;
    width = rootWidth;
    height = rootHeight;
    min = rootMin;
    depth = treeDepth;
    NodeBox box = root;
    cols[0] = {root.left, root.midX, root.right};
    rows[0] = {root.top, root.midY, root.bottom};
    canSubdivide[0] = root.canSubdivide;
    for (int d = 1; d <= depth; ++d) {
      const double w = box.halfWidth, h = box.halfHeight;
      for (int i = 0; i < (1 << d); ++i) {
        const Edges& col = cols[first(d - 1) + i / 2];
        const Edges& row = rows[first(d - 1) + i / 2];
        box = NodeBox(i % 2 ? col.mid : col.low, i % 2 ? row.mid : row.low, w, h, min);
        cols[first(d) + i] = {box.left, box.midX, box.right};
        rows[first(d) + i] = {box.top, box.midY, box.bottom};
      }
      canSubdivide[d] = box.canSubdivide;
    }
    leafColsPerUnit = (1 << depth) / rootWidth;
    leafRowsPerUnit = (1 << depth) / rootHeight;
    // A node's digit is 1 + (east ^ 3 * south): east ^ south in its lowest
    // bit, south in the next, never a carry.
    leafOnes = 0;
    for (int d = 1; d <= depth; ++d) leafOnes |= digitAt(d, 1);
    narrow = low = std::numeric_limits<double>::infinity();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    for (int i = 0; i < (1 << depth); ++i) {
      Interval col{-kInf, kInf}, row{-kInf, kInf};
      std::uint64_t bits = 0;
      for (int d = 1; d <= depth; ++d) {
        const int at = i >> (depth - d), side = at & 1;
        const Edges& colAbove = cols[first(d - 1) + at / 2];
        const Edges& rowAbove = rows[first(d - 1) + at / 2];
        col = {std::max(col.low, side ? colAbove.mid : colAbove.low),
               std::min(col.high, side ? colAbove.high : colAbove.mid)};
        row = {std::max(row.low, side ? rowAbove.mid : rowAbove.low),
               std::min(row.high, side ? rowAbove.high : rowAbove.mid)};
        bits |= digitAt(d, side);
      }
      leafCols[i] = col;
      leafRows[i] = row;
      leafBits[i] = bits;
      narrow = std::min(narrow, (cols[first(depth) + i].high - cols[first(depth) + i].low) * 0.5);
      low = std::min(low, (rows[first(depth) + i].high - rows[first(depth) + i].low) * 0.5);
    }
  }

  // The code of the node of the deepest level in the given column and row.
  std::uint64_t leafKey(int col, int row) const {
    return ((leafBits[col] ^ leafBits[row]) | (leafBits[row] << 1)) + leafOnes;
  }
};

// Scratch storage of the pass, kept between tests so that a warm pass
// allocates nothing.
struct Scratch {
  std::vector<Hull> lists[2];
  std::vector<Candidate> candidates, candidatesSpare;
  bool candidatesByPosition = false;  // found in order of a and then b
  std::vector<std::uint64_t> keys, keysSpare;
  std::vector<NodeCode> codes;
  // Per entry: its placement nodes in codes, start negative when not placed.
  struct Placement {
    int start, count;
  };
  std::vector<Placement> placements[2];
  // Grid over the hulls of one list.
  std::vector<int> cellStart, cellFill, wide;
  std::vector<CellEntry> cellItems;
  double gridLeft = 0, gridTop = 0, cellsPerX = 0, cellsPerY = 0;
  int cols = 1, rows = 1;
  // The grid's cells again, each as a block of the same number of entries
  // (the fullest cell's, padded with hulls that overlap nothing), edges by
  // kind, so that a hull is tested against a whole cell without branching.
  std::vector<double> blockEdges;  // per cell: the lefts, tops, rights, bottoms
  std::vector<int> blockIndex;
  std::vector<std::uint32_t> blockFirstCol, blockFirstRow;  // entries whose first column (row) the cell is
  Levels levels;
};

Scratch& scratch() {
  static auto* s = new Scratch();  // never freed; reused by every test
  return *s;
}

struct Root {
  NodeBox box;
  int min;
  // False only for hulls the tree places nowhere; true may still place nowhere.
  bool mayPlace(const Hull& h) const {
    if (!box.canSubdivide) return true;
    if (spans(h.left, h.right, box.left, box.right) && spans(h.top, h.bottom, box.top, box.bottom)) return true;
    return reaches(h.left, h.right, box.left, box.right) && reaches(h.top, h.bottom, box.top, box.bottom);
  }
};

// Hulls that the tree places nowhere may be handed to sink or not: a pair
// needs a shared node, which such a hull has with none.
template <class Sink>
[[gnu::always_inline]] inline void measure(GxObject* object, const Root& root, Sink& sink) {
  if (!object->get_exists() || object->get_allowCollisions() == 0) return;
  const quadtree::SweptHull swept = quadtree::sweptHullOf(*object);
  const Hull h{object, swept.left, swept.top, swept.right, swept.bottom};
  if (Sink::kFiltered || root.mayPlace(h)) sink(h);
}

// Hands sink the members that GxQuadTree::add would load, in its order.
template <class Sink>
void collect(GxBasic* objectOrGroup, const Root& root, Sink& sink) {
  if (objectOrGroup == nullptr) return;
  if (group::GxGroupBase* group = group::GxGroupBase::resolveGroup(objectOrGroup)) {
    // Nothing runs while loading that could change the group, so members are
    // fetched in batches.
    constexpr int kBatch = 64;
    GxBasic* batch[kBatch];
    for (int first = 0; first < group->length; first += kBatch) {
      const int n = group->basicsAt(first, batch, std::min(kBatch, group->length - first));
      for (int i = 0; i < n; ++i) {
        GxBasic* member = batch[i];
        if (member == nullptr || !member->get_exists()) continue;
        if (group::GxGroupBase::resolveGroup(member) != nullptr) {
          collect(member, root, sink);
        } else if (isPositioned(member)) {
          measure(static_cast<GxObject*>(member), root, sink);
        }
      }
    }
  } else if (isPositioned(objectOrGroup)) {
    measure(static_cast<GxObject*>(objectOrGroup), root, sink);
  }
}

// The digit of a quarter in a node code.
int quarterDigit(int east, int south) {
  static constexpr int kDigit[2][2] = {{1, 2}, {4, 3}};
  return kDigit[south][east];
}

// A node as the placement walks it, with its code: its edges computed from
// the node above, as the tree computes them.
struct BoxNode {
  NodeBox box;
  std::uint64_t key;
  int depth, min;
  quadtree::Axis x() const { return {box.left, box.midX, box.right}; }
  quadtree::Axis y() const { return {box.top, box.midY, box.bottom}; }
  bool canSubdivide() const { return box.canSubdivide; }
  BoxNode quarter(int east, int south) const {
    const double xs[2] = {box.left, box.midX}, ys[2] = {box.top, box.midY};
    return {NodeBox(xs[east], ys[south], box.halfWidth, box.halfHeight, min),
            key | digitAt(depth + 1, quarterDigit(east, south)), depth + 1, min};
  }
};

// The same for a tree whose levels are tabled: the node in the given column
// and row of a level, its edges looked up.
struct TabledNode {
  const Levels* levels;
  int depth, col, row;
  std::uint64_t key;
  quadtree::Axis x() const { return levels->cols[Levels::first(depth) + col]; }
  quadtree::Axis y() const { return levels->rows[Levels::first(depth) + row]; }
  bool canSubdivide() const { return levels->canSubdivide[depth]; }
  TabledNode quarter(int east, int south) const {
    return {levels, depth + 1, 2 * col + east, 2 * row + south, key | digitAt(depth + 1, quarterDigit(east, south))};
  }
};

// The nodes GxQuadTree::addObject places the hull in, as codes.
template <class Node>
void placeCodes(const Node& from, const Hull& h, std::vector<NodeCode>& out) {
  auto take = [&out](const Node& node) { out.push_back({node.key, node.depth}); };
  quadtree::placeHull(from, h, take);
}

// The placement for a tree whose levels are tabled. A hull too narrow or too low to
// cover a node of the deepest level covers no node at all, so the walk takes
// it down to the deepest nodes it overlaps, and only those: the columns and
// rows it overlaps at every level. Other hulls are walked.
void placeTabled(const Levels& levels, const Hull& h, std::vector<NodeCode>& out) {
  const double l = h.left, t = h.top, r = h.right, b = h.bottom;
  // NaN fails too; a hull turned inside out is walked.
  if (!(levels.depth > 0 && l <= r && t <= b && (r - l < levels.narrow || b - t < levels.low)))
    return placeCodes(TabledNode{&levels, 0, 0, 0, 0}, h, out);
  // The columns (rows) the hull may overlap, a little more than it reaches,
  // each checked.
  const double last = (1 << levels.depth) - 1;
  auto leaf = [last](double v, double origin, double perUnit, double margin) {
    return int(std::clamp((v - origin) * perUnit + margin, 0.0, last));
  };
  const int c0 = leaf(l, levels.x, levels.leafColsPerUnit, -Levels::kMargin);
  const int c1 = leaf(r, levels.x, levels.leafColsPerUnit, Levels::kMargin);
  const int r0 = leaf(t, levels.y, levels.leafRowsPerUnit, -Levels::kMargin);
  const int r1 = leaf(b, levels.y, levels.leafRowsPerUnit, Levels::kMargin);
  for (int row = r0; row <= r1; ++row) {
    const Levels::Interval& rows = levels.leafRows[row];
    if (!reaches(t, b, rows.low, rows.high)) continue;
    for (int col = c0; col <= c1; ++col) {
      const Levels::Interval& cols = levels.leafCols[col];
      if (reaches(l, r, cols.low, cols.high)) out.push_back({levels.leafKey(col, row), levels.depth});
    }
  }
}

int bitsFor(std::size_t count) {
  int bits = 0;
  while ((std::size_t(1) << bits) < count) ++bits;
  return bits;
}

// Sorts the candidates of a tree depth levels deep. When a candidate's node,
// a and b fit one 64-bit key, the keys are sorted by radix (no comparison to
// mispredict); else by comparison.
void sortCandidates(Scratch& s, int depth) {
  std::vector<Candidate>& candidates = s.candidates;
  const std::size_t n = candidates.size();
  const int nodeBits = 3 * depth;
  const int bitsA = bitsFor(s.lists[0].size()), bitsB = bitsFor(std::max(s.lists[0].size(), s.lists[1].size()));
  const int bits = nodeBits + bitsA + bitsB;
  if (n < 64 || bits > 64) {
    std::sort(candidates.begin(), candidates.end());
    return;
  }
  const int nodeShift = 3 * (kMaxDepth - depth);
  std::vector<std::uint64_t>& keys = s.keys;
  std::vector<std::uint64_t>& spare = s.keysSpare;
  // As much room as the candidates have: the keys grow with them, not to each larger count.
  keys.reserve(candidates.capacity());
  spare.reserve(candidates.capacity());
  keys.resize(n);
  spare.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Candidate& c = candidates[i];
    std::uint64_t key = (std::uint64_t(c.a) << bitsB) | std::uint64_t(c.b);
    if (nodeBits > 0) key |= (c.node >> nodeShift) << (bitsA + bitsB);
    keys[i] = key;
  }
  const int digitBits = n >= 8192 ? 11 : 8;
  const std::size_t buckets = std::size_t(1) << digitBits;
  std::uint32_t count[std::size_t(1) << 11];
  for (int shift = 0; shift < bits; shift += digitBits) {
    std::fill(count, count + buckets, 0);
    for (std::uint64_t k : keys) ++count[(k >> shift) & (buckets - 1)];
    if (count[(keys[0] >> shift) & (buckets - 1)] == n) continue;  // one digit everywhere
    std::uint32_t sum = 0;
    for (std::size_t d = 0; d < buckets; ++d) sum += std::exchange(count[d], sum);
    for (std::uint64_t k : keys) spare[count[(k >> shift) & (buckets - 1)]++] = k;
    keys.swap(spare);
  }
  const std::uint64_t maskA = (std::uint64_t(1) << bitsA) - 1, maskB = (std::uint64_t(1) << bitsB) - 1;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t k = keys[i];
    const std::uint64_t node = nodeBits == 0 ? 0 : (k >> (bitsA + bitsB)) << nodeShift;
    candidates[i] = {node, int((k >> bitsB) & maskA), int(k & maskB)};
  }
}

// Sorts candidates that are already in order of a and then b by their node,
// a stable counting sort on the node's digits only.
void sortByNode(Scratch& s, int depth) {
  std::vector<Candidate>& candidates = s.candidates;
  const std::size_t n = candidates.size();
  const int bits = 3 * depth, nodeShift = 3 * (kMaxDepth - depth);
  if (n < 2 || bits == 0) return;
  const int passes = (bits + 10) / 11, digitBits = (bits + passes - 1) / passes;
  const std::uint64_t mask = (std::uint64_t(1) << digitBits) - 1;
  std::vector<Candidate>& spare = s.candidatesSpare;
  // The two lists swap: each keeps as much room as the other, so that the candidates keep growing
  // by doubling rather than to each larger count.
  spare.reserve(candidates.capacity());
  spare.resize(n);
  std::uint32_t count[std::size_t(1) << 11];
  for (int shift = nodeShift; shift < nodeShift + bits; shift += digitBits) {
    std::fill(count, count + mask + 1, 0);
    for (const Candidate& c : candidates) ++count[(c.node >> shift) & mask];
    if (count[(candidates[0].node >> shift) & mask] == n) continue;  // one digit everywhere
    std::uint32_t sum = 0;
    for (std::size_t d = 0; d <= mask; ++d) sum += std::exchange(count[d], sum);
    for (const Candidate& c : candidates) spare[count[(c.node >> shift) & mask]++] = c;
    candidates.swap(spare);
  }
}

// How many members a group holds (1 for an object). A group in the group counts as one, though its
// members are loaded: room to start with, not a limit.
std::size_t membersOf(GxBasic* objectOrGroup) {
  if (objectOrGroup == nullptr) return 0;
  const group::GxGroupBase* group = group::GxGroupBase::resolveGroup(objectOrGroup);
  return group != nullptr ? std::size_t(std::max(group->length, 0)) : 1;
}

// Depth of the deepest possible node, or -1 when it is beyond the node codes.
int treeDepth(double width, double height, int min) {
  int depth = 0;
  while (width > min || height > min) {
    if (++depth > kMaxDepth) return -1;
    width *= 0.5;
    height *= 0.5;
  }
  return depth;
}

class Pass {
 public:
  // Keeps every hull in a list.
  struct Keep {
    static constexpr bool kFiltered = false;
    std::vector<Hull>& list;
    void operator()(const Hull& h) { list.push_back(h); }
  };
  // Keeps the hulls that overlap one of a few others, with their pairs.
  struct Stream {
    static constexpr bool kFiltered = true;
    Pass& pass;
    const Hull* few;
    int count;
    [[gnu::always_inline]] void operator()(const Hull& h) {
      for (int j = 0; j < count; ++j)
        if (overlaps(h, few[j])) [[unlikely]]
          return pass.keepStreamed(h, j);
    }
  };

  // Keeps the hulls that overlap a hull of the grid, with their pairs.
  struct GridStream {
    static constexpr bool kFiltered = true;
    Pass& pass;
    [[gnu::always_inline]] void operator()(const Hull& h) { pass.streamThroughGrid(h); }
  };

  Pass(Scratch& s, const Root& root) : _s(s), _root(root) {}

  // Room in the grid's lists for the most that a grid over this many hulls can hold, however
  // they spread (cellsAtMost, entriesAtMost); none for so few that no grid is built.
  void reserveGrid(std::size_t hulls) {
    static_assert(kWideCells <= 64, "entriesAtMost counts a hull in 64 cells at most");
    if (hulls <= kFew) return;
    const std::size_t cells = cellsAtMost(hulls);
    _s.cellStart.reserve(cells + 1);
    _s.cellFill.reserve(cells);
    _s.cellItems.reserve(entriesAtMost(hulls));
    _s.wide.reserve(hulls);
    _s.blockEdges.reserve(cells * 4 * kBlockWidth);
    _s.blockIndex.reserve(cells * kBlockWidth);
    _s.blockFirstCol.reserve(cells);
    _s.blockFirstRow.reserve(cells);
  }

  // The first node, in execute's order, holding both entries, which are
  // placed; false when none.
  bool firstSharedNode(int listA, int a, int listB, int b, std::uint64_t& node) {
    const Scratch::Placement placeA = _s.placements[listA][a], placeB = _s.placements[listB][b];
    const NodeCode* pa = _s.codes.data() + placeA.start;
    const NodeCode* pb = _s.codes.data() + placeB.start;
    const int na = placeA.count, nb = placeB.count;
    bool found = false;
    for (int i = 0; i < na; ++i)
      for (int j = 0; j < nb; ++j) {
        int depth = std::min(pa[i].depth, pb[j].depth);
        if (prefix(pa[i].key, depth) != prefix(pb[j].key, depth)) continue;
        std::uint64_t deeper = pa[i].depth >= pb[j].depth ? pa[i].key : pb[j].key;
        if (!found || deeper < node) node = deeper;
        found = true;
      }
    return found;
  }

  // Loads the groups and finds every overlapping pair of list 0 against list
  // 1 (or of list 0 with itself), with its first shared node. The other group
  // is loaded first: when it is small, the first one is streamed past it and
  // only its members that overlap something are kept (positions in a list only
  // serve to order the pairs, so dropping members keeps the order).
  void findPairs(GxBasic* group1, GxBasic* group2) {
    std::vector<Hull>& a = _s.lists[0];
    std::vector<Hull>& b = _s.lists[1];
    auto keep = [](std::vector<Hull>& list) { return Keep{list}; };
    if (group2 == nullptr) {
      auto keepA = keep(a);
      collect(group1, _root, keepA);
      prepare();
      if (a.size() <= 16) {
        for (int i = 0; i < int(a.size()); ++i)
          for (int j = i + 1; j < int(a.size()); ++j)
            if (overlaps(a[i], a[j])) addPair(0, i, 0, j);
        return;
      }
      buildGrid(a);
      for (int i = 0; i < int(a.size()); ++i)
        query(a[i], [&](int j) {
          if (j > i) addPair(0, i, 0, j);
        });
      return;
    }
    auto keepB = keep(b);
    collect(group2, _root, keepB);
    if (b.size() <= kFew) {
      _s.placements[1].assign(b.size(), kUnplaced);
      Stream stream{*this, b.data(), int(b.size())};
      collect(group1, _root, stream);
      _s.candidatesByPosition = true;
      return;
    }
    // When the first group looks at least as large, the grid is built over
    // the second and the first is streamed through it.
    group::GxGroupBase* first = group::GxGroupBase::resolveGroup(group1);
    if (first != nullptr && std::size_t(first->length) >= b.size()) {
      _s.placements[1].assign(b.size(), kUnplaced);
      buildGrid(b);
      buildBlocks();
      GridStream stream{*this};
      collect(group1, _root, stream);
      _s.candidatesByPosition = true;
      return;
    }
    auto keepA = keep(a);
    collect(group1, _root, keepA);
    prepare();
    bool indexB = b.size() <= a.size();
    const std::vector<Hull>& few = indexB ? b : a;
    const std::vector<Hull>& many = indexB ? a : b;
    if (few.size() <= kFew) {
      for (int m = 0; m < int(many.size()); ++m)
        for (int f = 0; f < int(few.size()); ++f)
          if (overlaps(many[m], few[f])) indexB ? addPair(0, m, 1, f) : addPair(0, f, 1, m);
      return;
    }
    buildGrid(few);
    buildBlocks();
    {
      std::vector<Candidate>& found = _s.candidates;
      for (int m = 0; m < int(many.size()); ++m) {
        const std::size_t first = found.size();
        queryBlocks(many[m], [&](int f) { indexB ? addPair(0, m, 1, f) : addPair(0, f, 1, m); });
        // The hull's pairs in order of the other list, so that they need
        // sorting by node only.
        if (found.size() - first > 1)
          std::sort(found.begin() + first, found.end(),
                    [&](const Candidate& x, const Candidate& y) { return indexB ? x.b < y.b : x.a < y.a; });
      }
      _s.candidatesByPosition = indexB;
    }
  }

  // Keeps a member of list A that overlaps hulls of the grid over list B,
  // with its pairs in order of list B.
  void streamThroughGrid(const Hull& h) {
    std::vector<Candidate>& found = _s.candidates;
    const int kept = int(_s.lists[0].size());
    const std::size_t first = found.size();
    queryBlocks(h, [&](int f) {
      if (int(_s.lists[0].size()) == kept) {
        _s.lists[0].push_back(h);
        _s.placements[0].push_back(kUnplaced);
      }
      addPair(0, kept, 1, f);
    });
    if (found.size() - first > 1)
      std::sort(found.begin() + first, found.end(), [](const Candidate& x, const Candidate& y) { return x.b < y.b; });
  }

  // A member of list A that overlaps member j or later of list B.
  [[gnu::noinline]] void keepStreamed(const Hull& h, int j) {
    const int kept = int(_s.lists[0].size());
    _s.lists[0].push_back(h);
    _s.placements[0].push_back(kUnplaced);
    const std::vector<Hull>& b = _s.lists[1];
    for (; j < int(b.size()); ++j)
      if (overlaps(h, b[j])) addPair(0, kept, 1, j);
  }

 private:
  static constexpr Scratch::Placement kUnplaced = {-1, 0};
  // Lists this small are tested against every member of the other.
  static constexpr std::size_t kFew = 8;
  // Most entries of a block.
  static constexpr int kBlockWidth = 4;
  // Hulls spanning more cells are kept out of the cells.
  static constexpr int kWideCells = 64;

  void prepare() {
    for (int list = 0; list < 2; ++list) {
      _s.placements[list].assign(_s.lists[list].size(), kUnplaced);
    }
  }

  // Places an entry unless it is placed.
  void place(int list, int i) {
    Scratch::Placement& placement = _s.placements[list][i];
    if (placement.start >= 0) return;
    placement.start = int(_s.codes.size());
    const Hull& h = _s.lists[list][i];
    if (_s.levels.depth < 0)
      placeCodes(BoxNode{_root.box, 0, 0, _root.min}, h, _s.codes);
    else
      placeTabled(_s.levels, h, _s.codes);
    placement.count = int(_s.codes.size()) - placement.start;
  }

  // Keeps a pair of entries for locatePairs, placing them while at hand.
  void addPair(int listA, int a, int listB, int b) {
    place(listA, a);
    place(listB, b);
    _s.candidates.push_back({0, a, b});
  }

 public:
  // Gives each pair found its first shared node; drops the pairs of an object
  // with itself and those that share no node.
  void locatePairs(int listB) {
    std::vector<Candidate>& candidates = _s.candidates;
    std::size_t kept = 0;
    for (std::size_t k = 0; k < candidates.size(); ++k) {
      Candidate c = candidates[k];
      if (_s.lists[0][c.a].object != _s.lists[listB][c.b].object && firstSharedNode(0, c.a, listB, c.b, c.node))
        candidates[kept++] = c;
    }
    candidates.resize(kept);
  }

 private:
  // The cells a finite hull covers.
  [[gnu::always_inline]] void cellRange(const Hull& h, int& c0, int& c1, int& r0, int& r1) const {
    // floor((v - origin) * perUnit) clamped to the grid, without the floor:
    // clamped, the value is non-negative, where truncation is floor.
    auto cell = [](double v, double origin, double perUnit, int count) {
      return int(std::min(std::max((v - origin) * perUnit, 0.0), double(count - 1)));
    };
    c0 = cell(h.left, _s.gridLeft, _s.cellsPerX, _s.cols);
    c1 = cell(h.right, _s.gridLeft, _s.cellsPerX, _s.cols);
    r0 = cell(h.top, _s.gridTop, _s.cellsPerY, _s.rows);
    r1 = cell(h.bottom, _s.gridTop, _s.cellsPerY, _s.rows);
  }

  // The most cells of a grid over n hulls, by the rule of buildGrid: with c columns asked for
  // (before the limits), at most c columns of ceil(n / c) rows, less than n + c cells, when c is
  // at most n and at most 512, or less than n + 512 when only the limit of 512 columns holds;
  // one row of at most 512 columns when c is above n (the hulls lie in a long strip).
  static std::size_t cellsAtMost(std::size_t n) {
    return n <= 1 ? 1 : std::max<std::size_t>(512, n + std::min<std::size_t>(n, 512));
  }

  // The most entries of the cells of a grid over n hulls (hulls of negative size aside). The
  // cells are no narrower than the hulls on average, nor lower, so the hulls' widths in cells x
  // add up to at most n, and so do their heights y. A hull covers at most floor(x) + 2 columns
  // and floor(y) + 2 rows, and at most kWideCells cells, else it is kept aside: 4 cells with x
  // and y below 1, and for a and b columns and rows more, a + b of the widths and heights
  // spent, at most 5 (a + b) cells more, 5 at a = b = 6, 8 x 8 cells. So at most 4n + 5 (2n + 2)
  // cells in all, the 2 for rounding.
  static std::size_t entriesAtMost(std::size_t n) { return 14 * n + 10; }

  // Buckets the hulls by grid cell; hulls that are not finite or span many
  // cells are kept aside and tested against everything.
  void buildGrid(const std::vector<Hull>& hulls) {
    reserveGrid(hulls.size());  // more than the groups' sizes tell: groups in the groups
    double l = std::numeric_limits<double>::infinity(), t = l, r = -l, b = -l, sumW = 0, sumH = 0;
    int n = 0;
    for (const Hull& h : hulls)
      if (finite(h)) {
        l = std::min(l, h.left);
        t = std::min(t, h.top);
        r = std::max(r, h.right);
        b = std::max(b, h.bottom);
        sumW += h.right - h.left;
        sumH += h.bottom - h.top;
        ++n;
      }
    _s.cols = _s.rows = 1;
    _s.gridLeft = n > 0 ? l : 0;
    _s.gridTop = n > 0 ? t : 0;
    double width = n > 0 ? r - l : 0, height = n > 0 ? b - t : 0;
    if (n > 1 && width > 0 && height > 0) {
      // About one hull per cell, cells no smaller than the average hull.
      double cols = std::ceil(std::sqrt(n * width / height));
      double rows = std::ceil(n / cols);
      cols = std::min(cols, std::max(1.0, std::floor(width / std::max(sumW / n, 1e-9))));
      rows = std::min(rows, std::max(1.0, std::floor(height / std::max(sumH / n, 1e-9))));
      _s.cols = int(std::clamp(cols, 1.0, 512.0));
      _s.rows = int(std::clamp(rows, 1.0, 512.0));
    }
    _s.cellsPerX = width > 0 ? _s.cols / width : 0;
    _s.cellsPerY = height > 0 ? _s.rows / height : 0;
    const int cells = _s.cols * _s.rows;
    _s.cellStart.assign(cells + 1, 0);
    _s.wide.clear();
    auto forCells = [&](const Hull& h, auto&& f) {
      int c0, c1, r0, r1;
      cellRange(h, c0, c1, r0, r1);
      for (int row = r0; row <= r1; ++row)
        for (int col = c0; col <= c1; ++col) f(row * _s.cols + col);
    };
    auto isWide = [&](const Hull& h) {
      if (!finite(h)) return true;
      int c0, c1, r0, r1;
      cellRange(h, c0, c1, r0, r1);
      return (c1 - c0 + 1) * (r1 - r0 + 1) > kWideCells;
    };
    for (const Hull& h : hulls)
      if (!isWide(h)) forCells(h, [&](int cell) { ++_s.cellStart[cell + 1]; });
    for (int c = 0; c < cells; ++c) _s.cellStart[c + 1] += _s.cellStart[c];
    // What reserveGrid takes room for.
    assert(std::size_t(cells) <= cellsAtMost(hulls.size()));
    assert(std::size_t(_s.cellStart[cells]) <= entriesAtMost(hulls.size()) ||
           std::any_of(hulls.begin(), hulls.end(), [](const Hull& h) { return h.right < h.left || h.bottom < h.top; }));
    _s.cellItems.resize(_s.cellStart[cells]);
    std::vector<int>& fill = _s.cellFill;
    fill.assign(_s.cellStart.begin(), _s.cellStart.end() - 1);
    for (int i = 0; i < int(hulls.size()); ++i) {
      if (isWide(hulls[i])) {
        _s.wide.push_back(i);
        continue;
      }
      const Hull& h = hulls[i];
      int c0, c1, r0, r1;
      cellRange(h, c0, c1, r0, r1);
      const CellEntry entry{h.left, h.top, h.right, h.bottom, i, c0, r0};
      forCells(h, [&](int cell) { _s.cellItems[fill[cell]++] = entry; });
    }
    _grid = &hulls;
  }

  // Lays the grid's cells out as blocks: a cell's first entries, as many as
  // the fuller cells hold; a cell's further entries stay in cellItems only.
  void buildBlocks() {
    const int cells = _s.cols * _s.rows;
    constexpr int width = kBlockWidth;
    constexpr double kInf = std::numeric_limits<double>::infinity();
    _s.blockEdges.resize(std::size_t(cells) * 4 * width);
    _s.blockIndex.resize(std::size_t(cells) * width);
    _s.blockFirstCol.assign(cells, 0);
    _s.blockFirstRow.assign(cells, 0);
    for (int c = 0; c < cells; ++c) {
      double* edges = &_s.blockEdges[std::size_t(c) * 4 * width];
      int* index = &_s.blockIndex[std::size_t(c) * width];
      const int row = c / _s.cols, col = c - row * _s.cols, count = _s.cellStart[c + 1] - _s.cellStart[c];
      for (int j = 0; j < width; ++j) {
        if (j < count) {
          const CellEntry& e = _s.cellItems[_s.cellStart[c] + j];
          edges[j] = e.left;
          edges[width + j] = e.top;
          edges[2 * width + j] = e.right;
          edges[3 * width + j] = e.bottom;
          index[j] = e.index;
          _s.blockFirstCol[c] |= std::uint32_t(e.col == col) << j;
          _s.blockFirstRow[c] |= std::uint32_t(e.row == row) << j;
        } else {
          edges[j] = edges[width + j] = kInf;
          edges[2 * width + j] = edges[3 * width + j] = -kInf;
          index[j] = -1;
        }
      }
    }
  }

  // The entries of a block whose hulls overlap h, as bits; two entries at a
  // time.
  [[gnu::always_inline]] inline std::uint32_t blockHits(const double* edges, const Hull& h) const {
    constexpr int width = kBlockWidth;
    using Pair = double __attribute__((vector_size(16)));
    const Pair left = {h.left, h.left}, top = {h.top, h.top}, right = {h.right, h.right}, bottom = {h.bottom, h.bottom};
    std::uint32_t bits = 0;
    for (int j = 0; j < width; j += 2) {
      Pair lefts, tops, rights, bottoms;
      std::memcpy(&lefts, edges + j, sizeof(Pair));
      std::memcpy(&tops, edges + width + j, sizeof(Pair));
      std::memcpy(&rights, edges + 2 * width + j, sizeof(Pair));
      std::memcpy(&bottoms, edges + 3 * width + j, sizeof(Pair));
      const auto hit = hullsOverlap(left, top, right, bottom, lefts, tops, rights, bottoms);
      bits |= std::uint32_t((hit[0] & 1) | (hit[1] & 2)) << j;
    }
    return bits;
  }

  // query() through the blocks.
  template <class F>
  void queryBlocks(const Hull& h, F&& f) {
    if (!finite(h)) return query(h, f);
    const std::vector<Hull>& hulls = *_grid;
    for (int i : _s.wide)
      if (overlaps(h, hulls[i])) f(i);
    int c0, c1, r0, r1;
    cellRange(h, c0, c1, r0, r1);
    constexpr int width = kBlockWidth;
    const int cols = _s.cols;
    for (int row = r0; row <= r1; ++row)
      for (int col = c0; col <= c1; ++col) {
        const int cell = row * cols + col;
        std::uint32_t bits = blockHits(&_s.blockEdges[std::size_t(cell) * 4 * width], h);
        // A hull is reported only in the first cell that both cover.
        bits &= (col == c0 ? ~0u : _s.blockFirstCol[cell]) & (row == r0 ? ~0u : _s.blockFirstRow[cell]);
        while (bits != 0) {
          f(_s.blockIndex[std::size_t(cell) * width + std::countr_zero(bits)]);
          bits &= bits - 1;
        }
        for (int k = _s.cellStart[cell] + width, end = _s.cellStart[cell + 1]; k < end; ++k) {
          const CellEntry& e = _s.cellItems[k];
          if (overlapsFirstShared(h, e, col, row, c0, r0)) f(e.index);
        }
      }
  }

  // Calls f with each indexed hull that overlaps h, once each.
  template <class F>
  void query(const Hull& h, F&& f) {
    const std::vector<Hull>& hulls = *_grid;
    if (!finite(h)) {  // no cells to look in: test every indexed hull
      for (int i = 0; i < int(hulls.size()); ++i)
        if (overlaps(h, hulls[i])) f(i);
      return;
    }
    for (int i : _s.wide)
      if (overlaps(h, hulls[i])) f(i);
    int c0, c1, r0, r1;
    cellRange(h, c0, c1, r0, r1);
    queryCells(h, c0, c1, r0, r1, f);
  }

  // Calls f with each hull in the cells c0..c1 x r0..r1 that overlaps h, once
  // each: a hull is reported only in the first cell that both cover.
  template <class F>
  void queryCells(const Hull& h, int c0, int c1, int r0, int r1, F&& f) {
    const CellEntry* items = _s.cellItems.data();
    const int* starts = _s.cellStart.data();
    for (int row = r0; row <= r1; ++row)
      for (int col = c0; col <= c1; ++col) {
        const int cell = row * _s.cols + col;
        for (int k = starts[cell], end = starts[cell + 1]; k < end; ++k) {
          const CellEntry& e = items[k];
          if (overlapsFirstShared(h, e, col, row, c0, r0)) [[unlikely]]
            f(e.index);
        }
      }
  }

  Scratch& _s;
  const Root& _root;
  const std::vector<Hull>* _grid = nullptr;
};

}  // namespace

bool GxQuadTree::run(const math::GxRect& bounds, GxBasic* group1, GxBasic* group2, const NotifyCallback* notify,
                     const ProcessCallback* process) {
  const int min = quadtree::smallestNodeSize(bounds.width, bounds.height, divisions);
  const int depth = treeDepth(bounds.width, bounds.height, min);
  if (depth < 0) {
    GxQuadTree* root = recycle(bounds.x, bounds.y, bounds.width, bounds.height);
    struct Destroy {
      GxQuadTree* root;
      ~Destroy() { root->destroy(); }
    } destroyAfter{root};
    root->load(group1, group2, notify, process);
    return root->execute();
  }
  _min = min;
  Root root{NodeBox(bounds.x, bounds.y, bounds.width, bounds.height, min), min};
  Scratch& s = scratch();
  Levels& levels = s.levels;
  if (depth > Levels::kDeepest) {
    levels.depth = -1;
  } else if (levels.depth != depth || levels.min != min || levels.x != bounds.x || levels.y != bounds.y ||
             levels.width != bounds.width || levels.height != bounds.height) {
    levels.build(root.box, bounds.width, bounds.height, min, depth);
  }
  for (auto& list : s.lists) list.clear();
  s.candidates.clear();
  s.codes.clear();
  // Room for every member of the groups in the lists and their placements: the groups are pools
  // of fixed size.
  const std::size_t members1 = membersOf(group1), members2 = membersOf(group2);
  for (std::size_t list = 0; list < 2; ++list) {
    hostkit::memory::reserveGrowing(s.lists[list], list == 0 ? members1 : members2);
    hostkit::memory::reserveGrowing(s.placements[list], list == 0 ? members1 : members2);
  }
  // The pairs found follow from how the members overlap, not from the groups' sizes alone: room
  // for as many pairs as the groups have members and half again (never more than every member
  // of one group against every member of the other), and as much for the lists that follow them
  // (the keys and spare list that sort them, the set of pairs reported), whichever way this
  // test sorts them.
  auto reservePairs = [&s](std::size_t pairs) {
    if (s.candidates.capacity() < pairs) s.candidates.reserve(pairs);
    const std::size_t room = s.candidates.capacity();
    s.candidatesSpare.reserve(room);
    s.keys.reserve(room);
    s.keysSpare.reserve(room);
    reported().reserve(room);
  };
  const std::size_t pairsAtMost =
      group2 != nullptr ? members1 * members2 : members1 * (std::max<std::size_t>(members1, 1) - 1) / 2;
  reservePairs(std::min(pairsAtMost, members1 + members2 + (members1 + members2) / 2));
  // Codes for the members placed, those of the pairs: a hull no wider and no higher than a node
  // of the deepest level overlaps 2 x 2 of them at most, and is placed in those it overlaps.
  s.codes.reserve(4 * std::min(members1 + members2, 2 * s.candidates.capacity()));
  const std::size_t listRooms[2] = {s.lists[0].capacity(), s.lists[1].capacity()};
  const std::size_t placementRooms[2] = {s.placements[0].capacity(), s.placements[1].capacity()};
  const std::size_t pairRoom = s.candidates.capacity(), codeRoom = s.codes.capacity();
  reported().clear();
  _useBothLists = group2 != nullptr;
  for (auto& placements : s.placements) placements.clear();
  s.candidatesByPosition = false;
  Pass pass(s, root);
  // A grid is built over the second group, or over the first when it is the smaller: over at
  // most as many hulls as the smaller group has members.
  pass.reserveGrid(group2 != nullptr ? std::min(members1, members2) : members1);
  pass.findPairs(group1, group2);
  pass.locatePairs(_useBothLists ? 1 : 0);
  // A test that held more than its room leaves room for twice what it held (groups in the groups
  // load more members than their sizes tell), so that the tests after it take none up to that.
  auto keepHeadroom = [](auto& list, std::size_t room) {
    if (list.capacity() != room) list.reserve(2 * list.size());
  };
  if (s.candidates.capacity() != pairRoom) reservePairs(2 * s.candidates.size());
  keepHeadroom(s.codes, codeRoom);
  for (int list = 0; list < 2; ++list) {
    keepHeadroom(s.lists[list], listRooms[list]);
    keepHeadroom(s.placements[list], placementRooms[list]);
  }
  if (s.candidates.empty()) return false;
  if (s.candidatesByPosition)
    sortByNode(s, depth);
  else
    sortCandidates(s, depth);

  _notifyCallback = notify;
  _processingCallback = process;
  struct Clear {
    ~Clear() {
      _object = nullptr;
      _notifyCallback = nullptr;
      _processingCallback = nullptr;
    }
  } clearAfter;
  const std::vector<Hull>& listA = s.lists[0];
  const std::vector<Hull>& listB = s.lists[_useBothLists ? 1 : 0];
  bool result = false;
  bool objectTakesPart = false;
  for (std::size_t k = 0; k < s.candidates.size(); ++k) {
    const Candidate c = s.candidates[k];
    // The tree looks at the first object once per node, before its run
    // through the other list.
    if (k == 0 || c.node != s.candidates[k - 1].node || c.a != s.candidates[k - 1].a) {
      _object = listA[c.a].object;
      objectTakesPart = _object->get_exists() && _object->get_allowCollisions() > 0;
    }
    if (!objectTakesPart) continue;
    GxObject* object = listA[c.a].object;
    GxObject* check = listB[c.b].object;
    if (!check->get_exists() || check->get_allowCollisions() <= 0) continue;
    if (firstReport(object, check) && (process == nullptr || !*process || (*process)(object, check))) {
      result = true;
      if (notify != nullptr && *notify) (*notify)(object, check);
    }
  }
  return result;
}

}  // namespace gx::system
