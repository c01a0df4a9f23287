#pragma once
// A camera's draw items for one frame and the rule that chooses the item for the next quad: the
// newest quad item is reused while the texture (the graphic, or the texture page it is on), colour
// flags, smoothing and shader stay the same; anything else starts a new item, so drawing order is
// kept. The quads' numbers go into the stack's own flat arrays, each item's after the one before,
// and the item holds its stretch of them. Items come from the stack's own free lists and go back
// there when the stack is cleared, in the order they started: a frame drawn like the last gives each
// batch the item that its place had then (a camera's batches do not take over another camera's
// items). A stack that goes away leaves its items to the stacks made after it.

#include <optional>

#include "gx/graphics/tile/GxDrawQuadsItem.h"
#include "gx/graphics/tile/GxDrawTrianglesItem.h"
#include "scene/display/BlendMode.h"

namespace gx::graphics::frames {
struct GxFramePiece;
}

namespace gx::graphics::tile {

// A quad's rectangle of its graphic's bitmap: a frame's own, or one of its pieces'.
struct GxQuadSource {
  double x, y, width, height;
};

class GxDrawStack {
 public:
  GxDrawBaseItem* _currentDrawItem = nullptr;
  GxDrawBaseItem* _headOfDrawStack = nullptr;
  GxDrawQuadsItem* _headTiles = nullptr;
  // Free lists, linked through nextTyped: of quad items, and (below) of triangle items.
  GxDrawBaseItem* _storageTilesHead = nullptr;

 private:
  GxDrawTrianglesItem* _headTriangles = nullptr;
  GxDrawBaseItem* _storageTrianglesHead = nullptr;
  // Items of stacks that went away, linked through nextTyped: a stack whose free list is empty
  // takes one of them before it makes a new one (a camera made again reuses the last one's items).
  static inline GxDrawBaseItem* _spareTilesHead = nullptr;
  static inline GxDrawBaseItem* _spareTrianglesHead = nullptr;
  // The numbers of the frame's quad items, each item's after the one before; emptied with the stack.
  GxQuadValues _values;

 public:
  GxDrawStack() = default;
  GxDrawStack(const GxDrawStack&) = delete;
  GxDrawStack& operator=(const GxDrawStack&) = delete;
  // Every item goes onto the spare lists, in the order of the free lists.
  ~GxDrawStack();

  // The quad item the next quad goes into.
  GxDrawQuadsItem* startQuadBatch(GxGraphic* graphic, bool colored, bool hasColorOffsets = false,
                                  std::optional<scene::display::BlendMode> blend = std::nullopt, bool smooth = false,
                                  GxGraphicsShader* shader = nullptr);
  // One quad of frame through matrix (already in camera space) into the right batch: the batch of
  // the frame's graphic, or of its texture page while it is on one. The colour flags come from the
  // transform.
  void drawQuad(const frames::GxFrame* frame, const scene::geom::Matrix& matrix,
                const scene::geom::ColorTransform* transform, std::optional<scene::display::BlendMode> blend,
                bool smoothing = false, GxGraphicsShader* shader = nullptr);
  // The same with no blend mode, no smoothing and the graphic's shader. The
  // caller builds no optional blend: an optional written to the stack and
  // read back whole at once stalls the call.
  void drawQuad(const frames::GxFrame* frame, const scene::geom::Matrix& matrix,
                const scene::geom::ColorTransform* transform);
  // One piece of a frame in pieces (GxFrame::pieces) through matrix, the same two ways.
  void drawPiece(const frames::GxFrame* frame, const frames::GxFramePiece& piece, const scene::geom::Matrix& matrix,
                 const scene::geom::ColorTransform* transform, std::optional<scene::display::BlendMode> blend,
                 bool smoothing = false, GxGraphicsShader* shader = nullptr);
  void drawPiece(const frames::GxFrame* frame, const frames::GxFramePiece& piece, const scene::geom::Matrix& matrix,
                 const scene::geom::ColorTransform* transform);
  // Resets the frame's items onto the free lists and empties the stack.
  void clearDrawStack();
  // Renders every item in drawing order.
  void render(const GxDrawTarget& camera);

  // Whether a transform tints (a red, green or blue multiplier other than 1) or offsets colours
  // (any offset other than 0). Alpha alone does neither: it travels per quad.
  static bool isColored(const scene::geom::ColorTransform* transform);
  static bool hasOffsets(const scene::geom::ColorTransform* transform);

  // Room for frames of up to that many quads, so many of them tinted or offset, in up to that many
  // batches: the numbers' arrays and quad items enough on the free list.
  void reserveQuads(std::size_t quads, std::size_t coloredQuads, std::size_t batches);

  // Frees the items on the free lists.
  void releaseStorage();

 private:
  // A fresh quad item with these states, linked as the newest item of the stack. Takes plain
  // values: the callers have already turned the blend mode into its number.
  GxDrawQuadsItem* newQuadItem(GxGraphic* graphic, bool colored, bool hasColorOffsets, int blending, bool smooth,
                               GxGraphicsShader* shader);
  // The quad of source (a rectangle of frame's graphic) with no blend mode, no smoothing and the
  // graphic's shader (the shorter drawQuad and drawPiece).
  void drawPlain(const frames::GxFrame* frame, const GxQuadSource& source, const scene::geom::Matrix& matrix,
                 const scene::geom::ColorTransform* transform);
  // A quad item of a stack that went away, or a new one.
  static GxDrawQuadsItem* spareOrNewQuadItem();
};

}  // namespace gx::graphics::tile
