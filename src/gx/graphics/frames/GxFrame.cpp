/*
 * Works out where a rectangle of a bitmap lands in its source picture, and paints, clips and
 * copies it by that. cacheFrameMatrix turns the rectangle, offset and angle into stored matrices;
 * the prepare methods start from these, or from a piece's numbers, and pass through turnAndFlip
 * where a turn or mirroring is asked for. Setting a rectangle or offset does not refresh the
 * matrices, so cacheFrameMatrix has to run after both. The member matrix is scratch shared by
 * caching, clipping and painting, so it must be filled right before drawThrough reads it.
 * Rectangles come from a pool and are handed back by hand.
 */
#include "gx/graphics/frames/GxFrame.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <set>

#include "gx/graphics/GxGraphic.h"
#include "gx/graphics/GxRenderMode.h"

namespace gx::graphics::frames {

using math::GxPoint;
using math::GxRect;
using scene::display::BitmapData;
using scene::display::BitmapDataPtr;
using scene::geom::Matrix;
using scene::geom::Point;
using scene::geom::Rectangle;

namespace {
// The six numbers run a, b, c, d, tx, ty; setFrom and the literals in cacheFrameMatrix rely on the
// same order.
GxFrame::Matrix6 componentsOf(const Matrix& m) { return {m.a, m.b, m.c, m.d, m.tx, m.ty}; }
void setFrom(Matrix& m, const GxFrame::Matrix6& v) { m.setTo(v[0], v[1], v[2], v[3], v[4], v[5]); }
}  // namespace

// Applied after m: a result (x, y) becomes (-y, x), so (3, 1) goes to (-1, 3). The picture ends up
// left of zero, which is why callers then translate it by its height before the turn.
void GxFrame::rotatePlus90(Matrix& m) { m.setTo(-m.b, m.a, -m.d, m.c, -m.ty, m.tx); }
// The opposite turn: (x, y) becomes (y, -x), leaving the picture above zero until it is translated
// down by its old width.
void GxFrame::rotateMinus90(Matrix& m) { m.setTo(m.b, -m.a, m.d, -m.c, m.ty, -m.tx); }

GxFrame::GxFrame(GxGraphic* parent, int angle, bool flipX, bool flipY)
    : parent(parent), angle(angle), flipX(flipX), flipY(flipY) {
  sourceSize = &_sourceSize;
  offset = &_offset;
  // All zeros until cacheFrameMatrix runs with a rectangle set.
  blitMatrix = Matrix6{0, 0, 0, 0, 0, 0};
  // Left without a value outside tile mode, which prepareMatrix checks before reading it.
  if (GxRenderMode::renderTile()) tileMatrix = Matrix6{0, 0, 0, 0, 0, 0};
}

// Does not hand the previous rectangle back to the pool: a caller replacing one has to put it
// first, as targetFor and destroy do. The parent must be set beforehand because uv is divided by
// its size. On a parent 200 wide, x 50 and width 100 give uv x 0.25 and uv width 0.75, the right
// edge.
GxRect* GxFrame::set_frame(GxRect* value) {
  if (value != nullptr) {
    if (uv == nullptr) uv = GxRect::get(0, 0, 0, 0);
    double w = parent ? parent->width : 0;
    double h = parent ? parent->height : 0;
    uv->x = value->x / w;
    uv->y = value->y / h;
    uv->width = (value->x + value->width) / w;
    uv->height = (value->y + value->height) / h;
  }
  _frame = value;
  return value;
}

// Without a rectangle both matrices stay as they were. The blit matrix first moves the rectangle's
// corner to zero, as it starts from bitmap coordinates; the tile matrix skips that step, as a quad
// starts at its own corner.
void GxFrame::cacheFrameMatrix() {
  if (_frame == nullptr) return;
  if (angle == 0 && offset != nullptr) {
    // The usual unturned frame: the steps below written out (the same sums
    // in the same order), leaving the scratch matrix alone (every use sets it
    // first).
    const double ox = offset->get_x(), oy = offset->get_y();
    blitMatrix = Matrix6{1, 0, 0, 1, (0.0 + -_frame->x) + ox, (0.0 + -_frame->y) + oy};
    if (GxRenderMode::renderTile()) tileMatrix = Matrix6{1, 0, 0, 1, 0.0 + ox, 0.0 + oy};
    return;
  }
  // Turns about zero, then shifts the picture back to start at zero before adding the offset. A
  // stored 30 x 10 rectangle at angle 90 has its corner (30, 10) sent to (-10, 30), then by the
  // height to (0, 30), so the picture is 10 x 30.
  auto turn = [this](Matrix& m) {
    if (angle == 90) {
      rotatePlus90(m);
      m.translate(_frame->height, 0);
    } else if (angle == -90) {
      rotateMinus90(m);
      m.translate(0, _frame->width);
    }
    m.translate(offset ? offset->get_x() : 0, offset ? offset->get_y() : 0);
  };
  matrix.identity();
  matrix.translate(-_frame->x, -_frame->y);
  turn(matrix);
  blitMatrix = componentsOf(matrix);
  if (GxRenderMode::renderTile()) {
    matrix.identity();
    turn(matrix);
    tileMatrix = componentsOf(matrix);
  }
}

Matrix& GxFrame::prepareMatrix(Matrix& mat, int rotation, bool flipX, bool flipY) {
  if (GxRenderMode::renderBlit() || !tileMatrix) {
    mat.identity();
    return mat;
  }
  setFrom(mat, *tileMatrix);
  // The frame's own flips count as already done, so mirroring is needed only where the request
  // differs; asking for flipX on a frame with flipX set changes nothing.
  bool needFlipX = flipX != this->flipX;
  bool needFlipY = flipY != this->flipY;
  if (rotation == 0 && !needFlipX && !needFlipY) return mat;
  return turnAndFlip(mat, rotation, needFlipX, needFlipY);
}

Matrix& GxFrame::preparePieceMatrix(Matrix& mat, const GxFramePiece& piece, bool flipX, bool flipY) const {
  if (GxRenderMode::renderBlit()) {
    mat.identity();
    return mat;
  }
  // The matrix cacheFrameMatrix gives an unturned frame at the piece's offset.
  mat.setTo(1, 0, 0, 1, 0.0 + piece.offsetX, 0.0 + piece.offsetY);
  // Mirroring goes across the whole source picture, not the piece, so the pieces still fit
  // together. In a picture 100 wide, a piece covering x 10 to 15 lands on 85 to 90.
  const bool needFlipX = flipX != this->flipX;
  const bool needFlipY = flipY != this->flipY;
  if (!needFlipX && !needFlipY) return mat;
  return turnAndFlip(mat, 0, needFlipX, needFlipY);
}

Matrix& GxFrame::prepareTransformedBlitMatrix(Matrix& mat, int rotation, bool flipX, bool flipY) {
  // With no blit matrix, as after destroy, mat keeps what the caller put in it.
  if (blitMatrix) setFrom(mat, *blitMatrix);
  return turnAndFlip(mat, rotation, flipX, flipY);
}

// The turn comes first and the flips work on the turned picture, hence the swapped sizes: a 40 x
// 20 source turned by 90 is 20 x 40, and flipX then shifts it back by 20. Each step is followed by
// a translation that brings the picture back to start at zero.
Matrix& GxFrame::turnAndFlip(Matrix& mat, int rotation, bool flipX, bool flipY) const {
  int w = int(sourceSize->get_x());
  int h = int(sourceSize->get_y());
  if (rotation != 0) {
    std::swap(w, h);
    if (rotation == 90) {
      rotatePlus90(mat);
      mat.translate(sourceSize->get_y(), 0);
    } else if (rotation == -90) {
      rotateMinus90(mat);
      mat.translate(0, sourceSize->get_x());
    }
  }
  if (flipX) {
    mat.scale(-1, 1);
    mat.translate(w, 0);
  }
  if (flipY) {
    mat.scale(1, -1);
    mat.translate(0, h);
  }
  return mat;
}

// A bitmap of another size is replaced only when disposeIfNotEqual is set, and is then disposed
// for everyone sharing it; otherwise it is painted into as it is. Without blendAlpha only the w x
// h area at point is cleared, so the rest of a larger bitmap survives. A new bitmap is w x h
// whatever the point.
BitmapDataPtr GxFrame::prepareTarget(BitmapDataPtr bitmap, const Point& point, int w, int h, bool blendAlpha,
                                     bool disposeIfNotEqual) {
  if (bitmap && disposeIfNotEqual && (bitmap->get_width() != w || bitmap->get_height() != h)) {
    bitmap->dispose();
    bitmap = nullptr;
  }
  if (!bitmap) return std::make_shared<BitmapData>(w, h, true, 0);
  if (!blendAlpha) bitmap->fillRect(Rectangle(point.x, point.y, w, h), 0);
  return bitmap;
}

void GxFrame::drawThrough(const BitmapDataPtr& target) {
  drawThrough(target, _frame->x, _frame->y, _frame->width, _frame->height);
}

// The whole parent bitmap is drawn through the matrix, so the clip is what keeps neighbouring
// pictures out. A turn or flip can swap the two transformed corners, hence the minimum and the
// absolute differences.
void GxFrame::drawThrough(const BitmapDataPtr& target, double x, double y, double width, double height) {
  Point p1 = matrix.transformPoint({x, y});
  Point p2 = matrix.transformPoint({x + width, y + height});
  Rectangle clip(std::min(p1.x, p2.x), std::min(p1.y, p2.y), std::abs(p2.x - p1.x), std::abs(p2.y - p1.y));
  target->draw(*parent->get_bitmap(), &matrix, &clip, false);
}

BitmapDataPtr GxFrame::paint(BitmapDataPtr bitmap, const Point* point, bool blendAlpha, bool disposeIfNotEqual) {
  if (point == nullptr) {
    point1 = Point(0, 0);
    point = &point1;
  }
  int w = int(sourceSize->get_x());
  int h = int(sourceSize->get_y());
  // Prepared before the check for an empty frame, so even an empty frame returns a bitmap, cleared
  // unless blending.
  bitmap = prepareTarget(std::move(bitmap), *point, w, h, blendAlpha, disposeIfNotEqual);
  if (type == FRAME_EMPTY || _frame == nullptr || parent == nullptr || !parent->get_bitmap()) return bitmap;
  if (pieces == nullptr) {
    paintOwn(bitmap, *point, blendAlpha);
  } else {
    for (const GxFramePiece& piece : pieces->list) paintPiece(piece, bitmap, *point, blendAlpha);
  }
  return bitmap;
}

void GxFrame::paintPiece(const GxFramePiece& piece, const BitmapDataPtr& bitmap, const Point& point, bool blendAlpha) {
  bitmap->copyPixels(*parent->get_bitmap(), Rectangle(piece.x, piece.y, piece.width, piece.height),
                     Point(piece.offsetX + point.x, piece.offsetY + point.y), blendAlpha);
}

// An unturned rectangle is a straight pixel copy; a turned one needs the blit matrix. The point is
// added after the turn, so it is in target coordinates. blendAlpha has no say in the turned draw:
// prepareTarget has already cleared the area when it is false.
void GxFrame::paintOwn(const BitmapDataPtr& bitmap, const Point& point, bool blendAlpha) {
  if (angle == 0) {
    bitmap->copyPixels(*parent->get_bitmap(), Rectangle(_frame->x, _frame->y, _frame->width, _frame->height),
                       Point(offset->get_x() + point.x, offset->get_y() + point.y), blendAlpha);
  } else {
    if (blitMatrix) setFrom(matrix, *blitMatrix);
    matrix.translate(point.x, point.y);
    drawThrough(bitmap);
  }
}

BitmapDataPtr GxFrame::paintRotatedAndFlipped(BitmapDataPtr bitmap, const Point* point, int rotation, bool flipX,
                                              bool flipY, bool blendAlpha, bool disposeIfNotEqual) {
  if (type == FRAME_EMPTY && rotation == 0) return paint(std::move(bitmap), point, blendAlpha, disposeIfNotEqual);
  if (point == nullptr) {
    point2 = Point(0, 0);
    point = &point2;
  }
  int w = int(sourceSize->get_x());
  int h = int(sourceSize->get_y());
  // A quarter turn exchanges the sides, so a 40 x 20 source needs a 20 x 40 target.
  if (rotation != 0) std::swap(w, h);
  bitmap = prepareTarget(std::move(bitmap), *point, w, h, blendAlpha, disposeIfNotEqual);
  if (type == FRAME_EMPTY || _frame == nullptr || parent == nullptr || !parent->get_bitmap()) return bitmap;
  if (pieces == nullptr) {
    paintOwnTransformed(bitmap, *point, rotation, flipX, flipY);
  } else {
    for (const GxFramePiece& piece : pieces->list) paintPieceTransformed(piece, bitmap, *point, rotation, flipX, flipY);
  }
  return bitmap;
}

void GxFrame::paintOwnTransformed(const BitmapDataPtr& bitmap, const Point& point, int rotation, bool flipX,
                                  bool flipY) {
  // Only the flips that differ from the frame's own are passed on, since the matrix method applies
  // them as given.
  prepareTransformedBlitMatrix(matrix, rotation, flipX != this->flipX, flipY != this->flipY);
  matrix.translate(point.x, point.y);
  drawThrough(bitmap);
}

void GxFrame::paintPieceTransformed(const GxFramePiece& piece, const BitmapDataPtr& bitmap, const Point& point,
                                    int rotation, bool flipX, bool flipY) {
  // The blit matrix cacheFrameMatrix gives an unturned frame of the piece's rectangle and offset.
  matrix.setTo(1, 0, 0, 1, (0.0 + -piece.x) + piece.offsetX, (0.0 + -piece.y) + piece.offsetY);
  // Uses the source size of the whole frame, so every piece turns and mirrors about the same
  // picture and keeps its place in it.
  turnAndFlip(matrix, rotation, flipX != this->flipX, flipY != this->flipY);
  matrix.translate(point.x, point.y);
  drawThrough(bitmap, piece.x, piece.y, piece.width, piece.height);
}

// The target must be another frame than this one, as its rectangle is given up here before the
// caller reads the source's. Its own piece lists are kept, only unlinked, so that clipPiecesTo can
// refill them.
GxFrame* GxFrame::targetFor(GxFrame* target) const {
  if (target != nullptr) {
    target->parent = parent;
    target->angle = angle;
    target->pieces = nullptr;
    if (target->_frame != nullptr) target->_frame->put();
    target->set_frame(nullptr);
  } else {
    target = new GxFrame(parent, angle);
  }
  return target;
}

GxFrame* GxFrame::clipTo(GxRect* clip, GxFrame* target) {
  // A weak clip rectangle is the caller's temporary: it goes back to its pool only once every
  // piece is clipped.
  const bool weak = clip->_weak;
  clip->_weak = false;
  target = targetFor(target);
  if (pieces == nullptr) {
    clipOwnTo(clip, target);
  } else {
    clipPiecesTo(*clip, target);
  }
  if (weak) {
    clip->_weak = true;
    clip->put();
  }
  return target;
}

namespace {

// The part of [from, from + length) inside [clipFrom, clipTo), to whole pixels: its start and end.
struct Span {
  int from, to;
};
// Each clip edge is rounded by itself. From 10 with length 20, a clip from 14.6 to 25.4 gives 15
// to 25. Without overlap the start is not below the end: from 10 with length 5 against 20 to 30
// gives 20 and 15, which the caller drops.
Span clipped(int from, int length, double clipFrom, double clipTo) {
  return {std::max(from, int(std::lround(clipFrom))), std::min(from + length, int(std::lround(clipTo)))};
}

}  // namespace

// The target's lists are cleared before this frame's pieces are read, so the target must not be
// the frame that owns them. Offsets stay in coordinates of the full source picture, whose size is
// copied unchanged.
void GxFrame::clipPiecesTo(const GxRect& clip, GxFrame* target) const {
  target->sourceSize->set(sourceSize->get_x(), sourceSize->get_y());
  target->name = name;
  if (target->_ownPieces == nullptr) target->_ownPieces = std::make_unique<GxFramePieces>();
  std::vector<GxFramePiece>& kept = target->_ownPieces->list;
  std::vector<std::int16_t>& cuts = target->_ownPieces->seams;
  kept.clear();
  cuts.clear();
  const bool seamed = !pieces->seams.empty();
  // A piece's cuts inside its part: their count, then each.
  auto keepCuts = [&](std::span<const std::int16_t> of, int from, int to) {
    // The count's place is reserved first and filled in once the cuts are known. Cuts 12, 20 and
    // 30 on a part from 15 to 30 are stored as 1, 20: one lying on the part's edge no longer
    // divides it.
    const std::size_t countAt = cuts.size();
    cuts.push_back(0);
    for (const int cut : of)
      if (from < cut && cut < to) cuts.push_back(std::int16_t(cut));
    cuts[countAt] = std::int16_t(cuts.size() - countAt - 1);
  };
  pieces->forEachWithCuts(
      [&](const GxFramePiece& piece, std::span<const std::int16_t> xCuts, std::span<const std::int16_t> yCuts) {
        const Span xs = clipped(piece.offsetX, piece.width, clip.x, clip.x + clip.width);
        const Span ys = clipped(piece.offsetY, piece.height, clip.y, clip.y + clip.height);
        // Returns before any cut is written, so the cut lists stay in step with the kept pieces,
        // as forEachWithCuts needs.
        if (xs.from >= xs.to || ys.from >= ys.to) return;
        if (seamed) {
          keepCuts(xCuts, xs.from, xs.to);
          keepCuts(yCuts, ys.from, ys.to);
        }
        // The bitmap corner moves by as much as the clip took off: x 100 at offset 10, clipped
        // from 15, becomes x 105 at offset 15.
        kept.push_back({std::int16_t(piece.x + xs.from - piece.offsetX),
                        std::int16_t(piece.y + ys.from - piece.offsetY), std::int16_t(xs.to - xs.from),
                        std::int16_t(ys.to - ys.from), std::int16_t(xs.from), std::int16_t(ys.from)});
      });
  if (kept.empty()) {
    target->type = FRAME_EMPTY;
    target->set_frame(GxRect::get(0, 0, 0, 0));
    target->offset->set(0, 0);
    return;
  }
  const GxFramePiece& first = kept.front();
  target->type = FRAME_PLAIN;
  target->set_frame(GxRect::get(first.x, first.y, first.width, first.height));
  target->offset->set(first.offsetX, first.offsetY);
  // No cut kept (two counts a piece and nothing else): no seams.
  if (cuts.size() == 2 * kept.size()) cuts.clear();
  // Linked only when something is left, so an empty result keeps the null set by targetFor.
  target->pieces = target->_ownPieces.get();
  target->cacheFrameMatrix();
}

// Works relative to the offset by moving the clip itself, so the numbers saved here have to be put
// back at the end. The visible part is found in the picture's orientation, then turned back to the
// stored one.
void GxFrame::clipOwnTo(GxRect* clip, GxFrame* target) {
  target->sourceSize->set(sourceSize->get_x(), sourceSize->get_y());
  target->name = name;
  if (type == FRAME_EMPTY || _frame == nullptr) {
    target->type = FRAME_EMPTY;
    target->offset->set(0, 0);
    return;
  }
  double clipX = clip->x, clipY = clip->y;
  GxRect* box = GxRect::get(0, 0, _frame->width, _frame->height);
  // The stored rectangle lies turned on the bitmap, so its sides are exchanged to match the
  // picture.
  if (angle != 0) std::swap(box->width, box->height);
  clip->x -= offset->get_x();
  clip->y -= offset->get_y();
  GxRect* result = box->intersection(clip);
  box->put();
  if (result->width == 0 || result->height == 0) {
    target->type = FRAME_EMPTY;
    result->x = result->y = result->width = result->height = 0;
    // The target takes over the intersection's rectangle, so unlike box it is not put back here.
    target->set_frame(result);
    target->offset->set(0, 0);
  } else {
    target->type = FRAME_PLAIN;
    target->offset->set(result->x + offset->get_x(), result->y + offset->get_y());
    Point p1(result->x, result->y);
    Point p2(result->x + result->width, result->y + result->height);
    // Undoes the frame's turn, so the directions are opposite to those in cacheFrameMatrix. With a
    // stored 30 x 20 rectangle at (100, 50), angle 90 and the left 5 x 30 of the picture visible,
    // the corners (0, 0) and (5, 30) become (0, 20) and (30, 15), giving the stored rectangle
    // (100, 65) of 30 x 5.
    if (angle != 0) {
      matrix.identity();
      if (angle == -90) {
        rotatePlus90(matrix);
        matrix.translate(_frame->width, 0);
      } else if (angle == 90) {
        rotateMinus90(matrix);
        matrix.translate(0, _frame->height);
      }
      p1 = matrix.transformPoint(p1);
      p2 = matrix.transformPoint(p2);
    }
    result->x = std::min(p1.x, p2.x) + _frame->x;
    result->y = std::min(p1.y, p2.y) + _frame->y;
    result->width = std::abs(p2.x - p1.x);
    result->height = std::abs(p2.y - p1.y);
    target->set_frame(result);
    target->cacheFrameMatrix();
  }
  clip->x = clipX;
  clip->y = clipY;
}

GxFrame* GxFrame::copyTo(GxFrame* target) {
  // A target's own rectangle is refilled rather than handed back to the pool
  // and taken again.
  GxRect* rect = nullptr;
  if (target != nullptr && _frame != nullptr) {
    rect = target->_frame;
    // Taken out before targetFor runs, which would otherwise put it back into the pool while it is
    // still to be refilled.
    target->_frame = nullptr;
  }
  target = targetFor(target);
  target->offset->set(offset->get_x(), offset->get_y());
  target->flipX = flipX;
  target->flipY = flipY;
  target->sourceSize->set(sourceSize->get_x(), sourceSize->get_y());
  if (_frame != nullptr) {
    if (rect != nullptr) {
      rect->x = _frame->x;
      rect->y = _frame->y;
      rect->width = _frame->width;
      rect->height = _frame->height;
    } else {
      rect = GxRect::get(_frame->x, _frame->y, _frame->width, _frame->height);
    }
    target->set_frame(rect);
  }
  target->type = type;
  target->name = name;
  // Borrowed, not copied: when the pieces belong to a clipped frame, the copy can use them only
  // until that frame is destroyed or clipped into again.
  target->pieces = pieces;
  target->cacheFrameMatrix();
  return target;
}

// Hands both pooled rectangles back; the rectangle is put before set_frame drops the pointer to
// it. The parent is only forgotten, not destroyed. The frame can't be painted afterwards, since
// the source size pointer is null.
void GxFrame::destroy() {
  pieces = nullptr;
  _ownPieces.reset();
  name.reset();
  parent = nullptr;
  sourceSize = nullptr;
  offset = nullptr;
  if (_frame != nullptr) _frame->put();
  set_frame(nullptr);
  if (uv != nullptr) uv->put();
  uv = nullptr;
  tileMatrix.reset();
  blitMatrix.reset();
}

// Works through a list of corners until none is left. With A covering x 0 to 10, y 0 to 10 and B
// covering x 0 to 5, y 10 to 20, B's corner (5, 10) lies inside A's bottom edge, so A is cut at x
// 5 and the result is 1, 5, 0, 0, 0.
std::vector<std::int16_t> GxFrame::seamsOf(std::span<const GxFramePiece> pieces) {
  const std::size_t n = pieces.size();
  // Each piece's cuts across x and across y.
  std::vector<std::set<int>> xCuts(n), yCuts(n);
  // Corners still to look at: each corner of a piece or of a cut may lie inside another's edge.
  struct Corner {
    int x, y;
  };
  std::vector<Corner> corners;
  for (const GxFramePiece& p : pieces)
    for (const int x : {int(p.offsetX), p.offsetX + p.width})
      for (const int y : {int(p.offsetY), p.offsetY + p.height}) corners.push_back({x, y});
  bool cut = false;
  while (!corners.empty()) {
    const Corner c = corners.back();
    corners.pop_back();
    // The strict comparisons below keep a corner from cutting a piece at that piece's own corners.
    // A cut adds corners only when it is new, and cuts fall only on coordinates of existing
    // corners, so the list runs out.
    for (std::size_t k = 0; k < n; ++k) {
      const int left = pieces[k].offsetX, top = pieces[k].offsetY;
      const int right = left + pieces[k].width, bottom = top + pieces[k].height;
      // Inside the top or bottom edge: a cut across x, whose ends are new corners.
      if ((c.y == top || c.y == bottom) && left < c.x && c.x < right && xCuts[k].insert(c.x).second) {
        corners.push_back({c.x, top});
        corners.push_back({c.x, bottom});
        cut = true;
      }
      // The same for the left and right edges: a cut across y, whose ends may in turn cut the
      // neighbours.
      if ((c.x == left || c.x == right) && top < c.y && c.y < bottom && yCuts[k].insert(c.y).second) {
        corners.push_back({left, c.y});
        corners.push_back({right, c.y});
        cut = true;
      }
    }
  }
  std::vector<std::int16_t> seams;
  // An empty list stands for no cuts at all, instead of two zero counts for each piece.
  if (!cut) return seams;
  for (std::size_t k = 0; k < n; ++k)
    for (const std::set<int>* cuts : {&xCuts[k], &yCuts[k]}) {
      // The count goes before its cuts, x before y, the order forEachWithCuts reads; the set
      // yields them rising and without repeats.
      seams.push_back(std::int16_t(cuts->size()));
      for (const int at : *cuts) seams.push_back(std::int16_t(at));
    }
  seams.shrink_to_fit();
  return seams;
}

}  // namespace gx::graphics::frames
