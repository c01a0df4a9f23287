#pragma once

#include "scene/display/DisplayObjectContainer.h"
#include "scene/display/Graphics.h"

namespace scene::display {

// A container with its own vector drawing surface, drawn below its children.
class Sprite : public DisplayObjectContainer {
 public:
  Graphics& get_graphics() { return _graphics; }
  Graphics& graphics() { return _graphics; }
  bool buttonMode = false;

 protected:
  geom::Rectangle contentBounds() override { return _graphics.bounds(); }
  bool hitContent(double x, double y) override { return _graphics.hitTest(x, y); }
  void renderContent(gl::RenderContext& ctx) override { _graphics.render(ctx); }

 private:
  Graphics _graphics;
};

// A sprite used as the root container of an application.
class MovieClip : public Sprite {};

// Shows a bitmap at its origin, one unit per pixel.
class Bitmap : public DisplayObject {
 public:
  explicit Bitmap(BitmapDataPtr bitmapData = nullptr, bool smoothing = false)
      : smoothing(smoothing), _bitmapData(std::move(bitmapData)) {}

  const BitmapDataPtr& get_bitmapData() const { return _bitmapData; }
  BitmapDataPtr set_bitmapData(BitmapDataPtr b) { return _bitmapData = std::move(b); }
  bool smoothing = false;

 protected:
  geom::Rectangle contentBounds() override;
  void renderContent(gl::RenderContext& ctx) override;

 private:
  BitmapDataPtr _bitmapData;
};

}  // namespace scene::display
