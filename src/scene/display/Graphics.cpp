/*
 * Records drawing calls as a list of items (solid triangles, bitmap triangles, shader quads) and
 * plays them to the renderer, or paints the solid ones into a bitmap. Path calls gather points in
 * _pending under the current fill, and flushFill turns them into triangles before the fill
 * changes. Quads keep their numbers in shared arrays, and an item holds only its range in them.
 * clear() empties the drawing but moves its storage to spare lists, from which takeItem and
 * openSubpath draw again.
 */
#include "scene/display/Graphics.h"

#include <algorithm>
#include <cmath>

#include "hostkit/memory/Growth.h"

namespace scene::display {

namespace {

// Twice the signed area of triangle o, a, b. For (0,0), (1,0), (0,1) it is 1, and swapping a and b
// gives -1.
double cross(const geom::Point& o, const geom::Point& a, const geom::Point& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Works for either winding: a point is outside only when the three signs disagree. Points on an
// edge count as inside.
bool inTriangle(const geom::Point& p, const geom::Point& a, const geom::Point& b, const geom::Point& c) {
  double d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
  bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
  return !(neg && pos);
}

// Ear clipping of a simple polygon; appends triangles as vertex triples. `p` and `idx` are
// working storage, kept by the caller so that a redrawn shape allocates nothing.
void triangulate(const std::vector<geom::Point>& poly, std::vector<geom::Point>& tris, std::vector<geom::Point>& p,
                 std::vector<size_t>& idx) {
  // Drop repeated points and the closing point.
  p.clear();
  for (auto& q : poly)
    if (p.empty() || !(p.back() == q)) p.push_back(q);
  while (p.size() > 1 && p.front() == p.back()) p.pop_back();
  if (p.size() < 3) return;
  // Sums twice the signed area. The square (0,0), (10,0), (10,10), (0,10) gives 200, so its order
  // is kept, while the same corners in reverse give -200 and are turned round. The corner test
  // below relies on a positive winding.
  double area = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const auto& a = p[i];
    const auto& b = p[(i + 1) % p.size()];
    area += a.x * b.y - b.x * a.y;
  }
  if (area < 0) std::reverse(p.begin(), p.end());  // counter-clockwise in y-up terms
  idx.resize(p.size());
  for (size_t i = 0; i < idx.size(); ++i) idx[i] = i;
  size_t guard = 0;
  // A pass either removes one vertex or leaves the loop, so idx shrinks steadily towards the last
  // three.
  while (idx.size() > 3 && guard < 4 * p.size() * p.size()) {
    ++guard;
    bool clipped = false;
    for (size_t i = 0; i < idx.size(); ++i) {
      size_t ia = idx[(i + idx.size() - 1) % idx.size()], ib = idx[i], ic = idx[(i + 1) % idx.size()];
      const auto &a = p[ia], &b = p[ib], &c = p[ic];
      double cr = cross(a, b, c);
      // With positive winding, a negative value marks a corner that bends inwards and cannot be
      // cut off.
      if (cr <= 0) {
        if (cr == 0) {  // collinear: drop the middle point
          idx.erase(idx.begin() + i);
          clipped = true;
          break;
        }
        continue;
      }
      bool ear = true;
      // Cutting the corner is allowed only if no other remaining vertex lies in the triangle or on
      // its edge, otherwise it would cover area outside the polygon.
      for (size_t j : idx) {
        if (j == ia || j == ib || j == ic) continue;
        if (inTriangle(p[j], a, b, c)) {
          ear = false;
          break;
        }
      }
      if (!ear) continue;
      tris.push_back(a);
      tris.push_back(b);
      tris.push_back(c);
      idx.erase(idx.begin() + i);
      clipped = true;
      break;
    }
    if (!clipped) break;  // not simple: fill what is left as a fan
  }
  // After a full clipping three vertices remain and this adds the one last triangle: a convex
  // pentagon gives two ears and this one. Fewer than three cannot occur here.
  for (size_t i = 1; i + 1 < idx.size(); ++i) {
    tris.push_back(p[idx[0]]);
    tris.push_back(p[idx[i]]);
    tris.push_back(p[idx[i + 1]]);
  }
}

}  // namespace

// Alpha goes into the top byte and any top byte in rgb is discarded. 0xFF0000 at alpha 0.5 gives
// 127.5, rounded to 128, hence 0x80FF0000. NaN counts as opaque.
uint32_t Graphics::argb(uint32_t rgb, double alpha) {
  double a = std::clamp(std::isnan(alpha) ? 1.0 : alpha, 0.0, 1.0);
  return (uint32_t(std::lround(a * 255)) << 24) | (rgb & 0xFFFFFF);
}

// The first point sets all four limits. Starting from zeros instead would pull the origin into the
// bounds of a shape drawn far from it.
void Graphics::include(double x, double y) {
  if (!_hasBounds) {
    _minX = _maxX = x;
    _minY = _maxY = y;
    _hasBounds = true;
    return;
  }
  _minX = std::min(_minX, x);
  _maxX = std::max(_maxX, x);
  _minY = std::min(_minY, y);
  _maxY = std::max(_maxY, y);
}

geom::Rectangle Graphics::bounds() const {
  if (!_hasBounds) return {};
  return {_minX, _minY, _maxX - _minX, _maxY - _minY};
}

// Tests the bounding box, edges included, not the drawn shape.
bool Graphics::hitTest(double x, double y) const {
  return _hasBounds && x >= _minX && x <= _maxX && y >= _minY && y <= _maxY;
}

// Reuses a spare item for the capacity of its buffers. What the last drawing left is emptied or
// reset here, except the shader data, which is read only for SHADER_QUADS items and refilled by
// finishQuads.
Graphics::Item Graphics::takeItem(Item::Kind kind) {
  Item it;
  if (!_spare.empty()) {
    it = std::move(_spare.back());
    _spare.pop_back();
    it.xy.clear();
    it.bitmap.reset();
    for (auto& t : it.shader.textures) t.bitmap.reset();
  }
  it.kind = kind;
  it.color = 0;
  it.smooth = it.repeat = false;
  it.firstQuad = it.quads = 0;
  return it;
}

// Prepares storage ahead of drawing: four numbers for a rectangle, six for a matrix.
void Graphics::reserveQuads(std::size_t quads, std::size_t vertexValues, std::size_t fills, const Shader* shader) {
  _quadRects.reserve(quads * 4);
  _quadMatrices.reserve(quads * 6);
  _attributeValues.reserve(vertexValues);
  _items.reserve(fills);
  _spare.reserve(fills);
  // Items in use count too, so repeated calls only top up the total to fills.
  while (_items.size() + _spare.size() < fills) {
    Item it;
    it.kind = Item::SHADER_QUADS;
    // Taking a snapshot now gives the spare item its shader storage. The bitmaps are let go right
    // after, so that waiting items do not keep them alive.
    if (shader != nullptr) shader->snapshotInto(it.shader);
    for (auto& t : it.shader.textures) t.bitmap.reset();
    // takeItem takes from the back, so new items go to the front and those already used are handed
    // out first.
    _spare.insert(_spare.begin(), std::move(it));
  }
}

void Graphics::clear() {
  // Keep the items' storage for the next drawing: a canvas is cleared and redrawn every frame. The
  // spare list is taken from its back, so the items go onto it last first: the next drawing gets
  // them in the same order, each with the storage that its place needed the frame before.
  for (auto it = _items.rbegin(); it != _items.rend(); ++it) {
    it->bitmap.reset();
    for (auto& t : it->shader.textures) t.bitmap.reset();
    _spare.push_back(std::move(*it));
  }
  _items.clear();
  _quadRects.clear();
  _quadMatrices.clear();
  _attributeValues.clear();
  // Subpaths not yet flushed are thrown away, not drawn.
  dropPending();
  _fill = FillKind::NONE;
  _fillBitmap.reset();
  _fillShader = nullptr;
  // NaN is the mark for no line; the drawing methods test for it before they stroke.
  _lineThickness = std::nan("");
  _pen = {};
  _hasBounds = false;
}

void Graphics::beginFill(uint32_t color, double alpha) {
  // The waiting subpaths belong to the previous fill and must become triangles before the fill
  // fields change, or they would take the new colour.
  flushFill();
  _fill = FillKind::SOLID;
  _fillColor = argb(color, alpha);
}

void Graphics::beginBitmapFill(BitmapDataPtr bitmap, const geom::Matrix* matrix, bool repeat, bool smooth) {
  flushFill();
  // A null bitmap switches filling off, so a BITMAP fill can count on having one.
  _fill = bitmap ? FillKind::BITMAP : FillKind::NONE;
  _fillBitmap = std::move(bitmap);
  _fillMatrix = matrix ? *matrix : geom::Matrix();
  _fillRepeat = repeat;
  _fillSmooth = smooth;
}

// Only remembers the shader. Its settings are read by finishQuads when quads are drawn, so changes
// made up to then still take effect.
void Graphics::beginShaderFill(Shader* shader, const geom::Matrix* matrix) {
  flushFill();
  _fill = shader ? FillKind::SHADER : FillKind::NONE;
  _fillShader = shader;
  _fillMatrix = matrix ? *matrix : geom::Matrix();
}

void Graphics::endFill() {
  flushFill();
  _fill = FillKind::NONE;
  _fillBitmap.reset();
  _fillShader = nullptr;
}

void Graphics::lineStyle(double thickness, uint32_t color, double alpha) {
  _lineThickness = thickness;
  _lineColor = argb(color, alpha);
}

void Graphics::addSubpathPoint(double x, double y) {
  if (_fill == FillKind::NONE) return;
  // A line drawn without a moveTo under this fill starts its subpath at the pen's position.
  if (_pending.empty()) openSubpath().push_back(_pen);
  _pending.back().push_back({x, y});
}

void Graphics::moveTo(double x, double y) {
  _pen = {x, y};
  // Starts a new subpath, so the points before and after the move are filled as separate polygons.
  if (_fill != FillKind::NONE) openSubpath().push_back(_pen);
}

// The pen must move last: both the stroke and the start of a new subpath read its old position.
void Graphics::lineTo(double x, double y) {
  if (!std::isnan(_lineThickness)) strokeSegment(_pen.x, _pen.y, x, y);
  addSubpathPoint(x, y);
  _pen = {x, y};
}

// Turns a segment into a rectangle of two triangles, with a thickness of at least 1. From (0,0) to
// (10,0) at thickness 4, half is 2 and the corners are (-2,2), (12,2), (12,-2) and (-2,-2).
void Graphics::strokeSegment(double x0, double y0, double x1, double y1) {
  double dx = x1 - x0, dy = y1 - y0, len = std::sqrt(dx * dx + dy * dy);
  // A segment without length has no direction, and the divisions by len below would fail.
  if (len == 0) return;
  double half = std::max(_lineThickness, 1.0) / 2;
  double nx = -dy / len * half, ny = dx / len * half;
  // Extend by half the thickness at both ends so that joined segments leave no notch.
  double ex = dx / len * half, ey = dy / len * half;
  geom::Point a{x0 - ex + nx, y0 - ey + ny}, b{x1 + ex + nx, y1 + ey + ny}, c{x1 + ex - nx, y1 + ey - ny},
      d{x0 - ex - nx, y0 - ey - ny};
  Item it = takeItem(Item::SOLID);
  it.color = _lineColor;
  for (const auto& q : {a, b, c, a, c, d}) {
    it.xy.push_back(float(q.x));
    it.xy.push_back(float(q.y));
    include(q.x, q.y);
  }
  _items.push_back(std::move(it));
}

// Adds the rectangle as its own subpath, leaving it open because triangulate closes polygons by
// itself.
void Graphics::drawRect(double x, double y, double width, double height) {
  if (_fill != FillKind::NONE) {
    std::vector<geom::Point>& rect = openSubpath();
    for (geom::Point corner :
         {geom::Point{x, y}, geom::Point{x + width, y}, geom::Point{x + width, y + height}, geom::Point{x, y + height}})
      rect.push_back(corner);
  }
  if (!std::isnan(_lineThickness)) {
    strokeSegment(x, y, x + width, y);
    strokeSegment(x + width, y, x + width, y + height);
    strokeSegment(x + width, y + height, x, y + height);
    strokeSegment(x, y + height, x, y);
  }
  // Counts the rectangle at once, before its fill is flushed, and also when neither fill nor line
  // is set.
  include(x, y);
  include(x + width, y + height);
  _pen = {x, y};
}

void Graphics::drawCircle(double x, double y, double radius) {
  // Larger circles get more sides, between 12 and 256 and in multiples of four, so that corners
  // fall on the four extremes. Radius 10 gives ceil(7.5) * 4 = 32, and radius 2 gives 8, raised to
  // 12.
  int n = std::clamp(int(std::ceil(radius * 0.75)) * 4, 12, 256);
  std::vector<geom::Point> pts;
  for (int i = 0; i < n; ++i) {
    double t = 2 * M_PI * i / n;
    pts.push_back({x + radius * std::cos(t), y + radius * std::sin(t)});
  }
  // Copies instead of moving, because the stroke below still needs the points.
  if (_fill != FillKind::NONE) openSubpath() = pts;
  if (!std::isnan(_lineThickness))
    for (int i = 0; i < n; ++i) strokeSegment(pts[i].x, pts[i].y, pts[(i + 1) % n].x, pts[(i + 1) % n].y);
  include(x - radius, y - radius);
  include(x + radius, y + radius);
  _pen = {x + radius, y};
}

// Triangulates one polygon with the current fill into out, which lets render() use a list of its
// own. Only SOLID and BITMAP fills produce an item; under a SHADER fill a path yields none.
void Graphics::fillPolygon(const std::vector<geom::Point>& poly, std::vector<Item>& out) {
  std::vector<geom::Point>& tris = _scratch.triangles;
  tris.clear();
  triangulate(poly, tris, _scratch.points, _scratch.indices);
  if (tris.empty()) return;
  if (_fill == FillKind::SOLID) {
    Item it = takeItem(Item::SOLID);
    it.color = _fillColor;
    for (auto& q : tris) {
      it.xy.push_back(float(q.x));
      it.xy.push_back(float(q.y));
    }
    out.push_back(std::move(it));
  } else if (_fill == FillKind::BITMAP && _fillBitmap && _fillBitmap->get_width() > 0 &&
             _fillBitmap->get_height() > 0) {
    // The fill matrix leads from bitmap pixels to the shape, so its inverse finds the pixel under
    // a vertex. Dividing by the size makes it a texture coordinate: on a bitmap 64 wide with no
    // matrix, x 128 gives 2, the start of the third tile.
    geom::Matrix inv = _fillMatrix;
    inv.invert();
    Item it = takeItem(Item::BITMAP_TRIS);
    it.bitmap = _fillBitmap;
    it.smooth = _fillSmooth;
    it.repeat = _fillRepeat;
    for (auto& q : tris) {
      geom::Point uv = inv.transformPoint(q);
      it.xy.insert(it.xy.end(), {float(q.x), float(q.y), float(uv.x / _fillBitmap->get_width()),
                                 float(uv.y / _fillBitmap->get_height())});
    }
    out.push_back(std::move(it));
  }
}

// Must run while the fill that the subpaths were drawn under is still set. Subpaths are
// triangulated one by one, so one lying inside another does not cut a hole in it.
void Graphics::flushFill() {
  for (auto& poly : _pending) {
    for (auto& q : poly) include(q.x, q.y);
    fillPolygon(poly, _items);
  }
  dropPending();
}

std::vector<geom::Point>& Graphics::openSubpath() {
  if (_pendingSpare.empty()) {
    _pending.emplace_back();
  } else {
    // Recycled lists were emptied by dropPending but kept their capacity.
    _pending.push_back(std::move(_pendingSpare.back()));
    _pendingSpare.pop_back();
  }
  return _pending.back();
}

void Graphics::dropPending() {
  for (auto& poly : _pending) {
    poly.clear();
    _pendingSpare.push_back(std::move(poly));
  }
  _pending.clear();
}

void Graphics::drawTriangles(const std::vector<double>& vertices, const std::vector<int>* indices,
                             const std::vector<double>* uvtData, TriangleCulling culling) {
  // Finishes earlier paths first, so that they stay below these triangles.
  flushFill();
  if (_fill == FillKind::NONE || _fill == FillKind::SHADER) return;
  size_t nv = vertices.size() / 2;
  std::vector<int> seq;
  if (!indices) {
    for (size_t i = 0; i < nv; ++i) seq.push_back(int(i));
    // Without indices the vertices are taken in threes and a remainder is dropped: 8 vertices use
    // the first 6.
    seq.resize(seq.size() - seq.size() % 3);
    indices = &seq;
  }
  int uvStride = 2;
  // Exactly three values for each vertex means a stride of 3, of which the third is skipped. Four
  // vertices with 12 values use stride 3, with 8 values stride 2.
  if (uvtData && nv > 0 && uvtData->size() >= nv * 3 && uvtData->size() % 3 == 0 && uvtData->size() / 3 == nv)
    uvStride = 3;
  Item it = takeItem(_fill == FillKind::SOLID ? Item::SOLID : Item::BITMAP_TRIS);
  it.color = _fillColor;
  it.bitmap = _fillBitmap;
  it.smooth = _fillSmooth;
  it.repeat = _fillRepeat;
  geom::Matrix inv = _fillMatrix;
  inv.invert();
  for (size_t t = 0; t + 2 < indices->size(); t += 3) {
    int v[3] = {(*indices)[t], (*indices)[t + 1], (*indices)[t + 2]};
    bool ok = true;
    // An index outside the vertex list drops its own triangle only; the others are still drawn.
    for (int k : v) ok = ok && k >= 0 && size_t(k) < nv;
    if (!ok) continue;
    geom::Point p[3];
    for (int k = 0; k < 3; ++k) p[k] = {vertices[2 * v[k]], vertices[2 * v[k] + 1]};
    double cr = cross(p[0], p[1], p[2]);
    // POSITIVE and NEGATIVE name the sign that is left out. This comes before include(), so culled
    // triangles do not widen the bounds.
    if ((culling == TriangleCulling::POSITIVE && cr > 0) || (culling == TriangleCulling::NEGATIVE && cr < 0)) continue;
    for (int k = 0; k < 3; ++k) {
      include(p[k].x, p[k].y);
      it.xy.push_back(float(p[k].x));
      it.xy.push_back(float(p[k].y));
      if (it.kind == Item::BITMAP_TRIS) {
        double u, w;
        // A vertex beyond the end of uvtData falls back to the position given by the fill matrix.
        if (uvtData && uvtData->size() >= size_t(v[k]) * uvStride + 2) {
          u = (*uvtData)[v[k] * uvStride];
          w = (*uvtData)[v[k] * uvStride + 1];
        } else {
          geom::Point uv = inv.transformPoint(p[k]);
          u = uv.x / std::max(1, _fillBitmap->get_width());
          w = uv.y / std::max(1, _fillBitmap->get_height());
        }
        it.xy.push_back(float(u));
        it.xy.push_back(float(w));
      }
    }
  }
  if (!it.xy.empty()) _items.push_back(std::move(it));
}

void Graphics::drawQuads(const std::vector<double>& rects, const std::vector<int>* indices,
                         const std::vector<double>* transforms) {
  // A missing transform list becomes an empty span, which the main overload reads as no
  // transforms.
  drawQuads(std::span<const double>(rects), indices,
            transforms != nullptr ? std::span<const double>(*transforms) : std::span<const double>());
}

namespace {

// What Matrix(t...).transformRect({0, 0, width, height}) gives, the same sums in the same order,
// written where the compiler can inline it for every quad of a batch.
inline geom::Rectangle boundsOfQuad(const double* t, double width, double height) {
  const double a = t[0], b = t[1], c = t[2], d = t[3], tx = t[4], ty = t[5];
  const double x0 = 0, y0 = 0, x1 = x0 + width, y1 = y0 + height;
  const double xs[4] = {a * x0 + c * y0 + tx, a * x1 + c * y0 + tx, a * x0 + c * y1 + tx, a * x1 + c * y1 + tx};
  const double ys[4] = {b * x0 + d * y0 + ty, b * x1 + d * y0 + ty, b * x0 + d * y1 + ty, b * x1 + d * y1 + ty};
  double l = xs[0], top = ys[0], r = xs[0], bottom = ys[0];
  for (int k = 0; k < 4; ++k) {
    l = std::min(l, xs[k]);
    top = std::min(top, ys[k]);
    r = std::max(r, xs[k]);
    bottom = std::max(bottom, ys[k]);
  }
  return {l, top, r - l, bottom - top};
}

}  // namespace

// Appends a batch of quads to the shared arrays as one item. The length of transforms decides its
// meaning: for 3 quads, 18 numbers are full matrices, 6 are translations, and 5 are too few and
// ignored.
void Graphics::drawQuads(std::span<const double> rects, const std::vector<int>* indices,
                         std::span<const double> transforms) {
  flushFill();
  if (_fill == FillKind::NONE) return;
  size_t nrects = rects.size() / 4;
  size_t count = indices ? indices->size() : nrects;
  bool full = false, translateOnly = false;
  if (!transforms.empty()) {
    if (transforms.size() >= count * 6)
      full = true;
    else if (transforms.size() >= count * 2)
      translateOnly = true;
  }
  Item it = takeItem(Item::SHADER_QUADS);
  // Counted in quads, not numbers: 40 values already stored make this quad 10.
  it.firstQuad = _quadRects.size() / 4;
  hostkit::memory::reserveGrowing(_quadRects, _quadRects.size() + count * 4);
  hostkit::memory::reserveGrowing(_quadMatrices, _quadMatrices.size() + count * 6);
  if (indices == nullptr && full) {
    // Every rectangle in order, each through its own matrix (a camera's batch): the numbers are
    // taken as they are, and the bounds are those of each rectangle's corners through its matrix.
    _quadRects.insert(_quadRects.end(), rects.begin(), rects.begin() + std::ptrdiff_t(count * 4));
    _quadMatrices.insert(_quadMatrices.end(), transforms.begin(), transforms.begin() + std::ptrdiff_t(count * 6));
    // Taken after both inserts, which may move the arrays' storage.
    const double* r = _quadRects.data() + it.firstQuad * 4;
    const double* t = _quadMatrices.data() + it.firstQuad * 6;
    for (size_t i = 0; i < count; ++i, r += 4, t += 6) {
      // Only width and height matter for the bounds. The rectangle's own x and y do not move the
      // quad; its matrix alone places it.
      const geom::Rectangle b = boundsOfQuad(t, r[2], r[3]);
      include(b.x, b.y);
      include(b.x + b.width, b.y + b.height);
    }
  } else {
    quadsOneByOne(rects, indices, transforms, count, full, translateOnly);
  }
  // Counted from what was stored, as quads with a bad index are skipped.
  it.quads = _quadRects.size() / 4 - it.firstQuad;
  finishQuads(std::move(it));
}

// Rectangles are picked by index value but transforms by position in the batch. Indices {2, 2}
// with two translations draw rectangle 2 in two places.
void Graphics::quadsOneByOne(std::span<const double> rects, const std::vector<int>* indices,
                             std::span<const double> transforms, size_t count, bool full, bool translateOnly) {
  const size_t nrects = rects.size() / 4;
  for (size_t i = 0; i < count; ++i) {
    // A negative index turns into a huge unsigned number, so the range test below skips it too.
    size_t r = indices ? size_t((*indices)[i]) : i;
    if (r >= nrects) continue;
    double rx = rects[4 * r], ry = rects[4 * r + 1], rw = rects[4 * r + 2], rh = rects[4 * r + 3];
    geom::Matrix m;
    if (full)
      m.setTo(transforms[6 * i], transforms[6 * i + 1], transforms[6 * i + 2], transforms[6 * i + 3],
              transforms[6 * i + 4], transforms[6 * i + 5]);
    else if (translateOnly)
      m.translate(transforms[2 * i], transforms[2 * i + 1]);
    geom::Rectangle b = m.transformRect({0, 0, rw, rh});
    include(b.x, b.y);
    include(b.x + b.width, b.y + b.height);
    _quadRects.insert(_quadRects.end(), {rx, ry, rw, rh});
    _quadMatrices.insert(_quadMatrices.end(), {m.a, m.b, m.c, m.d, m.tx, m.ty});
  }
}

// Completes the item according to the fill. An empty one goes back to the spare list with its
// storage.
void Graphics::finishQuads(Item&& it) {
  if (it.quads == 0) {
    _spare.push_back(std::move(it));
    return;
  }
  if (_fill == FillKind::SHADER) {
    _fillShader->snapshotInto(it.shader, &_attributeValues);
    _items.push_back(std::move(it));
  } else if (_fill == FillKind::BITMAP) {
    // One shader serves the bitmap fills of all Graphics objects, so its three inputs are set
    // before the snapshot. The bitmap is released afterwards, or the static object would keep it
    // alive.
    static GraphicsShader standard;
    standard.bitmap->input = _fillBitmap;
    standard.bitmap->filter = _fillSmooth ? ShaderFilter::LINEAR : ShaderFilter::NEAREST;
    standard.bitmap->repeat = _fillRepeat;
    standard.snapshotInto(it.shader, &_attributeValues);
    standard.bitmap->input.reset();
    _items.push_back(std::move(it));
  } else {
    // A colour fill: each quad becomes two triangles of that colour, and its numbers are dropped.
    Item solid = takeItem(Item::SOLID);
    solid.color = _fillColor;
    // These views look into the shared arrays, so the loop must finish before the arrays are cut
    // back below.
    const std::span<const double> rects = rectsOf(it), matrices = matricesOf(it);
    for (size_t q = 0; q < it.quads; ++q) {
      geom::Matrix m(matrices[6 * q], matrices[6 * q + 1], matrices[6 * q + 2], matrices[6 * q + 3],
                     matrices[6 * q + 4], matrices[6 * q + 5]);
      double w = rects[4 * q + 2], h = rects[4 * q + 3];
      geom::Point c[4] = {m.transformPoint({0, 0}), m.transformPoint({w, 0}), m.transformPoint({0, h}),
                          m.transformPoint({w, h})};
      // Corners 0 to 3 run left to right, then down. The triangles 0 1 2 and 1 3 2 share the
      // diagonal from 1 to 2.
      for (int k : {0, 1, 2, 1, 3, 2}) {
        solid.xy.push_back(float(c[k].x));
        solid.xy.push_back(float(c[k].y));
      }
    }
    _items.push_back(std::move(solid));
    // This batch was appended last, so cutting the arrays at its start leaves the ranges of
    // earlier items valid.
    _quadRects.resize(it.firstQuad * 4);
    _quadMatrices.resize(it.firstQuad * 6);
    _spare.push_back(std::move(it));
  }
}

void Graphics::render(const gl::RenderContext& ctx) {
  if (!ctx.renderer) return;
  std::vector<Item> open;
  // A fill not yet ended is triangulated into a temporary list, so it shows on screen while
  // _pending stays intact for further points.
  for (auto& poly : _pending) fillPolygon(poly, open);
  std::vector<float>& xy = _renderVertices;
  for (const std::vector<Item>* list : {&_items, &open}) {
    for (const Item& it : *list) {
      switch (it.kind) {
        case Item::SOLID: {
          // The buffer is shared by the items and kept between frames, so it is resized to fit the
          // one at hand.
          xy.resize(it.xy.size());
          for (size_t i = 0; i + 1 < it.xy.size(); i += 2) {
            geom::Point p = ctx.matrix.transformPoint({it.xy[i], it.xy[i + 1]});
            xy[i] = float(p.x);
            xy[i + 1] = float(p.y);
          }
          ctx.renderer->fillTriangles(xy, it.color, ctx.alpha, ctx);
          break;
        }
        case Item::BITMAP_TRIS: {
          // Copies four floats for a vertex, then replaces only the position; the texture
          // coordinates do not depend on the context's matrix.
          xy = it.xy;
          for (size_t i = 0; i + 3 < xy.size(); i += 4) {
            geom::Point p = ctx.matrix.transformPoint({it.xy[i], it.xy[i + 1]});
            xy[i] = float(p.x);
            xy[i + 1] = float(p.y);
          }
          ctx.renderer->bitmapTriangles(xy, it.bitmap, it.smooth, it.repeat, ctx);
          break;
        }
        case Item::SHADER_QUADS:
          // Quads are handed over untransformed, with the context that holds the matrix.
          ctx.renderer->shaderQuads(it.shader, rectsOf(it), matricesOf(it), ctx, _attributeValues);
          break;
      }
    }
  }
}

}  // namespace scene::display

namespace scene::display {

namespace {

// Whether the edge a->b of a triangle wound so that its interior has positive edge values is a top
// or left edge: pixel centres on such an edge belong to the triangle.
bool topLeft(double ax, double ay, double bx, double by) { return (ay == by && bx < ax) || by < ay; }

// Lays a premultiplied colour over the pixel, scaling what is there by the remaining opacity.
// Adding 127 rounds to the nearest value: 100 with inv 127 gives 12827 / 255 = 50, where the exact
// share is 49.8.
void blendPixel(uint8_t* px, uint32_t argb) {
  uint8_t src[4];
  premultiply(argb, src);
  const unsigned inv = 255u - src[3];
  for (int c = 0; c < 4; ++c) px[c] = uint8_t(src[c] + (px[c] * inv + 127) / 255);
}

}  // namespace

// Paints in software, taking item coordinates directly as pixels of target. Only SOLID items are
// painted, in list order, and a fill must have been flushed to be among them.
void Graphics::drawInto(BitmapData& target) const {
  const int width = target.get_width(), height = target.get_height();
  if (width == 0 || height == 0 || _items.empty()) return;
  std::vector<uint8_t>& pixels = target.mutablePixels();
  for (const Item& it : _items) {
    if (it.kind != Item::SOLID || (it.color >> 24) == 0) continue;
    for (size_t i = 0; i + 5 < it.xy.size(); i += 6) {
      double x0 = it.xy[i], y0 = it.xy[i + 1], x1 = it.xy[i + 2], y1 = it.xy[i + 3], x2 = it.xy[i + 4],
             y2 = it.xy[i + 5];
      double area = (x1 - x0) * (y2 - y0) - (y1 - y0) * (x2 - x0);
      if (area == 0) continue;
      // Swapping two corners reverses the winding, so the edge values inside are positive for any
      // input order.
      if (area < 0) {
        std::swap(x1, x2);
        std::swap(y1, y2);
      }
      // The box is cut to the bitmap. A triangle wholly beside it leaves an empty range, and the
      // loops do not run.
      const int left = std::max(0, int(std::floor(std::min({x0, x1, x2}))));
      const int right = std::min(width - 1, int(std::ceil(std::max({x0, x1, x2}))));
      const int top = std::max(0, int(std::floor(std::min({y0, y1, y2}))));
      const int bottom = std::min(height - 1, int(std::ceil(std::max({y0, y1, y2}))));
      const double xs[3] = {x0, x1, x2}, ys[3] = {y0, y1, y2};
      for (int py = top; py <= bottom; ++py) {
        for (int px = left; px <= right; ++px) {
          // A pixel is judged by its centre: a shape from 0 to 10 covers the centres 0.5 to 9.5,
          // pixels 0 to 9.
          const double cx = px + 0.5, cy = py + 0.5;
          bool inside = true;
          for (int e = 0; e < 3 && inside; ++e) {
            const double ax = xs[e], ay = ys[e], bx = xs[(e + 1) % 3], by = ys[(e + 1) % 3];
            const double w = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
            // Two triangles on either side of a shared edge run along it in opposite directions,
            // and topLeft accepts just one of them. A translucent rectangle is therefore not
            // blended twice along its diagonal.
            inside = w > 0 || (w == 0 && topLeft(ax, ay, bx, by));
          }
          // Pixels are stored row by row, four bytes apiece. Widening py first keeps the product
          // from overflowing an int.
          if (inside) blendPixel(&pixels[(size_t(py) * width + px) * 4], it.color);
        }
      }
    }
  }
}

}  // namespace scene::display
