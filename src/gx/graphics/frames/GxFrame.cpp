#include "gx/graphics/frames/GxFrame.h"

#include <algorithm>
#include <cmath>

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
GxFrame::Matrix6 componentsOf(const Matrix& m) { return {m.a, m.b, m.c, m.d, m.tx, m.ty}; }
void setFrom(Matrix& m, const GxFrame::Matrix6& v) { m.setTo(v[0], v[1], v[2], v[3], v[4], v[5]); }
}  // namespace

void GxFrame::rotatePlus90(Matrix& m) { m.setTo(-m.b, m.a, -m.d, m.c, -m.ty, m.tx); }
void GxFrame::rotateMinus90(Matrix& m) { m.setTo(m.b, -m.a, m.d, -m.c, m.ty, -m.tx); }

GxFrame::GxFrame(GxGraphic* parent, int angle, bool flipX, bool flipY)
    : parent(parent), angle(angle), flipX(flipX), flipY(flipY) {
  sourceSize = &_sourceSize;
  offset = &_offset;
  blitMatrix = Matrix6{0, 0, 0, 0, 0, 0};
  if (GxRenderMode::renderTile()) tileMatrix = Matrix6{0, 0, 0, 0, 0, 0};
}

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
  bool needFlipX = flipX != this->flipX;
  bool needFlipY = flipY != this->flipY;
  if (rotation == 0 && !needFlipX && !needFlipY) return mat;
  return turnAndFlip(mat, rotation, needFlipX, needFlipY);
}

Matrix& GxFrame::prepareTransformedBlitMatrix(Matrix& mat, int rotation, bool flipX, bool flipY) {
  if (blitMatrix) setFrom(mat, *blitMatrix);
  return turnAndFlip(mat, rotation, flipX, flipY);
}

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
  Point p1 = matrix.transformPoint({_frame->x, _frame->y});
  Point p2 = matrix.transformPoint({_frame->x + _frame->width, _frame->y + _frame->height});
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
  bitmap = prepareTarget(std::move(bitmap), *point, w, h, blendAlpha, disposeIfNotEqual);
  if (type == FRAME_EMPTY || _frame == nullptr || parent == nullptr || !parent->get_bitmap()) return bitmap;
  for (GxFrame* piece = this; piece != nullptr; piece = piece->nextPiece) piece->paintPiece(bitmap, *point, blendAlpha);
  return bitmap;
}

void GxFrame::paintPiece(const BitmapDataPtr& bitmap, const Point& point, bool blendAlpha) {
  if (_frame == nullptr) return;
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
  if (rotation != 0) std::swap(w, h);
  bitmap = prepareTarget(std::move(bitmap), *point, w, h, blendAlpha, disposeIfNotEqual);
  if (type == FRAME_EMPTY || _frame == nullptr || parent == nullptr || !parent->get_bitmap()) return bitmap;
  for (GxFrame* piece = this; piece != nullptr; piece = piece->nextPiece)
    piece->paintPieceTransformed(bitmap, *point, rotation, flipX, flipY);
  return bitmap;
}

void GxFrame::paintPieceTransformed(const BitmapDataPtr& bitmap, const Point& point, int rotation, bool flipX,
                                    bool flipY) {
  if (_frame == nullptr) return;
  prepareTransformedBlitMatrix(matrix, rotation, flipX != this->flipX, flipY != this->flipY);
  matrix.translate(point.x, point.y);
  drawThrough(bitmap);
}

GxFrame* GxFrame::targetFor(GxFrame* target) const {
  if (target != nullptr) {
    target->parent = parent;
    target->angle = angle;
    target->nextPiece = nullptr;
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
  clipPieceTo(clip, target);
  // The other pieces' parts into the target's own frames, linked after it; when the first piece
  // keeps nothing, the first part kept goes into the target itself.
  std::size_t kept = 0;
  GxFrame* last = target;
  for (GxFrame* piece = nextPiece; piece != nullptr; piece = piece->nextPiece) {
    auto& own = target->_clippedPieces;
    if (kept == own.size()) own.push_back(std::make_unique<GxFrame>(parent, angle));
    GxFrame* part = piece->targetFor(own[kept].get());
    piece->clipPieceTo(clip, part);
    if (part->type == FRAME_EMPTY) continue;
    if (target->type == FRAME_EMPTY) {
      part->copyTo(target);
      continue;
    }
    last->nextPiece = part;
    last = part;
    ++kept;
  }
  if (weak) {
    clip->_weak = true;
    clip->put();
  }
  return target;
}

void GxFrame::clipPieceTo(GxRect* clip, GxFrame* target) {
  target->sourceSize->set(sourceSize->get_x(), sourceSize->get_y());
  target->name = name;
  if (type == FRAME_EMPTY || _frame == nullptr) {
    target->type = FRAME_EMPTY;
    target->offset->set(0, 0);
    return;
  }
  double clipX = clip->x, clipY = clip->y;
  GxRect* box = GxRect::get(0, 0, _frame->width, _frame->height);
  if (angle != 0) std::swap(box->width, box->height);
  clip->x -= offset->get_x();
  clip->y -= offset->get_y();
  GxRect* result = box->intersection(clip);
  box->put();
  if (result->width == 0 || result->height == 0) {
    target->type = FRAME_EMPTY;
    result->x = result->y = result->width = result->height = 0;
    target->set_frame(result);
    target->offset->set(0, 0);
  } else {
    target->type = FRAME_PLAIN;
    target->offset->set(result->x + offset->get_x(), result->y + offset->get_y());
    Point p1(result->x, result->y);
    Point p2(result->x + result->width, result->y + result->height);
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
  target->nextPiece = nextPiece;
  target->cacheFrameMatrix();
  return target;
}

GxFrame::~GxFrame() { destroyClippedPieces(); }

void GxFrame::destroyClippedPieces() {
  for (auto& piece : _clippedPieces) piece->destroy();
  _clippedPieces.clear();
}

void GxFrame::destroy() {
  destroyClippedPieces();
  nextPiece = nullptr;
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

}  // namespace gx::graphics::frames
