#include "gx/graphics/tile/GxDrawStack.h"

#include "gx/graphics/GxGraphic.h"
#include "gx/graphics/frames/GxFrame.h"
#include "gx/util/GxColorTransformUtil.h"

namespace gx::graphics::tile {

namespace {

// Appends the numbers straight into the vector's storage: an initializer list
// would first be written to the stack and then copied.
template <class... Numbers>
void append(std::vector<double>& to, Numbers... numbers) {
  const std::size_t at = to.size();
  to.resize(at + sizeof...(numbers));
  double* out = to.data() + at;
  ((*out++ = numbers), ...);
}

}  // namespace

// Beside the batching that calls it, so that a quad's way into its batch is one call.
void GxDrawQuadsItem::addQuad(const frames::GxFrame* frame, const scene::geom::Matrix& matrix,
                              const scene::geom::ColorTransform* transform) {
  const math::GxRect* r = frame->get_frame();
  double x = r->x, y = r->y;
  // A frame of a graphic on this batch's texture page lies at the graphic's place on the page.
  if (const GxGraphic* owner = frame->parent; owner != graphics && owner != nullptr && owner->get_page() == graphics) {
    x += owner->get_pageX();
    y += owner->get_pageY();
  }
  append(rects, x, y, r->width, r->height);
  append(transforms, matrix.a, matrix.b, matrix.c, matrix.d, matrix.tx, matrix.ty);
  const double alpha = transform ? transform->alphaMultiplier : 1.0;
  append(alphas, alpha, alpha, alpha, alpha);
  if (alpha != 1.0) fullAlpha = false;
  if (colored) {
    if (!colorMultipliers) colorMultipliers = std::make_unique<std::vector<double>>();
    const double red = transform ? transform->redMultiplier : 1.0;
    const double green = transform ? transform->greenMultiplier : 1.0;
    const double blue = transform ? transform->blueMultiplier : 1.0;
    for (int i = 0; i < 4; ++i) append(*colorMultipliers, red, green, blue, 1.0);
  }
  if (hasColorOffsets) {
    if (!colorOffsets) colorOffsets = std::make_unique<std::vector<double>>();
    const double red = transform ? transform->redOffset : 0.0;
    const double green = transform ? transform->greenOffset : 0.0;
    const double blue = transform ? transform->blueOffset : 0.0;
    const double alphaOffset = transform ? transform->alphaOffset : 0.0;
    for (int i = 0; i < 4; ++i) append(*colorOffsets, red, green, blue, alphaOffset);
  }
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
  GxDrawQuadsItem* item;
  if (_storageTilesHead != nullptr) {
    item = static_cast<GxDrawQuadsItem*>(_storageTilesHead);
    _storageTilesHead = item->nextTyped;  // reset when it went onto the free list
  } else {
    item = new GxDrawQuadsItem();
  }
  item->graphics = graphic;
  item->colored = colored;
  item->antialiasing = smooth;
  item->hasColorOffsets = hasColorOffsets;
  item->blending = blending;
  item->shader = shader;
  item->nextTyped = _headTiles;
  _headTiles = item;
  if (_headOfDrawStack == nullptr) _headOfDrawStack = item;
  if (_currentDrawItem != nullptr) _currentDrawItem->next = item;
  _currentDrawItem = item;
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

void GxDrawStack::drawQuad(const frames::GxFrame* frame, const scene::geom::Matrix& matrix,
                           const scene::geom::ColorTransform* transform) {
  drawQuad(frame, matrix, transform, std::nullopt);
}

void GxDrawStack::clearDrawStack() {
  for (GxDrawBaseItem* item = _headTiles; item != nullptr;) {
    GxDrawBaseItem* following = item->nextTyped;
    item->reset();
    item->nextTyped = _storageTilesHead;
    _storageTilesHead = item;
    item = following;
  }
  for (GxDrawBaseItem* item = _headTriangles; item != nullptr;) {
    GxDrawBaseItem* following = item->nextTyped;
    item->reset();
    item->nextTyped = _storageTrianglesHead;
    _storageTrianglesHead = item;
    item = following;
  }
  _currentDrawItem = nullptr;
  _headOfDrawStack = nullptr;
  _headTiles = nullptr;
  _headTriangles = nullptr;
}

void GxDrawStack::render(const GxDrawTarget& camera) {
  for (GxDrawBaseItem* item = _headOfDrawStack; item != nullptr; item = item->next) item->render(camera);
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
