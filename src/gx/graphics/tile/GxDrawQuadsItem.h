#pragma once

#include <memory>
#include <vector>

#include "gx/graphics/tile/GxDrawBaseItem.h"
#include "scene/geom/ColorTransform.h"
#include "scene/geom/Matrix.h"

namespace gx::graphics::frames {
class GxFrame;
}

namespace gx::graphics::tile {

class GxGraphicsShader;

// A batch of textured quads of one graphic, drawn with one shader fill and one quad command.
class GxDrawQuadsItem : public GxDrawBaseItem {
 public:
  GxDrawQuadsItem() : GxDrawBaseItem(GxDrawItemType::TILES) {}

  // The batch's shader; null means the graphic's.
  GxGraphicsShader* shader = nullptr;
  // Per quad: source rectangle x, y, width, height in the bitmap.
  std::vector<double> rects;
  // Per quad: a, b, c, d, tx, ty.
  std::vector<double> transforms;
  // Per quad: the alpha multiplier, once per vertex.
  std::vector<double> alphas;
  // Per quad, for each vertex: red, green, blue multipliers and 1. Made when first needed.
  std::unique_ptr<std::vector<double>> colorMultipliers;
  // Per quad, for each vertex: red, green, blue and alpha offsets. Made when first needed.
  std::unique_ptr<std::vector<double>> colorOffsets;
  // Every quad so far has an alpha multiplier of 1.
  bool fullAlpha = true;

  int numQuads() const { return int(rects.size() / 4); }

  // Appends one quad of frame drawn through matrix, tinted by transform (may be null). A frame of a
  // graphic on this batch's texture page is taken from the graphic's place on the page.
  void addQuad(const frames::GxFrame* frame, const scene::geom::Matrix& matrix,
               const scene::geom::ColorTransform* transform);
  void reset() override;
  void render(const GxDrawTarget& camera) override;
};

}  // namespace gx::graphics::tile
