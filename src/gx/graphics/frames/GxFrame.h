#pragma once
// One drawable picture inside a graphic: a rectangle of the graphic's bitmap and how it maps back onto
// the whole source picture (trimmed to an offset inside a larger source size, turned by 90 degrees
// either way, or mirrored). Two matrices are computed when the frame is filed, copied or clipped, so
// drawing it only copies six numbers. A picture may also lie on the bitmap in pieces, rectangles of
// the source picture that overlap none of the others, each kept as six numbers (GxFramePiece): the
// frame's own rectangle and offset are its first piece's, and it is drawn and painted piece by piece.
//
// Frames cut by a collection belong to it, and so do the pieces of them it keeps. A frame made by
// copyTo or clipTo without a target is the caller's to delete; a clipped frame keeps its pieces.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gx/math/GxPoint.h"
#include "gx/math/GxRect.h"
#include "gx/util/IGxDestroyable.h"
#include "scene/display/BitmapData.h"
#include "scene/geom/Matrix.h"
#include "scene/geom/Point.h"
#include "scene/geom/Rectangle.h"

namespace gx::graphics {
class GxGraphic;
}

namespace gx::graphics::frames {

// A piece of a frame that lies on the bitmap in pieces: its rectangle on the bitmap (unturned) and
// where that lies in the source picture.
struct GxFramePiece {
  std::int16_t x = 0, y = 0, width = 0, height = 0, offsetX = 0, offsetY = 0;
};
static_assert(sizeof(GxFramePiece) == 12, "a piece is six 16-bit numbers");

// The pieces of a frame in pieces, its own rectangle and offset the first's, and where they are
// cut when the frame is drawn turned (GxFrame::seamsOf; empty when none is).
struct GxFramePieces {
  std::vector<GxFramePiece> list;
  std::vector<std::int16_t> seams;

  // Calls each with every piece and its cuts across x and across y, as seams lists them (both
  // empty when there are no seams).
  template <class Each>
  void forEachWithCuts(Each&& each) const;
};

template <class Each>
void GxFramePieces::forEachWithCuts(Each&& each) const {
  const std::span<const std::int16_t> all(seams);
  std::size_t at = 0;
  // The next run of cuts: its count, then each.
  auto next = [&]() -> std::span<const std::int16_t> {
    if (all.empty()) return {};
    const std::span<const std::int16_t> cuts = all.subspan(at + 1, std::size_t(all[at]));
    at += 1 + cuts.size();
    return cuts;
  };
  for (const GxFramePiece& piece : list) {
    const std::span<const std::int16_t> xs = next();
    each(piece, xs, next());
  }
}

class GxFrame : public util::IGxDestroyable {
 public:
  using Matrix6 = std::array<double, 6>;

  static constexpr int FRAME_PLAIN = 0;
  static constexpr int FRAME_EMPTY = 2;

  explicit GxFrame(GxGraphic* parent = nullptr, int angle = 0, bool flipX = false, bool flipY = false);
  ~GxFrame() override = default;
  GxFrame(const GxFrame&) = delete;
  GxFrame& operator=(const GxFrame&) = delete;

  // What a copy into a sprite's working frame writes comes first (a sprite's
  // frame is copied whenever its animation moves on), the scratch values last.
  // The rectangle as fractions of the parent's size: x, y the top-left, width, height the
  // right and bottom edges.
  math::GxRect* uv = nullptr;
  GxGraphic* parent = nullptr;
  int angle = 0;
  bool flipX = false;
  bool flipY = false;
  int type = FRAME_PLAIN;
  // The pieces of a frame that lies on the bitmap in pieces (kept by its collection, or by the
  // clipped frame); null for a frame in one piece. A frame in pieces is unturned on the bitmap.
  const GxFramePieces* pieces = nullptr;
  // Both points live inside the frame; destroy sets the pointers to null.
  math::GxPoint* sourceSize = nullptr;
  math::GxPoint* offset = nullptr;

 private:
  math::GxRect* _frame = nullptr;

 public:
  // Maps the parent bitmap's pixels to the source picture's pixels.
  std::optional<Matrix6> blitMatrix;
  // Maps the frame's pixels to the source picture for drawing as a quad; tile mode only.
  std::optional<Matrix6> tileMatrix;

 private:
  math::GxPoint _sourceSize;
  math::GxPoint _offset;

 public:
  std::optional<std::string> name;

  // Scratch values reused by painting and matrix work.
  scene::geom::Point point1;
  scene::geom::Point point2;
  scene::geom::Rectangle rect;
  scene::geom::Matrix matrix;

  // The rectangle of the parent bitmap holding the pixels (as stored, rotated when the frame is).
  math::GxRect* get_frame() const { return _frame; }
  // Takes the rectangle (pooled) and refreshes uv from it; null keeps uv.
  math::GxRect* set_frame(math::GxRect* value);

  void cacheFrameMatrix();
  // The matrix drawing the frame as a quad, turned by rotation (0, 90, -90) and mirrored where the
  // requested flips differ from the frame's own. The blit mode gives the identity.
  scene::geom::Matrix& prepareMatrix(scene::geom::Matrix& mat, int rotation = 0, bool flipX = false,
                                     bool flipY = false);
  // The same for painting into a bitmap; the flips are applied as given.
  scene::geom::Matrix& prepareTransformedBlitMatrix(scene::geom::Matrix& mat, int rotation = 0, bool flipX = false,
                                                    bool flipY = false);

  // Paints the frame into bitmap at point ((0, 0) when null); a null bitmap becomes a new transparent
  // one of the source size. Returns the bitmap painted into.
  scene::display::BitmapDataPtr paint(scene::display::BitmapDataPtr bitmap = nullptr,
                                      const scene::geom::Point* point = nullptr, bool blendAlpha = false,
                                      bool disposeIfNotEqual = false);
  scene::display::BitmapDataPtr paintRotatedAndFlipped(scene::display::BitmapDataPtr bitmap = nullptr,
                                                       const scene::geom::Point* point = nullptr, int rotation = 0,
                                                       bool flipX = false, bool flipY = false, bool blendAlpha = false,
                                                       bool disposeIfNotEqual = false);

  // The part of this frame inside rect (source picture coordinates), into target or a new frame;
  // of a frame in pieces, the part of each piece (pieces left empty by the clip dropped, the rest
  // to whole pixels, as a sprite's clip rectangle is), which the target keeps. rect is moved while
  // the work runs and restored afterwards.
  GxFrame* clipTo(math::GxRect* rect, GxFrame* target = nullptr);
  GxFrame* copyTo(GxFrame* target = nullptr);
  // target emptied and given this frame's graphic and angle, or a new frame when null.
  GxFrame* targetFor(GxFrame* target) const;

  void destroy() override;

  // Turns mat by rotation (0, 90 or -90) and flips it, keeping the frame's
  // source rectangle in place.
  scene::geom::Matrix& turnAndFlip(scene::geom::Matrix& mat, int rotation, bool flipX, bool flipY) const;
  // The matrix drawing a piece of this frame as a quad, as prepareMatrix does the frame's own.
  scene::geom::Matrix& preparePieceMatrix(scene::geom::Matrix& mat, const GxFramePiece& piece, bool flipX = false,
                                          bool flipY = false) const;

  // The cuts of a frame's pieces that leave no corner of one inside the edge of another: drawn
  // turned, two pieces that touch then meet at the same corners, and no pixel along their edge falls
  // between them. Where a corner lies inside an edge, that piece is cut across there, and so is each
  // piece that the cut's ends then lie inside an edge of. For each piece in turn: the number of its
  // cuts across x, those x (in the source picture, rising), the number across y, those y. Empty when
  // no piece needs a cut.
  static std::vector<std::int16_t> seamsOf(std::span<const GxFramePiece> pieces);
  // Calls draw with each part of the pieces of this frame (a frame in pieces) as their seams cut
  // them (the pieces themselves when there are no seams).
  template <class Draw>
  void forEachSeamlessPart(Draw&& draw) const;

  // Component exchanges turning a whole matrix by +90 and -90 degrees.
  static void rotatePlus90(scene::geom::Matrix& m);
  static void rotateMinus90(scene::geom::Matrix& m);

 private:
  // The frame's own rectangle into the bitmap (paint and paintRotatedAndFlipped).
  void paintOwn(const scene::display::BitmapDataPtr& bitmap, const scene::geom::Point& point, bool blendAlpha);
  void paintOwnTransformed(const scene::display::BitmapDataPtr& bitmap, const scene::geom::Point& point, int rotation,
                           bool flipX, bool flipY);
  // A piece into the bitmap, the same ways.
  void paintPiece(const GxFramePiece& piece, const scene::display::BitmapDataPtr& bitmap,
                  const scene::geom::Point& point, bool blendAlpha);
  void paintPieceTransformed(const GxFramePiece& piece, const scene::display::BitmapDataPtr& bitmap,
                             const scene::geom::Point& point, int rotation, bool flipX, bool flipY);
  // The part of the frame's own rectangle inside clip into target (clipTo).
  void clipOwnTo(math::GxRect* clip, GxFrame* target);
  // The parts of the pieces inside clip into target's own lists (clipTo).
  void clipPiecesTo(const math::GxRect& clip, GxFrame* target) const;
  // The pieces of a clipped frame, which it keeps (clipTo), their room kept for the next clip
  // into it.
  std::unique_ptr<GxFramePieces> _ownPieces;

  scene::display::BitmapDataPtr prepareTarget(scene::display::BitmapDataPtr bitmap, const scene::geom::Point& point,
                                              int w, int h, bool blendAlpha, bool disposeIfNotEqual);
  void drawThrough(const scene::display::BitmapDataPtr& target);
  // The same for a rectangle of the bitmap other than the frame's own.
  void drawThrough(const scene::display::BitmapDataPtr& target, double x, double y, double width, double height);
};

template <class Draw>
void GxFrame::forEachSeamlessPart(Draw&& draw) const {
  pieces->forEachWithCuts(
      [&](const GxFramePiece& piece, std::span<const std::int16_t> xs, std::span<const std::int16_t> ys) {
        // The part between each two cuts (or the piece's edges) across y, then across x.
        int top = piece.offsetY;
        for (std::size_t j = 0; j <= ys.size(); ++j) {
          const int bottom = j < ys.size() ? ys[j] : piece.offsetY + piece.height;
          int left = piece.offsetX;
          for (std::size_t i = 0; i <= xs.size(); ++i) {
            const int right = i < xs.size() ? xs[i] : piece.offsetX + piece.width;
            draw(GxFramePiece{std::int16_t(piece.x + left - piece.offsetX), std::int16_t(piece.y + top - piece.offsetY),
                              std::int16_t(right - left), std::int16_t(bottom - top), std::int16_t(left),
                              std::int16_t(top)});
            left = right;
          }
          top = bottom;
        }
      });
}

}  // namespace gx::graphics::frames
