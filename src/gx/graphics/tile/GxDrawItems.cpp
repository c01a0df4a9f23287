#include "gx/graphics/GxGraphic.h"
#include "gx/graphics/GxRenderMode.h"
#include "gx/graphics/frames/GxFrame.h"
#include "gx/graphics/tile/GxDrawBaseItem.h"
#include "gx/graphics/tile/GxDrawQuadsItem.h"
#include "gx/graphics/tile/GxDrawTrianglesItem.h"
#include "gx/graphics/tile/GxGraphicsShader.h"
#include "hostkit/memory/Growth.h"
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

void GxDrawQuadsItem::reset() {
  GxDrawBaseItem::reset();
  rects.clear();
  transforms.clear();
  alphas.clear();
  fullAlpha = true;
  if (colorMultipliers) colorMultipliers->clear();
  if (colorOffsets) colorOffsets->clear();
}

namespace {

// Values for every vertex, written into the parameter's own storage.
void neutral(std::optional<std::vector<double>>& values, size_t count, double value) {
  if (!values) values.emplace();
  hostkit::memory::reserveGrowing(*values, count);
  values->assign(count, value);
}

// The batch's values copied into the parameter's own storage. The shader is shared by every batch
// of its graphic: the storage grows with room to spare rather than to each larger batch's size.
void copyInto(std::optional<std::vector<double>>& values, const std::vector<double>& from) {
  if (!values) values.emplace();
  hostkit::memory::reserveGrowing(*values, from.size());
  values->assign(from.begin(), from.end());
}

}  // namespace

void GxDrawQuadsItem::render(const GxDrawTarget& camera) {
  if (rects.empty() || graphics == nullptr || camera.graphics == nullptr) return;
  GxGraphicsShader* s = shader != nullptr ? shader : graphics->shader;
  if (s == nullptr || !graphics->get_bitmap()) return;
  if (s->bitmap != nullptr) {
    s->bitmap->input = graphics->get_bitmap();
    s->bitmap->filter = camera.antialiasing || antialiasing ? ShaderFilter::LINEAR : ShaderFilter::NEAREST;
  }
  if (s->alpha) copyInto(s->alpha->value, alphas);
  // The vertex program reads multipliers and offsets for every vertex whenever the colour
  // transform is on: an array this batch does not carry gets neutral values for each of its
  // vertices, never what another batch left on the shared shader.
  size_t perVertex4 = size_t(numQuads()) * 16;
  if (s->colorMultiplier) {
    if (colored && colorMultipliers) {
      copyInto(s->colorMultiplier->value, *colorMultipliers);
    } else if (hasColorOffsets) {
      neutral(s->colorMultiplier->value, perVertex4, 1.0);
    }
  }
  if (s->colorOffset) {
    if (hasColorOffsets && colorOffsets) {
      copyInto(s->colorOffset->value, *colorOffsets);
    } else if (colored) {
      neutral(s->colorOffset->value, perVertex4, 0.0);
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
  // At full alpha and without a colour transform the engine's program shows the texels as they are.
  s->plainTexture = fullAlpha && !colored && !hasColorOffsets;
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
