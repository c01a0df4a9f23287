#pragma once
// The frames cut from one graphic in one way. Every collection files itself in its graphic under
// its type; the graphic frees it. The collection owns its frames.

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gx/graphics/frames/GxFrame.h"
#include "gx/graphics/frames/GxFrameCollectionType.h"
#include "gx/math/GxPoint.h"
#include "gx/math/GxRect.h"
#include "gx/util/IGxDestroyable.h"

namespace gx::graphics::frames {

class GxFramesCollection : public util::IGxDestroyable {
 public:
  // border: taken over (a pooled point); (0, 0) when null.
  explicit GxFramesCollection(GxGraphic* parent, std::optional<GxFrameCollectionType> type = std::nullopt,
                              math::GxPoint* border = nullptr);
  ~GxFramesCollection() override;
  GxFramesCollection(const GxFramesCollection&) = delete;
  GxFramesCollection& operator=(const GxFramesCollection&) = delete;

  // Frame number i is frames[i].
  std::vector<GxFrame*> frames;
  std::map<std::string, GxFrame*> framesHash;
  GxGraphic* parent = nullptr;
  std::optional<GxFrameCollectionType> type;
  math::GxPoint* border = nullptr;

  int get_numFrames() const { return int(frames.size()); }

  // Files a frame the collection now owns and returns the frame filed. When a frame of the same
  // name is filed already, that one is returned and the new one is destroyed and freed.
  GxFrame* pushFrame(GxFrame* frame);
  // Makes frame (a frame filed here, unturned) lie on the bitmap in pieces, the first its own
  // rectangle and offset, the rest the pieces that follow: the collection keeps a copy of them and
  // of their seams (GxFrame::seamsOf).
  void setPieces(GxFrame* frame, std::span<const GxFramePiece> pieces);
  // A frame over region (taken over; clamped to the bitmap) with the region's size as source size.
  GxFrame* addSpriteSheetFrame(math::GxRect* region);
  // Clamps rect to the parent bitmap in place.
  math::GxRect* checkFrame(math::GxRect* rect, const std::optional<std::string>& name = std::nullopt);

  void destroy() override;

 protected:
  std::vector<std::unique_ptr<GxFrame>> _ownedFrames;
  // The pieces of the frames in pieces.
  std::vector<std::unique_ptr<GxFramePieces>> _pieces;
};

// Equality of coordinates as collections compare them.
inline bool gxNear(double a, double b) { return std::abs(a - b) < 1e-7; }

}  // namespace gx::graphics::frames
