#pragma once
// A rectangular view onto the game world shown at a place in the game window:
// scroll, zoom, following of a target with a dead zone, scroll bounds, a tint,
// a background colour, the screen effects flash, fade and shake, and the frame's
// draw batches.
//
// Tile mode (the hardware renderer): sprites add textured quads to the camera's
// draw stack, which is drawn into `canvas` with the engine's shader once per
// frame. Blit mode: sprites copy or draw their pixels into `buffer` at once.
//
// Display tree: flashSprite (at the camera's centre in the window) contains
// _scrollRect (clipped to the camera's window area), which contains canvas (tile
// mode) or _flashBitmap showing buffer (blit mode).

#include <functional>
#include <memory>
#include <optional>

#include "gx/GxBasic.h"
#include "gx/graphics/tile/GxDrawStack.h"
#include "gx/math/GxMatrix.h"
#include "gx/math/GxPoint.h"
#include "gx/math/GxRect.h"
#include "gx/util/GxAxes.h"
#include "scene/display/BitmapData.h"
#include "scene/display/BlendMode.h"
#include "scene/display/Sprite.h"
#include "scene/filters/BitmapFilter.h"
#include "scene/geom/ColorTransform.h"
#include "scene/geom/Point.h"
#include "scene/geom/Rectangle.h"

namespace gx::graphics {
class GxGraphic;
namespace frames {
class GxFrame;
struct GxFramePiece;
}  // namespace frames
namespace tile {
class GxGraphicsShader;
}
}  // namespace gx::graphics

namespace gx {

class GxObject;
class GxSprite;

// How a camera follows its target; only SCREEN_BY_SCREEN changes the following.
enum class GxCameraFollowStyle { LOCKON, PLATFORMER, TOPDOWN, TOPDOWN_TIGHT, SCREEN_BY_SCREEN, NO_DEAD_ZONE };

class GxCamera : public GxBasic {
 public:
  using Callback = std::function<void()>;
  using SpritePtr = std::shared_ptr<scene::display::Sprite>;
  using BitmapPtr = scene::display::BitmapDataPtr;
  using BlendMode = std::optional<scene::display::BlendMode>;

  // The zoom of a camera given zoom 0; the engine's start-up sets the game's zoom.
  static inline double defaultZoom = 1.0;
  // The cameras an object draws into when it has none of its own: always the
  // camera list's own list.
  static GxCameraList*& defaultCameras() { return GxBasic::defaultCameras(); }

  // width / height of 0 or less mean the game's size; zoom 0 means defaultZoom.
  explicit GxCamera(double x = 0, double y = 0, int width = 0, int height = 0, double zoom = 0);
  ~GxCamera() override;

  // --- View, scroll and following ---
  double scaleX = 0;
  double scaleY = 0;
  double totalScaleX = 0;
  double totalScaleY = 0;
  std::optional<GxCameraFollowStyle> style;
  GxObject* target = nullptr;  // not owned
  math::GxPoint* targetOffset = nullptr;
  double followLerp = 1;
  // Rectangle in camera space inside which the target moves freely; owned
  // (pooled) once set. Null keeps the target centred.
  math::GxRect* deadzone = nullptr;
  std::optional<double> minScrollX, maxScrollX, minScrollY, maxScrollY;
  // World position shown at the camera's top-left corner.
  math::GxPoint* scroll = nullptr;
  // Blit mode: the camera's pixels, and a sprite showing them.
  BitmapPtr buffer;
  uint32_t bgColor = 0xFF000000;
  std::unique_ptr<GxSprite> screen;
  bool useBgAlphaBlending = false;
  SpritePtr flashSprite;
  bool pixelPerfectRender = false;
  double viewOffsetX = 0, viewOffsetY = 0;
  double viewOffsetWidth = 0, viewOffsetHeight = 0;
  double viewWidth = 0, viewHeight = 0;
  bool _useBlitMatrix = false;
  bool antialiasing = false;
  math::GxPoint* followLead = nullptr;
  bool filtersEnabled = true;
  scene::geom::Rectangle _flashRect;

  // --- Effects ---
  uint32_t _fxFlashColor = 0;
  double _fxFlashDuration = 0;
  double _fxFlashAlpha = 0;
  uint32_t _fxFadeColor = 0;
  double _fxFadeDuration = 0;
  bool _fxFadeIn = false;
  bool _fxFadeCompleted = true;
  double _fxFadeAlpha = 0;
  double _fxShakeIntensity = 0;
  double _fxShakeDuration = 0;
  Callback _fxShakeComplete;
  util::GxAxes _fxShakeAxes = util::GxAxes::XY;
  double initialZoom = 1;
  std::shared_ptr<scene::display::Bitmap> _flashBitmap;
  SpritePtr _scrollRect;
  // Tile mode: receives the frame's batches and fills on its drawing surface.
  SpritePtr canvas;
  // The frame's draw items.
  graphics::tile::GxDrawStack _drawStack;

  // --- Properties ---
  double get_x() const { return _x; }
  double get_y() const { return _y; }
  double set_x(double value);
  double set_y(double value);
  int get_width() const { return _width; }
  int get_height() const { return _height; }
  // Values of 0 or less, and the current value, are ignored; returns value.
  int set_width(int value);
  int set_height(int value);
  double get_zoom() const { return _zoom; }
  double set_zoom(double value);
  uint32_t get_color() const { return _color; }
  uint32_t set_color(uint32_t value);
  bool set_visible(bool value) override;

  // --- Life cycle ---
  void update(double elapsed) override;
  void updateFollow();
  void updateScroll();
  void setScale(double x, double y);
  void onResize();
  void updateFlashOffset();
  void updateFlashSpritePosition();
  void updateScrollRect();
  void updateInternalSpritePositions();
  void destroy() override;

  // --- Effects ---
  void flash(uint32_t color = 0xFFFFFFFF, double duration = 1, Callback onComplete = nullptr, bool force = false);
  void fade(uint32_t color = 0xFF000000, double duration = 1, bool fadeIn = false, Callback onComplete = nullptr,
            bool force = false);
  virtual void shake(double intensity = 0.05, double duration = 0.5, Callback onComplete = nullptr, bool force = true,
                     std::optional<util::GxAxes> axes = std::nullopt);
  void updateFlash(double elapsed);
  void updateFade(double elapsed);
  void completeFade();
  virtual void updateShake(double elapsed);
  // Counts the running shake down by elapsed; at its end calls the completion.
  // True when the picture is to be offset in this step.
  bool advanceShake(double elapsed);
  // Draws the flash, then the fade, over everything drawn this frame.
  void drawFX();

  // --- Drawing ---
  // Room for frames of up to that many quads, so many of them tinted or offset, in up to that many
  // batches, from the camera's draw stack to its canvas and the GL renderer: a frame that keeps
  // within it grows no list. The shared values of the engine's shader take room for one batch of
  // them all.
  void reserveQuads(std::size_t quads, std::size_t coloredQuads, std::size_t batches);
  graphics::tile::GxDrawQuadsItem* startQuadBatch(graphics::GxGraphic* graphic, bool colored,
                                                  bool hasColorOffsets = false, BlendMode blend = std::nullopt,
                                                  bool smooth = false,
                                                  graphics::tile::GxGraphicsShader* shader = nullptr);
  // A frame through a full matrix into camera space.
  void drawPixels(graphics::frames::GxFrame* frame, const BitmapPtr& pixels, const scene::geom::Matrix& matrix,
                  const scene::geom::ColorTransform* transform = nullptr, BlendMode blend = std::nullopt,
                  bool smoothing = false, graphics::tile::GxGraphicsShader* shader = nullptr);
  // One piece of a frame in pieces (GxFrame::pieces) through a full matrix into camera space, as
  // drawPixels draws a frame; tile mode only (the blit mode draws the frame's pixels).
  void drawPiece(const graphics::frames::GxFrame* frame, const graphics::frames::GxFramePiece& piece,
                 const scene::geom::Matrix& matrix, const scene::geom::ColorTransform* transform = nullptr,
                 BlendMode blend = std::nullopt, bool smoothing = false,
                 graphics::tile::GxGraphicsShader* shader = nullptr);
  // A frame untransformed at a camera-space point.
  void copyPixels(graphics::frames::GxFrame* frame, const BitmapPtr& pixels, const scene::geom::Rectangle* sourceRect,
                  const scene::geom::Point& destPoint, const scene::geom::ColorTransform* transform = nullptr,
                  BlendMode blend = std::nullopt, bool smoothing = false,
                  graphics::tile::GxGraphicsShader* shader = nullptr);
  // Fills the visible area: color is 0xRRGGBB with fxAlpha in tile mode and
  // 0xAARRGGBB in blit mode.
  void fill(uint32_t color, bool blendAlpha = true, double fxAlpha = 1.0, scene::display::Graphics* graphics = nullptr);
  void render();
  void clearDrawStack();
  void checkResize();

 private:
  void rebuildBlitMatrix();
  void drawEffect(uint32_t color, double alpha);

  math::GxMatrix _blitMatrix;
  scene::geom::Point _flashPoint;
  math::GxPoint* _flashOffset = nullptr;
  Callback _fxFlashComplete;
  math::GxPoint* _lastTargetPosition = nullptr;
  math::GxPoint* _scrollTarget = nullptr;
  Callback _fxFadeComplete;
  math::GxPoint* _point = nullptr;
  std::optional<scene::filters::FilterList> _filters;
  BitmapPtr _fill;
  math::GxRect* _bounds = nullptr;
  math::GxMatrix _helperMatrix;
  scene::geom::Point _helperPoint;
  double _x = 0;
  double _y = 0;
  int _width = 0;
  int _height = 0;
  double _zoom = 0;
  uint32_t _color = 0xFFFFFFFF;
};

}  // namespace gx
