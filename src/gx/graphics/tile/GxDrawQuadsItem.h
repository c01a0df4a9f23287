#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "gx/graphics/tile/GxDrawBaseItem.h"
#include "scene/geom/ColorTransform.h"
#include "scene/geom/Matrix.h"

namespace gx::graphics::frames {
class GxFrame;
}

namespace gx::graphics::tile {

class GxGraphicsShader;
class GxDrawQuadsItem;

// The numbers of quad batches, one batch after the other in flat arrays: per quad 4 rectangle
// values, 6 matrix values and 4 alphas; per quad of a tinting batch 16 colour multipliers, per quad
// of an offsetting batch 16 colour offsets. A draw stack's batches share one, each holding its
// stretch of every array, and it is emptied with the stack: a frame's quads are written one after
// the other, and clearing them is setting three counts to 0.
//
// The arrays are used as room: their size is their capacity, and the counts say how much holds
// values. A quad is written without a check per number and without first zeroing its room.
class GxQuadValues {
 public:
  static constexpr std::size_t RECT = 4, MATRIX = 6, ALPHA = 4, COLOR = 16;

  // Quads held; quads with colour multipliers; quads with colour offsets.
  std::size_t quads() const { return _quads; }
  std::size_t multiplied() const { return _multiplied; }
  std::size_t offset() const { return _offset; }
  const double* rects() const { return _rects.data(); }
  const double* transforms() const { return _transforms.data(); }
  const double* alphas() const { return _alphas.data(); }
  const double* multipliers() const { return _multipliers.data(); }
  const double* offsets() const { return _offsets.data(); }

  // Room for one more quad, counted at once: where its rectangle, matrix and alphas go. The caller
  // writes every number of it.
  struct QuadRoom {
    double* rect;
    double* matrix;
    double* alpha;
  };
  QuadRoom addQuad() {
    if (_quads == _room) [[unlikely]]
      grow(_quads + 1);
    const std::size_t q = _quads++;
    return {_rects.data() + q * RECT, _transforms.data() + q * MATRIX, _alphas.data() + q * ALPHA};
  }
  // Room for the colour multipliers, or the offsets, of one more quad.
  double* addMultipliers() { return addColor(_multipliers, _multiplied); }
  double* addOffsets() { return addColor(_offsets, _offset); }

  // Copies the numbers of count quads from quad first on to the end of the arrays, with their
  // multipliers from multiplied quad firstMultiplied on (multipliedCount of them) and their offsets
  // likewise. Their old place stays unused until the arrays are cleared.
  void moveToEnd(std::size_t first, std::size_t count, std::size_t firstMultiplied, std::size_t multipliedCount,
                 std::size_t firstOffset, std::size_t offsetCount);

  void clear() { _quads = _multiplied = _offset = 0; }
  // Room for that many quads, so many of them with colour multipliers and with offsets.
  void reserve(std::size_t quads, std::size_t coloredQuads);

 private:
  void grow(std::size_t quads);
  static double* addColor(std::vector<double>& values, std::size_t& count);

  std::vector<double> _rects, _transforms, _alphas, _multipliers, _offsets;
  std::size_t _room = 0;  // quads the first three arrays have room for
  std::size_t _quads = 0, _multiplied = 0, _offset = 0;
};

// One of a batch's lists of numbers, read in place: its stretch of the batch's flat arrays, as long
// as the batch is now. Compares equal to a vector holding the same numbers and converts to one.
class GxQuadNumbers {
 public:
  enum class Kind { RECTS, TRANSFORMS, ALPHAS, MULTIPLIERS, OFFSETS };
  GxQuadNumbers(const GxDrawQuadsItem* item, Kind kind) : _item(item), _kind(kind) {}
  GxQuadNumbers(const GxQuadNumbers&) = delete;
  GxQuadNumbers& operator=(const GxQuadNumbers&) = delete;

  std::span<const double> span() const;
  const double* data() const { return span().data(); }
  const double* begin() const { return span().data(); }
  const double* end() const { return span().data() + span().size(); }
  std::size_t size() const { return span().size(); }
  bool empty() const { return span().empty(); }
  double operator[](std::size_t i) const { return span()[i]; }
  operator std::vector<double>() const { return {begin(), end()}; }
  friend bool operator==(const GxQuadNumbers& a, const std::vector<double>& b) {
    const std::span<const double> numbers = a.span();
    return numbers.size() == b.size() && std::equal(numbers.begin(), numbers.end(), b.begin());
  }

 private:
  const GxDrawQuadsItem* _item;
  Kind _kind;
};

// A batch of textured quads of one graphic, drawn with one shader fill and one quad command. A
// stack's items keep their numbers in the stack's arrays (GxQuadValues); an item made on its own
// keeps them in arrays of its own.
class GxDrawQuadsItem : public GxDrawBaseItem {
 public:
  GxDrawQuadsItem() : GxDrawBaseItem(GxDrawItemType::TILES) {}

  // The batch's shader; null means the graphic's.
  GxGraphicsShader* shader = nullptr;
  // Every quad so far has an alpha multiplier of 1.
  bool fullAlpha = true;

  int numQuads() const { return int(_count); }

  // Appends one quad of frame drawn through matrix, tinted by transform (may be null). A frame of a
  // graphic on this batch's texture page is taken from the graphic's place on the page.
  void addQuad(const frames::GxFrame* frame, const scene::geom::Matrix& matrix,
               const scene::geom::ColorTransform* transform);
  // Makes the item the newest batch in values, with no quad yet.
  void startIn(GxQuadValues* values) {
    _values = values;
    _first = values->quads();
    _count = _multiplied = _offset = 0;
    colorMultipliers = colorOffsets = nullptr;
  }
  // Room for one more quad at the end of the item's arrays. An item whose quads are not the last
  // ones there (a batch taken up again after a later one started) first moves them to the end, so
  // that its stretch stays whole.
  GxQuadValues::QuadRoom addRoom() {
    GxQuadValues& v = values();
    if (_first + _count != v.quads()) [[unlikely]]
      moveToEnd();
    ++_count;
    return v.addQuad();
  }
  // Room for the colour multipliers, or offsets, of the quad just added.
  double* addMultipliers() {
    GxQuadValues& v = values();
    if (_multiplied++ == 0) {
      _firstMultiplied = v.multiplied();
      colorMultipliers = &_multiplierNumbers;
    }
    return v.addMultipliers();
  }
  double* addOffsets() {
    GxQuadValues& v = values();
    if (_offset++ == 0) {
      _firstOffset = v.offset();
      colorOffsets = &_offsetNumbers;
    }
    return v.addOffsets();
  }

  void reset() override;
  void render(const GxDrawTarget& camera) override;

  // Per quad: source rectangle x, y, width, height in the bitmap.
  const GxQuadNumbers rects{this, GxQuadNumbers::Kind::RECTS};
  // Per quad: a, b, c, d, tx, ty.
  const GxQuadNumbers transforms{this, GxQuadNumbers::Kind::TRANSFORMS};
  // Per quad: the alpha multiplier, once per vertex.
  const GxQuadNumbers alphas{this, GxQuadNumbers::Kind::ALPHAS};
  // Per quad, for each vertex: red, green, blue multipliers and 1. Null until the batch's first
  // quad that carries them.
  const GxQuadNumbers* colorMultipliers = nullptr;
  // Per quad, for each vertex: red, green, blue and alpha offsets. Null until the batch's first
  // quad that carries them.
  const GxQuadNumbers* colorOffsets = nullptr;

 private:
  friend class GxQuadNumbers;
  GxQuadValues& values() const { return _values != nullptr ? *_values : ownValues(); }
  GxQuadValues& ownValues() const;
  void moveToEnd();

  GxQuadValues* _values = nullptr;
  mutable std::unique_ptr<GxQuadValues> _own;
  // The item's stretch: its first quad and its count; its first multiplied quad and the count of
  // those; likewise for offsets.
  std::size_t _first = 0, _count = 0, _firstMultiplied = 0, _multiplied = 0, _firstOffset = 0, _offset = 0;
  const GxQuadNumbers _multiplierNumbers{this, GxQuadNumbers::Kind::MULTIPLIERS};
  const GxQuadNumbers _offsetNumbers{this, GxQuadNumbers::Kind::OFFSETS};
};

inline std::span<const double> GxQuadNumbers::span() const {
  const GxDrawQuadsItem& i = *_item;
  // An item without quads reads nothing of its arrays (a recycled one names none).
  switch (_kind) {
    case Kind::RECTS:
      if (i._count == 0) return {};
      return {i.values().rects() + i._first * GxQuadValues::RECT, i._count * GxQuadValues::RECT};
    case Kind::TRANSFORMS:
      if (i._count == 0) return {};
      return {i.values().transforms() + i._first * GxQuadValues::MATRIX, i._count * GxQuadValues::MATRIX};
    case Kind::ALPHAS:
      if (i._count == 0) return {};
      return {i.values().alphas() + i._first * GxQuadValues::ALPHA, i._count * GxQuadValues::ALPHA};
    case Kind::MULTIPLIERS:
      if (i._multiplied == 0) return {};
      return {i.values().multipliers() + i._firstMultiplied * GxQuadValues::COLOR, i._multiplied * GxQuadValues::COLOR};
    case Kind::OFFSETS:
      if (i._offset == 0) return {};
      return {i.values().offsets() + i._firstOffset * GxQuadValues::COLOR, i._offset * GxQuadValues::COLOR};
  }
  return {};
}

}  // namespace gx::graphics::tile
