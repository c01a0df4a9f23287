#include "gx/graphics/GxGraphic.h"
#include "gx/graphics/GxRenderMode.h"
#include "gx/graphics/frames/GxFrame.h"
#include "gx/graphics/tile/GxDrawBaseItem.h"
#include "gx/graphics/tile/GxDrawQuadsItem.h"
#include "gx/graphics/tile/GxDrawTrianglesItem.h"
#include "gx/graphics/tile/GxGraphicsShader.h"
#include "scene/display/Graphics.h"

namespace gx::graphics::tile {

using scene::display::ShaderFilter;

void GxDrawBaseItem::reset() {
  graphics = nullptr;
  antialiasing = false;
  nextTyped = nullptr;
  next = nullptr;
}

void GxDrawBaseItem::render(const GxDrawTarget&) { ++drawCalls; }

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

void GxDrawQuadsItem::reset() {
  GxDrawBaseItem::reset();
  rects.clear();
  transforms.clear();
  alphas.clear();
  if (colorMultipliers) colorMultipliers->clear();
  if (colorOffsets) colorOffsets->clear();
}

void GxDrawQuadsItem::render(const GxDrawTarget& camera) {
  if (rects.empty() || graphics == nullptr || camera.graphics == nullptr) return;
  GxGraphicsShader* s = shader != nullptr ? shader : graphics->shader;
  if (s == nullptr || !graphics->get_bitmap()) return;
  if (s->bitmap != nullptr) {
    s->bitmap->input = graphics->get_bitmap();
    s->bitmap->filter = camera.antialiasing || antialiasing ? ShaderFilter::LINEAR : ShaderFilter::NEAREST;
  }
  if (s->alpha) s->alpha->value = alphas;
  // The vertex program reads multipliers and offsets for every vertex whenever the colour
  // transform is on: an array this batch does not carry gets neutral values for each of its
  // vertices, never what another batch left on the shared shader.
  size_t perVertex4 = size_t(numQuads()) * 16;
  if (s->colorMultiplier) {
    if (colored && colorMultipliers) {
      s->colorMultiplier->value = *colorMultipliers;
    } else if (hasColorOffsets) {
      s->colorMultiplier->value = std::vector<double>(perVertex4, 1.0);
    }
  }
  if (s->colorOffset) {
    if (hasColorOffsets && colorOffsets) {
      s->colorOffset->value = *colorOffsets;
    } else if (colored) {
      s->colorOffset->value = std::vector<double>(perVertex4, 0.0);
    }
  }
  if (s->hasTransform) {
    if (!s->hasTransform->value) s->hasTransform->value.emplace();
    if (s->hasTransform->value->empty()) s->hasTransform->value->resize(1);
    (*s->hasTransform->value)[0] = true;
  }
  if (s->hasColorTransform) {
    if (!s->hasColorTransform->value) s->hasColorTransform->value.emplace();
    if (s->hasColorTransform->value->empty()) s->hasColorTransform->value->resize(1);
    (*s->hasColorTransform->value)[0] = colored || hasColorOffsets;
  }
  camera.graphics->beginShaderFill(s, nullptr);
  camera.graphics->drawQuads(rects, nullptr, &transforms);
  GxDrawBaseItem::render(camera);
}

void GxDrawTrianglesItem::reset() {
  GxDrawBaseItem::reset();
  vertices.clear();
  indices.clear();
  uvtData.clear();
  colors.clear();
  verticesPosition = 0;
  indicesPosition = 0;
  colorsPosition = 0;
}

void GxDrawTrianglesItem::render(const GxDrawTarget& camera) {
  if (!GxRenderMode::renderTile() || get_numTriangles() <= 0) return;
  if (camera.graphics == nullptr || graphics == nullptr) return;
  camera.graphics->beginBitmapFill(graphics->get_bitmap(), nullptr, true, camera.antialiasing || antialiasing);
  camera.graphics->drawTriangles(vertices, &indices, &uvtData, scene::display::TriangleCulling::NONE);
  camera.graphics->endFill();
  GxDrawBaseItem::render(camera);
}

}  // namespace gx::graphics::tile
