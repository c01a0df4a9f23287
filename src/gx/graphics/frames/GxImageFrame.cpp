/*
 * Finds or builds the one-frame collection for a region of a graphic. The fromRectangle overloads
 * turn their source into a graphic through the current BitmapFrontEnd and hand over to
 * fromGraphic. That asks findFrame for a collection already filed under the image type and, when
 * none fits, makes one owned by the graphic and cuts its single frame.
 */
#include "gx/graphics/frames/GxImageFrame.h"

#include "gx/graphics/BitmapFrontEnd.h"
#include "gx/graphics/GxGraphic.h"

namespace gx::graphics::frames {

using math::GxPoint;
using math::GxRect;

GxImageFrame::GxImageFrame(GxGraphic* parent, GxPoint* border)
    : GxFramesCollection(parent, GxFrameCollectionType::image(), border) {}

GxImageFrame* GxImageFrame::findFrame(GxGraphic* graphic, const GxRect* rect, GxPoint* border) {
  // The coordinates are read before the border can go back to its pool, where it may be reused.
  double bx = border ? border->get_x() : 0, by = border ? border->get_y() : 0;
  GxPoint::putWeak(border);
  for (GxFramesCollection* c : graphic->getCollectionsOfType(GxFrameCollectionType::image())) {
    // The cast relies on every collection filed under the image type being a GxImageFrame.
    auto* image = static_cast<GxImageFrame*>(c);
    GxFrame* f = image->get_frame();
    if (f == nullptr || f->get_frame() == nullptr || f->type == GxFrame::FRAME_EMPTY) continue;
    const GxRect* r = f->get_frame();
    if (gxNear(r->x, rect->x) && gxNear(r->y, rect->y) && gxNear(r->width, rect->width) &&
        gxNear(r->height, rect->height) && image->border != nullptr && gxNear(image->border->get_x(), bx) &&
        gxNear(image->border->get_y(), by))
      return image;
  }
  return nullptr;
}

GxImageFrame* GxImageFrame::fromGraphic(GxGraphic* graphic, GxRect* region) {
  if (graphic == nullptr) {
    if (region != nullptr) region->put();
    return nullptr;
  }
  if (region != nullptr && region->_weak) {
    // The rectangle may be kept by the new frame: never keep the caller's temporary.
    GxRect* own = GxRect::get(region->x, region->y, region->width, region->height);
    region->put();
    region = own;
  }
  GxRect lookup(region ? region->x : 0, region ? region->y : 0, region ? region->width : graphic->width,
                region ? region->height : graphic->height);
  if (GxImageFrame* found = findFrame(graphic, &lookup)) {
    if (region != nullptr) region->put();
    return found;
  }
  auto* c = graphic->own(std::make_unique<GxImageFrame>(graphic));
  if (region != nullptr) {
    // A size of 0 means the rest of the bitmap: x 20 on a graphic 100 wide gives width 80.
    if (region->width == 0) region->width = graphic->width - region->x;
    if (region->height == 0) region->height = graphic->height - region->y;
  } else {
    region = GxRect::get(0, 0, graphic->width, graphic->height);
  }
  // The new frame keeps region from here on, so it is not put back as on the other paths.
  c->addSpriteSheetFrame(region);
  return c;
}

GxImageFrame* GxImageFrame::fromRectangle(GxGraphic* source, GxRect* region) {
  // If add gives null, fromGraphic still returns region to its pool.
  return fromGraphic(BitmapFrontEnd::current().add(source), region);
}

GxImageFrame* GxImageFrame::fromRectangle(const scene::display::BitmapDataPtr& source, GxRect* region) {
  return fromGraphic(BitmapFrontEnd::current().add(source), region);
}

GxImageFrame* GxImageFrame::fromRectangle(const std::string& source, GxRect* region) {
  return fromGraphic(BitmapFrontEnd::current().add(source), region);
}

}  // namespace gx::graphics::frames
