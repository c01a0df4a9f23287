#pragma once

#include <optional>

#include "gx/graphics/tile/GxDrawItemType.h"
#include "scene/display/BlendMode.h"

namespace scene::display {
class Graphics;
}

namespace gx::graphics {
class GxGraphic;
}

namespace gx::graphics::tile {

// What a draw item needs of the camera it renders into: the vector-drawing surface of its canvas
// and its smoothing.
struct GxDrawTarget {
  scene::display::Graphics* graphics = nullptr;
  bool antialiasing = false;
};

// One batch of a camera's frame: a run of drawing that samples one graphic with one set of states.
// Items are recycled by the camera's free lists, never destroyed.
class GxDrawBaseItem {
 public:
  virtual ~GxDrawBaseItem() = default;
  GxDrawBaseItem(const GxDrawBaseItem&) = delete;
  GxDrawBaseItem& operator=(const GxDrawBaseItem&) = delete;

  // Item renders since the game last set it to 0 (at the start of every draw).
  static inline int drawCalls = 0;
  // Blend modes never split or change a batch: every mode, and none, is 0.
  static int blendToInt(std::optional<scene::display::BlendMode>) { return 0; }

  // Next item of one kind: the camera's list for the frame, or a free list.
  GxDrawBaseItem* nextTyped = nullptr;
  // Next item in drawing order.
  GxDrawBaseItem* next = nullptr;
  GxGraphic* graphics = nullptr;
  bool antialiasing = false;
  bool colored = false;
  bool hasColorOffsets = false;
  int blending = 0;
  GxDrawItemType type;

  // Clears graphics, antialiasing and both links.
  virtual void reset();
  // Draws the item into the camera and counts one draw call.
  virtual void render(const GxDrawTarget& camera);

 protected:
  explicit GxDrawBaseItem(GxDrawItemType type) : type(type) {}
};

}  // namespace gx::graphics::tile
