#pragma once

namespace gx::graphics::frames {
class GxFrame;
class GxFramesCollection;
}  // namespace gx::graphics::frames

namespace gx::animation {

// What an animation controller uses of the sprite that owns it. The engine's sprite implements it.
class IGxAnimatedSprite {
 public:
  virtual ~IGxAnimatedSprite() = default;

  // Frames in the sprite's collection.
  virtual int get_numFrames() const = 0;
  // The sprite's frame collection, or null.
  virtual graphics::frames::GxFramesCollection* get_frames() const = 0;
  // Shows a frame; null shows the collection's first frame.
  virtual void set_frame(graphics::frames::GxFrame* frame) = 0;
  // Degrees.
  virtual double get_angle() const = 0;
  // Degrees between baked rotation frames; 0 without them.
  virtual double get_bakedRotationAngle() const = 0;
  // Makes the sprite rebuild its frame before it is drawn next.
  virtual void markDirty() = 0;
};

}  // namespace gx::animation
