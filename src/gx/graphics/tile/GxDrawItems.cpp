#include <algorithm>
#include <span>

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

namespace {

// Room for count values: a vector whose size is its room grows to at least count, keeping what it
// holds, with room to spare.
void growTo(std::vector<double>& values, std::size_t count) {
  if (values.size() >= count) return;
  hostkit::memory::reserveGrowing(values, count);
  values.resize(values.capacity());
}

}  // namespace

void GxQuadValues::grow(std::size_t quads) {
  growTo(_rects, quads * RECT);
  growTo(_transforms, quads * MATRIX);
  growTo(_alphas, quads * ALPHA);
  _room = std::min({_rects.size() / RECT, _transforms.size() / MATRIX, _alphas.size() / ALPHA});
}

void GxQuadValues::reserve(std::size_t quads, std::size_t coloredQuads) {
  // Room for just that many: a reserved count is the most a frame holds, not one to grow past.
  auto room = [](std::vector<double>& values, std::size_t count) {
    if (values.size() >= count) return;
    values.reserve(count);
    values.resize(count);
  };
  room(_rects, quads * RECT);
  room(_transforms, quads * MATRIX);
  room(_alphas, quads * ALPHA);
  room(_multipliers, coloredQuads * COLOR);
  room(_offsets, coloredQuads * COLOR);
  _room = std::min({_rects.size() / RECT, _transforms.size() / MATRIX, _alphas.size() / ALPHA});
}

double* GxQuadValues::addColor(std::vector<double>& values, std::size_t& count) {
  if ((count + 1) * COLOR > values.size()) [[unlikely]]
    growTo(values, (count + 1) * COLOR);
  return values.data() + COLOR * count++;
}

void GxQuadValues::moveToEnd(std::size_t first, std::size_t count, std::size_t firstMultiplied,
                             std::size_t multipliedCount, std::size_t firstOffset, std::size_t offsetCount) {
  // Room first, then copies by place: growing moves the arrays.
  if (_quads + count > _room) grow(_quads + count);
  std::copy_n(_rects.begin() + std::ptrdiff_t(first * RECT), count * RECT,
              _rects.begin() + std::ptrdiff_t(_quads * RECT));
  std::copy_n(_transforms.begin() + std::ptrdiff_t(first * MATRIX), count * MATRIX,
              _transforms.begin() + std::ptrdiff_t(_quads * MATRIX));
  std::copy_n(_alphas.begin() + std::ptrdiff_t(first * ALPHA), count * ALPHA,
              _alphas.begin() + std::ptrdiff_t(_quads * ALPHA));
  _quads += count;
  auto moveColor = [](std::vector<double>& values, std::size_t& used, std::size_t from, std::size_t n) {
    growTo(values, (used + n) * COLOR);
    std::copy_n(values.begin() + std::ptrdiff_t(from * COLOR), n * COLOR,
                values.begin() + std::ptrdiff_t(used * COLOR));
    used += n;
  };
  moveColor(_multipliers, _multiplied, firstMultiplied, multipliedCount);
  moveColor(_offsets, _offset, firstOffset, offsetCount);
}

GxQuadValues& GxDrawQuadsItem::ownValues() const {
  if (!_own) _own = std::make_unique<GxQuadValues>();
  return *_own;
}

void GxDrawQuadsItem::moveToEnd() {
  GxQuadValues& v = values();
  const std::size_t quads = v.quads(), multiplied = v.multiplied(), offset = v.offset();
  v.moveToEnd(_first, _count, _firstMultiplied, _multiplied, _firstOffset, _offset);
  _first = quads;
  _firstMultiplied = multiplied;
  _firstOffset = offset;
}

void GxDrawQuadsItem::reset() {
  GxDrawBaseItem::reset();
  fullAlpha = true;
  if (_own) _own->clear();
  _values = nullptr;
  _first = _count = _firstMultiplied = _multiplied = _firstOffset = _offset = 0;
  colorMultipliers = nullptr;
  colorOffsets = nullptr;
}

namespace {

// Values for every vertex, written into the parameter's own storage.
void neutral(std::optional<std::vector<double>>& values, size_t count, double value) {
  if (!values) values.emplace();
  hostkit::memory::reserveGrowing(*values, count);
  values->assign(count, value);
}

// The batch's values copied into the parameter's own storage. The storage serves every batch of
// every graphic: it grows with room to spare rather than to each larger batch's size.
void copyInto(std::optional<std::vector<double>>& values, std::span<const double> from) {
  if (!values) values.emplace();
  hostkit::memory::reserveGrowing(*values, from.size());
  values->assign(from.begin(), from.end());
}

}  // namespace

void GxDrawQuadsItem::render(const GxDrawTarget& camera) {
  if (_count == 0 || graphics == nullptr || camera.graphics == nullptr) return;
  GxGraphicsShader* s = shader != nullptr ? shader : graphics->shader;
  if (s == nullptr || !graphics->get_bitmap()) return;
  if (s->bitmap != nullptr) {
    s->bitmap->input = graphics->get_bitmap();
    s->bitmap->filter = camera.antialiasing || antialiasing ? ShaderFilter::LINEAR : ShaderFilter::NEAREST;
  }
  // A batch at full alpha gives one alpha for all its vertices (the same numbers for the program,
  // without a copy of four per quad).
  static constexpr double kFullAlpha[1] = {1.0};
  if (s->alpha) copyInto(s->alpha->value, fullAlpha ? std::span<const double>(kFullAlpha) : alphas.span());
  // The vertex program reads multipliers and offsets for every vertex whenever the colour
  // transform is on: an array this batch does not carry gets neutral values for each of its
  // vertices, never what another batch left on the shared parameters. Without the colour transform
  // neither is read, and the draw copies none.
  size_t perVertex4 = size_t(numQuads()) * 16;
  if (s->colorMultiplier) {
    if (colored && colorMultipliers) {
      copyInto(s->colorMultiplier->value, colorMultipliers->span());
    } else if (hasColorOffsets) {
      neutral(s->colorMultiplier->value, perVertex4, 1.0);
    } else {
      copyInto(s->colorMultiplier->value, {});
    }
  }
  if (s->colorOffset) {
    if (hasColorOffsets && colorOffsets) {
      copyInto(s->colorOffset->value, colorOffsets->span());
    } else if (colored) {
      neutral(s->colorOffset->value, perVertex4, 0.0);
    } else {
      copyInto(s->colorOffset->value, {});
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
  // Without a colour transform the engine's program shows the texels times the alpha, and at full
  // alpha as they are.
  s->alphaTexture = !colored && !hasColorOffsets;
  s->plainTexture = fullAlpha && s->alphaTexture;
  camera.graphics->beginShaderFill(s, nullptr);
  camera.graphics->drawQuads(rects.span(), nullptr, transforms.span());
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
