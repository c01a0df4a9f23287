/*
 * Cuts a graphic, or a region of it, into a grid of equal tiles and shares one collection among
 * callers that ask for the same cut. fromGraphic copies weak arguments, asks findFrame for a
 * collection that agrees with them, and cuts a new one only when there is none. findFrame and
 * equals both rest on matches, which only compares; they give weak arguments back once it is done.
 */
#include "gx/graphics/frames/GxTileFrames.h"

#include <cmath>

#include "gx/graphics/GxGraphic.h"

namespace gx::graphics::frames {

using math::GxPoint;
using math::GxRect;

namespace {
template <class T>
void putWeakArg(T* p) {
  if (p != nullptr && p->_weak) p->put();
}
// A weak argument replaced by a pooled copy that is not weak, so that it can be kept.
GxPoint* ownPoint(GxPoint* p) {
  if (p == nullptr || !p->_weak) return p;
  GxPoint* own = GxPoint::get(p->get_x(), p->get_y());
  p->put();
  return own;
}
GxRect* ownRect(GxRect* r) {
  if (r == nullptr || !r->_weak) return r;
  GxRect* own = GxRect::get(r->x, r->y, r->width, r->height);
  r->put();
  return own;
}
}  // namespace

GxTileFrames::GxTileFrames(GxGraphic* parent, GxPoint* border)
    : GxFramesCollection(parent, GxFrameCollectionType::tiles(), border) {}

// Compares within the tolerance of gxNear. A null rgn stands for the whole parent bitmap, null
// spacing or border for (0, 0); size is required.
bool GxTileFrames::matches(const GxPoint* size, const GxRect* rgn, const GxFrame* atlas, const GxPoint* spacing,
                           const GxPoint* brd) const {
  // The constructor registers a collection before its region is set, and destroy clears it again;
  // in neither state can it match.
  if (region == nullptr && atlasFrame == nullptr) return false;
  double rx = 0, ry = 0, rw = parent ? parent->width : 0, rh = parent ? parent->height : 0;
  // An atlas frame's rectangle takes the place of rgn.
  if (atlas != nullptr && atlas->get_frame() != nullptr) rgn = atlas->get_frame();
  if (rgn != nullptr) {
    rx = rgn->x;
    ry = rgn->y;
    rw = rgn->width;
    rh = rgn->height;
  }
  if (atlas != atlasFrame) return false;
  if (region == nullptr || !gxNear(region->x, rx) || !gxNear(region->y, ry) || !gxNear(region->width, rw) ||
      !gxNear(region->height, rh))
    return false;
  if (tileSize == nullptr || !gxNear(tileSize->get_x(), size->get_x()) || !gxNear(tileSize->get_y(), size->get_y()))
    return false;
  double sx = spacing ? spacing->get_x() : 0, sy = spacing ? spacing->get_y() : 0;
  if (tileSpacing == nullptr || !gxNear(tileSpacing->get_x(), sx) || !gxNear(tileSpacing->get_y(), sy)) return false;
  double bx = brd ? brd->get_x() : 0, by = brd ? brd->get_y() : 0;
  return border != nullptr && gxNear(border->get_x(), bx) && gxNear(border->get_y(), by);
}

bool GxTileFrames::equals(GxPoint* size, GxRect* rgn, GxFrame* atlas, GxPoint* spacing, GxPoint* brd) {
  bool result = matches(size, rgn, atlas, spacing, brd);
  putWeakArg(size);
  putWeakArg(rgn);
  putWeakArg(spacing);
  putWeakArg(brd);
  return result;
}

GxTileFrames* GxTileFrames::findFrame(GxGraphic* graphic, GxPoint* size, GxRect* rgn, GxFrame*, GxPoint* spacing,
                                      GxPoint* brd) {
  GxTileFrames* found = nullptr;
  for (GxFramesCollection* c : graphic->getCollectionsOfType(GxFrameCollectionType::tiles())) {
    auto* tiles = static_cast<GxTileFrames*>(c);
    // With a null atlas frame passed, only collections that have none themselves can match.
    if (tiles->matches(size, rgn, nullptr, spacing, brd)) {
      found = tiles;
      break;
    }
  }
  putWeakArg(size);
  putWeakArg(rgn);
  putWeakArg(spacing);
  putWeakArg(brd);
  return found;
}

GxTileFrames* GxTileFrames::fromGraphic(GxGraphic* graphic, GxPoint* size, GxRect* rgn, GxPoint* spacing) {
  // The collection keeps what it is handed; a caller's temporary is copied first.
  size = ownPoint(size);
  rgn = ownRect(rgn);
  spacing = ownPoint(spacing);
  // No argument is weak by now, so findFrame gives none back and they can still be used below.
  if (GxTileFrames* found = findFrame(graphic, size, rgn, nullptr, spacing, nullptr)) {
    // A caller may have passed the found collection's own objects; those stay with it, and the
    // others go to their pools.
    for (GxPoint* p : {size, spacing})
      if (p != nullptr && p != found->tileSize && p != found->tileSpacing) p->put();
    if (rgn != nullptr && rgn != found->region) rgn->put();
    return found;
  }
  if (rgn != nullptr) {
    if (rgn->width == 0) rgn->width = graphic->width - rgn->x;
    if (rgn->height == 0) rgn->height = graphic->height - rgn->y;
  } else {
    rgn = GxRect::get(0, 0, graphic->width, graphic->height);
  }
  if (spacing == nullptr) spacing = GxPoint::get(0, 0);
  // No border is passed, so it becomes (0, 0), which is what the null border in the lookup above
  // matches.
  auto* c = graphic->own(std::make_unique<GxTileFrames>(graphic));
  // The collection holds the same objects that are floored below, so its fields end up with the
  // floored values.
  c->region = rgn;
  c->atlasFrame = nullptr;
  c->tileSize = size;
  c->tileSpacing = spacing;

  rgn->x = std::floor(rgn->x);
  rgn->y = std::floor(rgn->y);
  rgn->width = std::floor(rgn->width);
  rgn->height = std::floor(rgn->height);
  size->set(std::floor(size->get_x()), std::floor(size->get_y()));
  spacing->set(std::floor(spacing->get_x()), std::floor(spacing->get_y()));

  // The step from one tile's left edge to the next.
  double spacedWidth = size->get_x() + spacing->get_x();
  double spacedHeight = size->get_y() + spacing->get_y();
  // A size that leaves no positive step cuts one tile that way (as a size of 0 does).
  int numRows = size->get_y() == 0 || spacedHeight <= 0 ? 1 : int((rgn->height + spacing->get_y()) / spacedHeight);
  // The last tile needs no spacing after it, so one spacing is added before dividing: width 70,
  // tiles of 16 and spacing 2 give 72 / 18 = 4 columns, where 70 / 18 would give 3. A partial tile
  // at the end is dropped.
  int numCols = size->get_x() == 0 || spacedWidth <= 0 ? 1 : int((rgn->width + spacing->get_x()) / spacedWidth);
  // Rows are the outer loop, so the tile in column i of row j is frame j * numCols + i: with 4
  // columns, column 2 of row 1 is frame 6.
  for (int j = 0; j < numRows; ++j) {
    for (int i = 0; i < numCols; ++i) {
      c->addSpriteSheetFrame(
          GxRect::get(rgn->x + i * spacedWidth, rgn->y + j * spacedHeight, size->get_x(), size->get_y()));
    }
  }
  c->numRows = numRows;
  c->numCols = numCols;
  return c;
}

void GxTileFrames::destroy() {
  GxFramesCollection::destroy();
  // The atlas frame is only forgotten, since it does not belong to this collection; the region and
  // points below do, and go back to their pools.
  atlasFrame = nullptr;
  if (region != nullptr) region->put();
  region = nullptr;
  if (tileSize != nullptr) tileSize->put();
  tileSize = nullptr;
  if (tileSpacing != nullptr) tileSpacing->put();
  tileSpacing = nullptr;
}

}  // namespace gx::graphics::frames
