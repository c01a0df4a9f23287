#pragma once

#include <vector>

#include "gx/graphics/tile/GxDrawBaseItem.h"

namespace gx::graphics::tile {

// A batch of bitmap-filled triangles. Cameras only recycle these; nothing starts one.
class GxDrawTrianglesItem : public GxDrawBaseItem {
 public:
  GxDrawTrianglesItem() : GxDrawBaseItem(GxDrawItemType::TRIANGLES) {}

  std::vector<double> vertices;
  std::vector<int> indices;
  std::vector<double> uvtData;
  std::vector<int> colors;
  int verticesPosition = 0;
  int indicesPosition = 0;
  int colorsPosition = 0;

  int get_numTriangles() const { return int(indices.size() / 3); }

  void reset() override;
  void render(const GxDrawTarget& camera) override;
};

}  // namespace gx::graphics::tile
