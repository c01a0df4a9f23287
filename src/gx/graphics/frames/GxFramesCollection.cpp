/*
 * Keeps the frames cut from one graphic, filed by number and, when they have one, by name. Frames
 * enter through pushFrame; addSpriteSheetFrame builds an unnamed one from a clamped region and
 * sends it the same way, and setPieces later changes a filed frame in place. destroy empties the
 * lists and forgets the parent, but the frame objects stay allocated in _ownedFrames until the
 * collection itself is freed.
 */
#include "gx/graphics/frames/GxFramesCollection.h"

#include <algorithm>

#include "gx/graphics/GxGraphic.h"

namespace gx::graphics::frames {

using math::GxPoint;
using math::GxRect;

GxFramesCollection::GxFramesCollection(GxGraphic* parent, std::optional<GxFrameCollectionType> type, GxPoint* border)
    : parent(parent), type(std::move(type)), border(border != nullptr ? border : GxPoint::get(0, 0)) {
  if (this->border->_weak) {
    // A weak point is the caller's temporary; keep a point of our own instead.
    GxPoint* own = GxPoint::get(this->border->get_x(), this->border->get_y());
    this->border->put();
    this->border = own;
  }
  // Comes last because the graphic files the collection by its type, which must be set by then.
  if (parent != nullptr) parent->addFrameCollection(this);
}

GxFramesCollection::~GxFramesCollection() = default;

GxFrame* GxFramesCollection::pushFrame(GxFrame* frame) {
  if (frame->name) {
    auto it = framesHash.find(*frame->name);
    if (it != framesHash.end()) {
      // Pushing the very frame filed under this name changes nothing; only a different object is
      // destroyed.
      if (it->second != frame) {
        frame->destroy();
        // A frame already in _ownedFrames is freed with the collection, so deleting it here would
        // free it twice.
        auto owned = std::find_if(_ownedFrames.begin(), _ownedFrames.end(),
                                  [frame](const std::unique_ptr<GxFrame>& f) { return f.get() == frame; });
        if (owned == _ownedFrames.end()) delete frame;
      }
      return it->second;
    }
  }
  frames.push_back(frame);
  _ownedFrames.emplace_back(frame);
  frame->cacheFrameMatrix();
  if (frame->name) framesHash[*frame->name] = frame;
  return frame;
}

void GxFramesCollection::setPieces(GxFrame* frame, std::span<const GxFramePiece> pieces) {
  if (pieces.empty()) return;
  const GxFramePiece& first = pieces.front();
  if (frame->get_frame() != nullptr) frame->get_frame()->put();
  frame->set_frame(GxRect::get(first.x, first.y, first.width, first.height));
  frame->offset->set(first.offsetX, first.offsetY);
  frame->cacheFrameMatrix();
  // Each entry has its own allocation, so frame->pieces stays valid when _pieces grows.
  frame->pieces = _pieces
                      .emplace_back(std::make_unique<GxFramePieces>(GxFramePieces{
                          std::vector<GxFramePiece>(pieces.begin(), pieces.end()), GxFrame::seamsOf(pieces)}))
                      .get();
}

GxFrame* GxFramesCollection::addSpriteSheetFrame(GxRect* region) {
  if (region->_weak) {
    GxRect* own = GxRect::get(region->x, region->y, region->width, region->height);
    region->put();
    region = own;
  }
  auto* f = new GxFrame(parent);
  f->set_frame(checkFrame(region));
  // checkFrame has clamped region in place, so this is the clamped size: 32 wide at x 240 on a 256
  // wide bitmap gives 16.
  f->sourceSize->set(region->width, region->height);
  f->offset->set(0, 0);
  return pushFrame(f);
}

GxRect* GxFramesCollection::checkFrame(GxRect* rect, const std::optional<std::string>&) {
  double w = parent ? parent->width : 0;
  double h = parent ? parent->height : 0;
  // Edges are clamped, not sizes: x -10 and width 30 become x 0 and width 20. Without a parent
  // everything becomes 0.
  auto bound = [](double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); };
  double left = bound(rect->x, 0, w);
  double top = bound(rect->y, 0, h);
  double right = bound(rect->x + rect->width, 0, w);
  double bottom = bound(rect->y + rect->height, 0, h);
  rect->x = left;
  rect->y = top;
  rect->width = right - left;
  rect->height = bottom - top;
  return rect;
}

void GxFramesCollection::destroy() {
  for (GxFrame* f : frames)
    if (f != nullptr) f->destroy();
  frames.clear();
  _pieces.clear();
  if (border != nullptr) border->put();
  border = nullptr;
  framesHash.clear();
  parent = nullptr;
  type.reset();
}

}  // namespace gx::graphics::frames
