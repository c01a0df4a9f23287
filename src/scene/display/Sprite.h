#pragma once

#include "scene/display/DisplayObjectContainer.h"
#include "scene/display/Graphics.h"

namespace scene::display {

// A container with its own vector drawing surface, drawn below its children.
class Sprite : public DisplayObjectContainer {
 public:
  Graphics& get_graphics() { return graphics_; }
  Graphics& graphics() { return graphics_; }
  bool buttonMode = false;

 protected:
  geom::Rectangle contentBounds() override { return graphics_.bounds(); }
  bool hitContent(double x, double y) override { return graphics_.hitTest(x, y); }
  void renderContent(gl::RenderContext& ctx) override { graphics_.render(ctx); }

 private:
  Graphics graphics_;
};

// A sprite used as the root container of an application.
class MovieClip : public Sprite {};

// Shows a bitmap at its origin, one unit per pixel.
class Bitmap : public DisplayObject {
 public:
  explicit Bitmap(BitmapDataPtr bitmapData = nullptr, bool smoothing = false)
      : smoothing(smoothing), bitmapData_(std::move(bitmapData)) {}

  const BitmapDataPtr& get_bitmapData() const { return bitmapData_; }
  BitmapDataPtr set_bitmapData(BitmapDataPtr b) { return bitmapData_ = std::move(b); }
  bool smoothing = false;

 protected:
  geom::Rectangle contentBounds() override;
  void renderContent(gl::RenderContext& ctx) override;

 private:
  BitmapDataPtr bitmapData_;
};

}  // namespace scene::display
