#include "gx/graphics/tile/GxDrawStack.h"

#include "gx/graphics/GxGraphic.h"
#include "gx/graphics/frames/GxFrame.h"
#include "gx/util/GxColorTransformUtil.h"

namespace gx::graphics::tile {

namespace {

// Writes the numbers one after the other from out on.
template <class... Numbers>
void put(double* out, Numbers... numbers) {
  ((*out++ = numbers), ...);
}

// What no transform draws as: alpha 1, multipliers 1, offsets 0.
constexpr scene::geom::ColorTransform kNeutral{};

// One quad into item: its source rectangle, its matrix, its alpha for each vertex and, when the
// item carries them, its colour multipliers and offsets for each vertex. Inlined into the stack's
// drawQuad, so that a quad's way into its batch is one call.
using Source = GxQuadSource;
inline Source sourceOf(const frames::GxFrame* frame) {
  const math::GxRect* r = frame->get_frame();
  return {r->x, r->y, r->width, r->height};
}
inline Source sourceOf(const frames::GxFramePiece& piece) {
  return {double(piece.x), double(piece.y), double(piece.width), double(piece.height)};
}

[[gnu::always_inline]] inline void appendQuad(GxDrawQuadsItem& item, const frames::GxFrame* frame, const Source& r,
                                              const scene::geom::Matrix& matrix,
                                              const scene::geom::ColorTransform* transform) {
  double x = r.x, y = r.y;
  // A frame of a graphic on this batch's texture page lies at the graphic's place on the page.
  if (const GxGraphic* owner = frame->parent;
      owner != item.graphics && owner != nullptr && owner->get_page() == item.graphics) {
    x += owner->get_pageX();
    y += owner->get_pageY();
  }
  const GxQuadValues::QuadRoom room = item.addRoom();
  put(room.rect, x, y, r.width, r.height);
  put(room.matrix, matrix.a, matrix.b, matrix.c, matrix.d, matrix.tx, matrix.ty);
  const scene::geom::ColorTransform& t = transform != nullptr ? *transform : kNeutral;
  const double alpha = t.alphaMultiplier;
  put(room.alpha, alpha, alpha, alpha, alpha);
  item.fullAlpha = item.fullAlpha && alpha == 1.0;
  if (item.colored) {
    const double red = t.redMultiplier, green = t.greenMultiplier, blue = t.blueMultiplier;
    put(item.addMultipliers(), red, green, blue, 1.0, red, green, blue, 1.0, red, green, blue, 1.0, red, green, blue,
        1.0);
  }
  if (item.hasColorOffsets) {
    const double red = t.redOffset, green = t.greenOffset, blue = t.blueOffset, alphaOffset = t.alphaOffset;
    put(item.addOffsets(), red, green, blue, alphaOffset, red, green, blue, alphaOffset, red, green, blue, alphaOffset,
        red, green, blue, alphaOffset);
  }
}

}  // namespace

void GxDrawQuadsItem::addQuad(const frames::GxFrame* frame, const scene::geom::Matrix& matrix,
                              const scene::geom::ColorTransform* transform) {
  appendQuad(*this, frame, sourceOf(frame), matrix, transform);
}

GxDrawQuadsItem* GxDrawStack::startQuadBatch(GxGraphic* graphic, bool colored, bool hasColorOffsets,
                                             std::optional<scene::display::BlendMode> blend, bool smooth,
                                             GxGraphicsShader* shader) {
  int blending = GxDrawBaseItem::blendToInt(blend);
  if (_currentDrawItem != nullptr && _currentDrawItem->type == GxDrawItemType::TILES && _headTiles != nullptr &&
      _headTiles->graphics == graphic && _headTiles->colored == colored &&
      _headTiles->hasColorOffsets == hasColorOffsets && _headTiles->blending == blending &&
      _headTiles->antialiasing == smooth && _headTiles->shader == shader) {
    return _headTiles;
  }
  return newQuadItem(graphic, colored, hasColorOffsets, blending, smooth, shader);
}

GxDrawQuadsItem* GxDrawStack::newQuadItem(GxGraphic* graphic, bool colored, bool hasColorOffsets, int blending,
                                          bool smooth, GxGraphicsShader* shader) {
  GxDrawQuadsItem* item;
  if (_storageTilesHead != nullptr) {
    item = static_cast<GxDrawQuadsItem*>(_storageTilesHead);
    _storageTilesHead = item->nextTyped;  // reset when it went onto the free list
  } else {
    item = spareOrNewQuadItem();
  }
  item->graphics = graphic;
  item->colored = colored;
  item->antialiasing = smooth;
  item->hasColorOffsets = hasColorOffsets;
  item->blending = blending;
  item->shader = shader;
  item->startIn(&_values);
  item->nextTyped = _headTiles;
  _headTiles = item;
  if (_headOfDrawStack == nullptr) _headOfDrawStack = item;
  if (_currentDrawItem != nullptr) _currentDrawItem->next = item;
  _currentDrawItem = item;
  return item;
}

GxDrawQuadsItem* GxDrawStack::spareOrNewQuadItem() {
  if (_spareTilesHead == nullptr) return new GxDrawQuadsItem();
  auto* item = static_cast<GxDrawQuadsItem*>(_spareTilesHead);
  _spareTilesHead = item->nextTyped;
  return item;
}

bool GxDrawStack::isColored(const scene::geom::ColorTransform* t) {
  return t != nullptr && util::GxColorTransformUtil::hasRGBMultipliers(t);
}

bool GxDrawStack::hasOffsets(const scene::geom::ColorTransform* t) {
  return t != nullptr && util::GxColorTransformUtil::hasRGBAOffsets(t);
}

void GxDrawStack::drawQuad(const frames::GxFrame* frame, const scene::geom::Matrix& matrix,
                           const scene::geom::ColorTransform* transform, std::optional<scene::display::BlendMode> blend,
                           bool smoothing, GxGraphicsShader* shader) {
  if (frame == nullptr || frame->get_frame() == nullptr || frame->parent == nullptr) return;
  GxDrawQuadsItem* item = startQuadBatch(frame->parent->get_texture(), isColored(transform), hasOffsets(transform),
                                         blend, smoothing, shader);
  item->addQuad(frame, matrix, transform);
}

void GxDrawStack::drawPiece(const frames::GxFrame* frame, const frames::GxFramePiece& piece,
                            const scene::geom::Matrix& matrix, const scene::geom::ColorTransform* transform,
                            std::optional<scene::display::BlendMode> blend, bool smoothing, GxGraphicsShader* shader) {
  if (frame == nullptr || frame->parent == nullptr) return;
  GxDrawQuadsItem* item = startQuadBatch(frame->parent->get_texture(), isColored(transform), hasOffsets(transform),
                                         blend, smoothing, shader);
  appendQuad(*item, frame, sourceOf(piece), matrix, transform);
}

void GxDrawStack::drawQuad(const frames::GxFrame* frame, const scene::geom::Matrix& matrix,
                           const scene::geom::ColorTransform* transform) {
  if (frame == nullptr || frame->get_frame() == nullptr || frame->parent == nullptr) return;
  drawPlain(frame, sourceOf(frame), matrix, transform);
}

void GxDrawStack::drawPiece(const frames::GxFrame* frame, const frames::GxFramePiece& piece,
                            const scene::geom::Matrix& matrix, const scene::geom::ColorTransform* transform) {
  if (frame == nullptr || frame->parent == nullptr) return;
  drawPlain(frame, sourceOf(piece), matrix, transform);
}

void GxDrawStack::drawPlain(const frames::GxFrame* frame, const GxQuadSource& source, const scene::geom::Matrix& matrix,
                            const scene::geom::ColorTransform* transform) {
  GxGraphic* texture = frame->parent->get_texture();
  const bool colored = isColored(transform), offsets = hasOffsets(transform);
  // The newest item takes the quad when it is the current one and has the quad's states (no blend
  // mode, no smoothing, the graphic's shader): startQuadBatch's rule, read here without its
  // general arguments.
  GxDrawQuadsItem* item = _headTiles;
  if (item == nullptr || _currentDrawItem != item || item->graphics != texture || item->colored != colored ||
      item->hasColorOffsets != offsets || item->blending != GxDrawBaseItem::blendToInt(std::nullopt) ||
      item->antialiasing || item->shader != nullptr)
    item = newQuadItem(texture, colored, offsets, GxDrawBaseItem::blendToInt(std::nullopt), false, nullptr);
  appendQuad(*item, frame, source, matrix, transform);
}

namespace {

// Puts the free list in front of the spare list, keeping its order.
void spare(GxDrawBaseItem*& freeHead, GxDrawBaseItem*& spareHead) {
  if (freeHead == nullptr) return;
  GxDrawBaseItem* last = freeHead;
  while (last->nextTyped != nullptr) last = last->nextTyped;
  last->nextTyped = spareHead;
  spareHead = freeHead;
  freeHead = nullptr;
}

}  // namespace

GxDrawStack::~GxDrawStack() {
  clearDrawStack();
  spare(_storageTilesHead, _spareTilesHead);
  spare(_storageTrianglesHead, _spareTrianglesHead);
}

void GxDrawStack::clearDrawStack() {
  // Each list holds items of one kind: their reset is called without a look-up. The free list's
  // head is kept in a local while the items are linked onto it (the stack's own member would be
  // written back after every item: an item's reset may, for all the compiler knows, read it).
  GxDrawBaseItem* freeTiles = _storageTilesHead;
  for (GxDrawBaseItem* item = _headTiles; item != nullptr;) {
    GxDrawBaseItem* following = item->nextTyped;
    static_cast<GxDrawQuadsItem*>(item)->GxDrawQuadsItem::reset();
    item->nextTyped = freeTiles;
    freeTiles = item;
    item = following;
  }
  _storageTilesHead = freeTiles;
  _values.clear();
  GxDrawBaseItem* freeTriangles = _storageTrianglesHead;
  for (GxDrawBaseItem* item = _headTriangles; item != nullptr;) {
    GxDrawBaseItem* following = item->nextTyped;
    static_cast<GxDrawTrianglesItem*>(item)->GxDrawTrianglesItem::reset();
    item->nextTyped = freeTriangles;
    freeTriangles = item;
    item = following;
  }
  _storageTrianglesHead = freeTriangles;
  _currentDrawItem = nullptr;
  _headOfDrawStack = nullptr;
  _headTiles = nullptr;
  _headTriangles = nullptr;
}

void GxDrawStack::render(const GxDrawTarget& camera) {
  for (GxDrawBaseItem* item = _headOfDrawStack; item != nullptr; item = item->next) item->render(camera);
}

void GxDrawStack::reserveQuads(std::size_t quads, std::size_t coloredQuads, std::size_t batches) {
  _values.reserve(quads, coloredQuads);
  std::size_t items = 0;
  for (GxDrawBaseItem* item = _storageTilesHead; item != nullptr; item = item->nextTyped) ++items;
  for (GxDrawBaseItem* item = _headTiles; item != nullptr; item = item->nextTyped) ++items;
  for (; items < batches; ++items) {
    GxDrawQuadsItem* item = spareOrNewQuadItem();
    item->nextTyped = _storageTilesHead;
    _storageTilesHead = item;
  }
}

void GxDrawStack::releaseStorage() {
  for (GxDrawBaseItem** head : {&_storageTilesHead, &_storageTrianglesHead}) {
    while (*head != nullptr) {
      GxDrawBaseItem* item = *head;
      *head = item->nextTyped;
      delete item;
    }
  }
}

}  // namespace gx::graphics::tile
