#pragma once

#include <string>

#include "gx/graphics/frames/GxFramesCollection.h"
#include "scene/display/BitmapData.h"

namespace gx::graphics::frames {

// A graphic's whole image, or one region of it, as a single frame.
class GxImageFrame : public GxFramesCollection {
 public:
  explicit GxImageFrame(GxGraphic* parent, math::GxPoint* border = nullptr);

  // The single frame, or null.
  GxFrame* get_frame() const { return frames.empty() ? nullptr : frames.front(); }

  // The graphic's collection for region (the whole bitmap when null); null without a graphic.
  // region is taken over: the new collection's frame keeps it, or it goes back to its pool.
  static GxImageFrame* fromGraphic(GxGraphic* graphic, math::GxRect* region = nullptr);
  // fromGraphic on the cache's graphic for a graphic, a bitmap or an asset id.
  static GxImageFrame* fromRectangle(GxGraphic* source, math::GxRect* region = nullptr);
  static GxImageFrame* fromRectangle(const scene::display::BitmapDataPtr& source, math::GxRect* region = nullptr);
  static GxImageFrame* fromRectangle(const std::string& source, math::GxRect* region = nullptr);
  // A cached image collection whose frame has exactly rect and whose border is border ((0, 0) when
  // null); a weak border goes back to its pool.
  static GxImageFrame* findFrame(GxGraphic* graphic, const math::GxRect* rect, math::GxPoint* border = nullptr);
};

}  // namespace gx::graphics::frames
