#pragma once
// One drawable picture inside a graphic: a rectangle of the graphic's bitmap and how it maps back onto
// the whole source picture (trimmed to an offset inside a larger source size, turned by 90 degrees
// either way, or mirrored). Two matrices are computed when the frame is filed, copied or clipped, so
// drawing it only copies six numbers. A picture may also lie on the bitmap in pieces, rectangles of
// the source picture that overlap none of the others: the frame is its first piece and links the
// next (each a frame of the same graphic, source size, angle and flips), and it is drawn and painted
// piece by piece.
//
// Frames cut by a collection belong to it, and so do the pieces it links to them. A frame made by
// copyTo or clipTo without a target is the caller's to delete; a clipped frame owns its pieces.

#include <array>
#include <memory>
#include <optional>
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

class GxFrame : public util::IGxDestroyable {
 public:
  using Matrix6 = std::array<double, 6>;

  static constexpr int FRAME_PLAIN = 0;
  static constexpr int FRAME_EMPTY = 2;

  explicit GxFrame(GxGraphic* parent = nullptr, int angle = 0, bool flipX = false, bool flipY = false);
  ~GxFrame() override;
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
  // The next piece of a frame that lies on the bitmap in pieces; null at the last and for a frame
  // in one piece.
  GxFrame* nextPiece = nullptr;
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
  // of a frame in pieces, the part of each piece (pieces left empty by the clip dropped), which the
  // target keeps. rect is moved while the work runs and restored afterwards.
  GxFrame* clipTo(math::GxRect* rect, GxFrame* target = nullptr);
  GxFrame* copyTo(GxFrame* target = nullptr);
  // target emptied and given this frame's graphic and angle, or a new frame when null.
  GxFrame* targetFor(GxFrame* target) const;

  void destroy() override;

  // Turns mat by rotation (0, 90 or -90) and flips it, keeping the frame's
  // source rectangle in place.
  scene::geom::Matrix& turnAndFlip(scene::geom::Matrix& mat, int rotation, bool flipX, bool flipY) const;
  // Component exchanges turning a whole matrix by +90 and -90 degrees.
  static void rotatePlus90(scene::geom::Matrix& m);
  static void rotateMinus90(scene::geom::Matrix& m);

 private:
  // This piece's own part of the picture into the bitmap (paint and paintRotatedAndFlipped).
  void paintPiece(const scene::display::BitmapDataPtr& bitmap, const scene::geom::Point& point, bool blendAlpha);
  void paintPieceTransformed(const scene::display::BitmapDataPtr& bitmap, const scene::geom::Point& point, int rotation,
                             bool flipX, bool flipY);
  // The part of this one piece inside clip into target (clipTo).
  void clipPieceTo(math::GxRect* clip, GxFrame* target);
  // The pieces of a clipped frame, which it owns (clipTo), kept for the next clip into it.
  std::vector<std::unique_ptr<GxFrame>> _clippedPieces;
  void destroyClippedPieces();

  scene::display::BitmapDataPtr prepareTarget(scene::display::BitmapDataPtr bitmap, const scene::geom::Point& point,
                                              int w, int h, bool blendAlpha, bool disposeIfNotEqual);
  void drawThrough(const scene::display::BitmapDataPtr& target);
};

}  // namespace gx::graphics::frames
