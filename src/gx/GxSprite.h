#pragma once
// The engine's visible object: a GxObject showing one frame of a cached
// graphic, with an animation controller, tint, opacity, scale, origin, offset,
// flips, blend mode, clip rectangle and shader.
//
// A sprite never owns its graphic: graphics live in the graphics cache and
// count their users. A sprite holds exactly one use of its current graphic
// and gives it back when another graphic replaces it or the sprite is
// destroyed.
//
// Construction runs the GxObject part first (with GxObject's own initVars),
// then this class's part; subclasses that need to react to a loaded graphic
// override graphicLoaded.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "gx/GxObject.h"
#include "gx/animation/GxAnimationController.h"
#include "gx/animation/IGxAnimatedSprite.h"
#include "gx/graphics/GxGraphic.h"
#include "gx/graphics/GxRenderMode.h"
#include "gx/math/GxMatrix.h"
#include "gx/math/GxPoint.h"
#include "gx/math/GxRect.h"
#include "scene/display/BitmapData.h"
#include "scene/display/BlendMode.h"
#include "scene/geom/ColorTransform.h"
#include "scene/geom/Point.h"
#include "scene/geom/Rectangle.h"

namespace gx::graphics {
class GxGraphic;
namespace frames {
class GxFrame;
class GxFramesCollection;
}  // namespace frames
namespace tile {
class GxGraphicsShader;
}
}  // namespace gx::graphics

namespace gx {

class GxCamera;

class GxSprite : public GxObject, public animation::IGxAnimatedSprite {
 public:
  using GxFrame = graphics::frames::GxFrame;
  using GxFramesCollection = graphics::frames::GxFramesCollection;
  using GxGraphic = graphics::GxGraphic;
  using BitmapPtr = scene::display::BitmapDataPtr;
  using BlendMode = std::optional<scene::display::BlendMode>;

  // What loadGraphic accepts: a graphic, a bitmap or an asset id.
  struct GraphicSource {
    GraphicSource(GxGraphic* graphic) : graphic(graphic) {}
    GraphicSource(BitmapPtr bitmap) : bitmap(std::move(bitmap)) {}
    GraphicSource(std::string assetId) : assetId(std::move(assetId)) {}
    GraphicSource(const char* assetId) : assetId(std::string(assetId)) {}
    GxGraphic* graphic = nullptr;
    BitmapPtr bitmap;
    std::optional<std::string> assetId;
  };

  // The engine's default image, shown by a sprite that has no frame to draw.
  static inline const std::string DEFAULT_IMAGE = "gx/images/logo/default.png";

  explicit GxSprite(double x = 0, double y = 0, std::optional<GraphicSource> simpleGraphic = std::nullopt);
  ~GxSprite() override;

  // The object's properties and "alpha", reachable by tweens.
  static const util::GxPropertyTable& classProperties();
  const util::GxPropertyTable& propertyTable() const override { return classProperties(); }

  // --- Fields ---
  // What a change of frame reads and writes sits first, beside the animation.
  std::unique_ptr<animation::GxAnimationController> animation;
  bool dirty = true;
  int frameWidth = 0;
  int frameHeight = 0;
  int numFrames = 0;
  // The working copy of frame (clipped by clipRect) that is drawn.
  std::unique_ptr<GxFrame> _frame;
  // Tile mode with useFramePixels: a graphic over framePixels, outside the cache.
  GxGraphic* _frameGraphic = nullptr;
  // Taken from the pool and given back by destroy (as origin and offset); a
  // launch of a particle sets it, so it sits with the frame fields.
  math::GxPoint* scale = nullptr;

 protected:
  // Whether a change of frame without a clip leaves the copy into _frame to
  // the drawing code (syncFrame), for sprites that change frames far more
  // often than anything reads _frame (particles); off: copied at once.
  bool _copyFrameWhenDrawn = false;

 private:
  // Whether _frame still shows an earlier frame than the current one.
  bool _frameCopyDue = false;
  math::GxPoint _halfSize;
  scene::geom::Rectangle _flashRect;
  GxFrame* _frameRef = nullptr;
  GxFramesCollection* _frames = nullptr;
  math::GxRect* _clipRect = nullptr;
  double _alpha = 1;
  uint32_t _color = 0xFFFFFF;
  BlendMode _blend;

 public:
  // The end of the fields above: a change of frame, a reset and the usual
  // motion read nothing of the sprite's part after it.
  const void* frameFieldsEnd() const { return &_blend + 1; }
  // The sprite's private pixel copy of its frame (blit mode, or useFramePixels).
  BitmapPtr framePixels;
  double bakedRotationAngle = 0;
  bool flipX = false;
  bool flipY = false;
  // Taken from the pool and given back by destroy; a sprite group puts points
  // of its own in their place.
  math::GxPoint* origin = nullptr;
  math::GxPoint* offset = nullptr;
  scene::geom::ColorTransform colorTransform;
  bool useColorTransform = false;
  graphics::tile::GxGraphicsShader* shader = nullptr;  // not owned
  // Scratch values of the drawing code.
  scene::geom::Rectangle _flashRect2;

 protected:
  math::GxMatrix _matrix;

 private:
  scene::geom::Point _flashPoint;
  scene::geom::Point _flashPointZero;
  double _sinAngle = 0;
  double _cosAngle = 1;
  bool _angleChanged = true;

 public:
  // --- Graphics ---
  virtual GxSprite* loadGraphicFromSprite(GxSprite* other);
  // A graphic from the cache, cut into equal frames when animated. A source
  // that yields no graphic leaves the sprite as it was.
  virtual GxSprite* loadGraphic(const GraphicSource& graphic, bool animated = false, int frameWidth = 0,
                                int frameHeight = 0, bool unique = false, graphics::GxKey key = std::nullopt);
  virtual GxSprite* makeGraphic(int width, int height, uint32_t color = 0xFFFFFFFF, bool unique = false,
                                graphics::GxKey key = std::nullopt);
  // Runs after every installation of frames; empty here.
  virtual void graphicLoaded() {}
  virtual void resetHelpers();
  void updateHitbox();
  void centerOffsets(bool adjustPosition = false);
  void checkEmptyFrame();

  // --- Appearance ---
  virtual void updateColorTransform();
  double get_alpha() const { return _alpha; }
  virtual double set_alpha(double value);
  uint32_t get_color() const { return _color; }
  virtual uint32_t set_color(uint32_t value);
  BlendMode get_blend() const { return _blend; }
  virtual BlendMode set_blend(BlendMode value);
  bool get_antialiasing() const { return _antialiasing; }
  bool set_antialiasing(bool value) { return _antialiasing = value; }
  math::GxRect* get_clipRect() const { return _clipRect; }
  // Snaps rect to whole numbers in place and keeps a copy of it: the caller's
  // rectangle stays the caller's. Null removes the clip.
  virtual math::GxRect* set_clipRect(math::GxRect* rect);
  bool get_useFramePixels() const { return _useFramePixels; }
  bool set_useFramePixels(bool value);

  // --- Frames ---
  BitmapPtr get_pixels() const;
  virtual BitmapPtr set_pixels(BitmapPtr bitmap);
  GxFrame* get_frame() const { return _frameRef; }
  // Installs a frame; null selects the collection's first frame.
  void set_frame(GxFrame* value) override;
  GxFramesCollection* get_frames() const override { return _frames; }
  virtual GxFramesCollection* set_frames(GxFramesCollection* collection);
  GxGraphic* get_graphic() const { return _graphic; }
  GxGraphic* set_graphic(GxGraphic* value);
  int get_numFrames() const override { return numFrames; }
  double get_angle() const override { return GxObject::get_angle(); }
  double get_bakedRotationAngle() const override { return bakedRotationAngle; }
  void markDirty() override { dirty = true; }

  // --- Life cycle ---
  void initVars() override;
  double set_angle(double value) override;
  void update(double elapsed) override;
  void updateAnimation(double elapsed);
  void draw() override;
  void destroy() override;

  // --- Drawing ---
  bool isOnScreen(GxCamera* camera = nullptr) override;
  bool isSimpleRender(GxCamera* camera = nullptr);
  bool isSimpleRenderBlit(GxCamera* camera = nullptr);
  void drawComplex(GxCamera* camera);
  void drawSimple(GxCamera* camera);
  virtual void calcFrame(bool forcePixels = false);
  // Brings _frame up to the current frame where a copy is due.
  void syncFrame() {
    if (_frameCopyDue) copyDueFrame();
  }
  // Whether the drawing reads the current frame of the collection itself instead of the working
  // copy: a sprite that leaves the copy to the drawing code, drawn as a tile, neither clipped nor
  // drawn from pixels of its own (its copy would hold the same numbers), draws without making it.
  bool drawsFrameItself() const {
    return _copyFrameWhenDrawn && _frameRef != nullptr && _clipRect == nullptr && !_useFramePixels &&
           graphics::GxRenderMode::renderTile();
  }
  // The frame the drawing reads: the current frame itself or the working copy.
  GxFrame* drawnFrame() const { return drawsFrameItself() ? _frameRef : _frame.get(); }
  // Whether the animation's set_frameIndex(index) would leave the sprite as it is: in tile mode, a
  // sprite neither clipped nor drawn from pixels of its own shows that frame of its collection
  // already, and no callback is told of frame changes.
  bool showsFrameIndex(int index) const;
  BitmapPtr updateFramePixels();
  // Asks for the lines that draw() reads through the sprite's pointers (its animation and pooled
  // points), for walks that draw many sprites: a hint, nothing is read but the pointers.
  void prefetchDrawn() const {
    // (A prefetch of a null pointer is no fault: nothing is tested.)
    __builtin_prefetch(animation.get());
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(animation.get()) + 64));
    __builtin_prefetch(scrollFactor);
    __builtin_prefetch(_point);
    __builtin_prefetch(offset);
    __builtin_prefetch(origin);
    __builtin_prefetch(scale);
  }

 private:
  void initSpriteVars();
  void copyDueFrame();
  // The flips to draw with: the sprite's against the working frame's and the
  // current animation's.
  void effectiveFlips(bool& doFlipX, bool& doFlipY) const;
  // Whether the working frame can be drawn: it exists and its graphic was not destroyed.
  bool frameDrawable() const;
  void dropFrameGraphic();

  bool _antialiasing = false;
  bool _useFramePixels = true;
  GxGraphic* _graphic = nullptr;
};

}  // namespace gx
