#pragma once

#include "gx/graphics/frames/GxFramesCollection.h"

namespace gx::graphics::frames {

// A graphic (or a region of it) cut into equal tiles, left to right, then top to bottom.
class GxTileFrames : public GxFramesCollection {
 public:
  explicit GxTileFrames(GxGraphic* parent, math::GxPoint* border = nullptr);

  GxFrame* atlasFrame = nullptr;
  // The cut region, tile size and spacing, floored. The collection owns them and puts them back
  // into their pools when destroyed.
  math::GxRect* region = nullptr;
  math::GxPoint* tileSize = nullptr;
  math::GxPoint* tileSpacing = nullptr;
  int numRows = 0;
  int numCols = 0;

  // The graphic's tile collection for these parameters, cut when there is none. The rectangle and
  // points passed are taken over: kept by a new collection, else given back to their pools.
  static GxTileFrames* fromGraphic(GxGraphic* graphic, math::GxPoint* tileSize, math::GxRect* region = nullptr,
                                   math::GxPoint* tileSpacing = nullptr);
  // The first tile collection of the graphic cut with these parameters (atlasFrame is not looked
  // at); weak arguments go back to their pools.
  static GxTileFrames* findFrame(GxGraphic* graphic, math::GxPoint* tileSize, math::GxRect* region = nullptr,
                                 GxFrame* atlasFrame = nullptr, math::GxPoint* tileSpacing = nullptr,
                                 math::GxPoint* border = nullptr);
  // Whether this collection was cut with these parameters; weak arguments go back to their pools.
  bool equals(math::GxPoint* tileSize, math::GxRect* region = nullptr, GxFrame* atlasFrame = nullptr,
              math::GxPoint* tileSpacing = nullptr, math::GxPoint* border = nullptr);

  void destroy() override;

 private:
  bool matches(const math::GxPoint* tileSize, const math::GxRect* region, const GxFrame* atlasFrame,
               const math::GxPoint* tileSpacing, const math::GxPoint* border) const;
};

}  // namespace gx::graphics::frames
