/*
 * Shows one view of the game world in a rectangle of the window, in one of two ways: in blit mode
 * pixels go into a bitmap buffer, otherwise quads collect in a draw stack that render puts on a
 * canvas. Both hang in a clipping sprite inside flashSprite, whose origin is the middle of the
 * camera. Size, zoom and scale mode feed the view offsets, which say how much of each side the
 * zoom hides, and drawing, fills and sprite placement use them. Once per step, update moves the
 * scroll position, keeps it in bounds and advances flash, fade and shake.
 */
#include "gx/GxCamera.h"

#include <cmath>

#include "gx/GxG.h"
#include "gx/GxObject.h"
#include "gx/GxSprite.h"
#include "gx/graphics/BitmapFrontEnd.h"
#include "gx/graphics/GxGraphic.h"
#include "gx/graphics/GxRenderMode.h"
#include "gx/graphics/frames/GxFrame.h"
#include "gx/graphics/tile/GxGraphicsShader.h"
#include "gx/math/GxRandom.h"
#include "gx/system/frontEnds/CameraFrontEnd.h"
#include "gx/system/scaleModes/BaseScaleMode.h"
#include "scene/gl/Renderer.h"

namespace gx {

using graphics::GxRenderMode;
using math::GxPoint;
using scene::display::BitmapData;

namespace {

// The scale mode's factors from game pixels to window pixels, read fresh at every use.
double scaleModeX() { return GxG::scaleMode != nullptr ? GxG::scaleMode->scale->get_x() : 1.0; }
double scaleModeY() { return GxG::scaleMode != nullptr ? GxG::scaleMode->scale->get_y() : 1.0; }

// The constructor reaches this too, through the size setters and setScale, so a listener can be
// handed a camera that is still being built.
void dispatchResized(GxCamera* camera) {
  if (GxG::cameras != nullptr) GxG::cameras->cameraResized.dispatch(camera);
}

BitmapData* newTransparent(int width, int height) { return new BitmapData(width, height, true, 0x00000000); }

}  // namespace

// The pooled points and flashSprite must exist before the setters run: set_x already places
// flashSprite with the help of _flashOffset. A width or height of zero or less takes the game's
// size, and a zoom of zero takes defaultZoom.
GxCamera::GxCamera(double x, double y, int width, int height, double zoom) {
  targetOffset = GxPoint::get();
  // The same value as the snap limit in updateFollow, so at this update rate the scroll position
  // jumps straight to its goal until a lower followLerp is set.
  followLerp = GxG::updateFramerate > 0 ? 60.0 / GxG::updateFramerate : 1.0;
  scroll = GxPoint::get();
  flashSprite = std::make_shared<scene::display::Sprite>();
  followLead = GxPoint::get();
  _flashOffset = GxPoint::get();
  _scrollTarget = GxPoint::get();
  _point = GxPoint::get();
  _scrollRect = std::make_shared<scene::display::Sprite>();
  _bounds = math::GxRect::get();

  set_x(x);
  set_y(y);
  set_width(width > 0 ? width : GxG::width);
  set_height(height > 0 ? height : GxG::height);
  _flashRect = scene::geom::Rectangle(0, 0, _width, _height);

  flashSprite->addChild(_scrollRect);
  // updateScrollRect does nothing while the sprite has no scroll rectangle, so this empty one
  // switches it on; setScale below gives it its real size.
  _scrollRect->set_scrollRect(scene::geom::Rectangle(0, 0, 0, 0));

  pixelPerfectRender = GxRenderMode::renderBlit();

  if (GxRenderMode::renderBlit()) {
    screen = std::make_unique<GxSprite>();
    buffer.reset(newTransparent(_width, _height));
    screen->set_pixels(buffer);
    screen->origin->set(0, 0);
    _flashBitmap = std::make_shared<scene::display::Bitmap>(buffer);
    _scrollRect->addChild(_flashBitmap);
    _fill.reset(newTransparent(_width, _height));
  } else {
    canvas = std::make_shared<scene::display::Sprite>();
    _scrollRect->addChild(canvas);
  }

  // Must come after the bitmap or the canvas is made, since set_color tints whichever of the two
  // the render mode uses.
  set_color(0xFFFFFFFF);

  initialZoom = zoom == 0 ? defaultZoom : zoom;
  _zoom = initialZoom;
  setScale(_zoom, _zoom);

  updateScrollRect();
  updateFlashOffset();
  updateFlashSpritePosition();
  updateInternalSpritePositions();

  bgColor = GxG::cameras != nullptr ? GxG::cameras->get_bgColor() : 0xFF000000;
}

// destroy clears flashSprite, so a camera that was already destroyed does not go through it twice.
// The points put back here are the ones destroy leaves in place.
GxCamera::~GxCamera() {
  if (flashSprite != nullptr) destroy();
  for (GxPoint** p : {&_point, &_scrollTarget, &_flashOffset, &followLead, &_lastTargetPosition}) {
    if (*p != nullptr) (*p)->put();
    *p = nullptr;
  }
}

// --- Properties ---

double GxCamera::set_x(double value) {
  _x = value;
  updateFlashSpritePosition();
  return value;
}

double GxCamera::set_y(double value) {
  _y = value;
  updateFlashSpritePosition();
  return value;
}

// A width that is unchanged, zero or negative is ignored, yet the value passed in is still
// returned. With width 640, initialZoom 1 and scaleX 2 the offset is 1 * 320 / 2 = 160, so the
// view runs from 160 to 480 and viewWidth is 320.
int GxCamera::set_width(int value) {
  if (value != _width && value > 0) {
    _width = value;
    viewOffsetX = (scaleX - initialZoom) * (value * 0.5) / scaleX;
    viewOffsetWidth = value - viewOffsetX;
    viewWidth = value - 2 * viewOffsetX;
    updateFlashOffset();
    updateScrollRect();
    updateInternalSpritePositions();
    dispatchResized(this);
  }
  return value;
}

int GxCamera::set_height(int value) {
  if (value != _height && value > 0) {
    _height = value;
    viewOffsetY = (scaleY - initialZoom) * (value * 0.5) / scaleY;
    viewOffsetHeight = value - viewOffsetY;
    viewHeight = value - 2 * viewOffsetY;
    updateFlashOffset();
    updateScrollRect();
    updateInternalSpritePositions();
    dispatchResized(this);
  }
  return value;
}

// Zero stands for defaultZoom, because setScale divides by the scale it is given.
double GxCamera::set_zoom(double value) {
  _zoom = value == 0 ? defaultZoom : value;
  setScale(_zoom, _zoom);
  return _zoom;
}

// The top byte of the colour has no effect on the tint: the present transform is read, its three
// colour multipliers are replaced and the rest is kept. 0xFF8000 gives red 1.0, green 128 / 255,
// about 0.5, and blue 0.
uint32_t GxCamera::set_color(uint32_t value) {
  _color = value;
  scene::display::DisplayObject* tinted = nullptr;
  if (GxRenderMode::renderBlit())
    tinted = _flashBitmap.get();
  else
    tinted = canvas.get();
  if (tinted == nullptr) return value;
  scene::geom::ColorTransform ct = tinted->get_colorTransform();
  ct.redMultiplier = ((value >> 16) & 0xFF) / 255.0;
  ct.greenMultiplier = ((value >> 8) & 0xFF) / 255.0;
  ct.blueMultiplier = (value & 0xFF) / 255.0;
  tinted->set_colorTransform(ct);
  return value;
}

bool GxCamera::set_visible(bool value) {
  if (flashSprite != nullptr) flashSprite->set_visible(value);
  return GxBasic::set_visible(value);
}

// --- View and placement ---

void GxCamera::setScale(double x, double y) {
  scaleX = x;
  scaleY = y;
  totalScaleX = scaleX * scaleModeX();
  totalScaleY = scaleY * scaleModeY();

  if (GxRenderMode::renderBlit()) {
    rebuildBlitMatrix();
    if (_flashBitmap != nullptr) {
      // When zoomed out, the drawing itself is shrunk into the buffer by _blitMatrix, so the
      // bitmap is shown at the initial zoom only. Otherwise the bitmap is what gets enlarged.
      if (_useBlitMatrix) {
        _flashBitmap->set_scaleX(initialZoom * scaleModeX());
        _flashBitmap->set_scaleY(initialZoom * scaleModeY());
      } else {
        _flashBitmap->set_scaleX(totalScaleX);
        _flashBitmap->set_scaleY(totalScaleY);
      }
    }
  }

  viewOffsetX = 0.5 * _width * (scaleX - initialZoom) / scaleX;
  viewOffsetWidth = _width - viewOffsetX;
  viewWidth = _width - 2 * viewOffsetX;
  viewOffsetY = 0.5 * _height * (scaleY - initialZoom) / scaleY;
  viewOffsetHeight = _height - viewOffsetY;
  viewHeight = _height - 2 * viewOffsetY;

  updateScrollRect();
  updateInternalSpritePositions();
  dispatchResized(this);
}

// The matrix is needed when the view is larger than the buffer. With width 640, initialZoom 1 and
// scale 0.5 the view offset is -320: view position -320 lands on 0 and 960 lands on 640, so 1280
// pixels of world fit the buffer.
void GxCamera::rebuildBlitMatrix() {
  _blitMatrix.identity();
  _blitMatrix.translate(-viewOffsetX, -viewOffsetY);
  _blitMatrix.scale(scaleX, scaleY);
  _useBlitMatrix = initialZoom > scaleX || initialZoom > scaleY;
}

// Calls setScale with the scale unchanged to take up the scale mode's present factors, which are
// multiplied into the total scale, the clip rectangle and the sprite positions.
void GxCamera::onResize() {
  updateFlashOffset();
  setScale(scaleX, scaleY);
}

// Half the camera's size in window pixels, at the initial zoom. With width 640, a scale mode
// factor of 1.5 and initialZoom 1 it is 480.
void GxCamera::updateFlashOffset() {
  _flashOffset->set(_width * 0.5 * scaleModeX() * initialZoom, _height * 0.5 * scaleModeY() * initialZoom);
}

// flashSprite's origin is the camera's middle, hence the added half size. updateScrollRect moves
// the clip rectangle back by the same half, which brings the left edge to _x times the scale mode
// factor.
void GxCamera::updateFlashSpritePosition() {
  if (flashSprite == nullptr) return;
  flashSprite->set_x(_x * scaleModeX() + _flashOffset->get_x());
  flashSprite->set_y(_y * scaleModeY() + _flashOffset->get_y());
}

// The clip rectangle uses initialZoom and not the current zoom, so zooming changes how much world
// is seen but not the area the camera takes up in the window.
void GxCamera::updateScrollRect() {
  if (_scrollRect == nullptr || !_scrollRect->get_scrollRect().has_value()) return;
  scene::geom::Rectangle r = *_scrollRect->get_scrollRect();
  r.x = 0;
  r.y = 0;
  r.width = _width * initialZoom * scaleModeX();
  r.height = _height * initialZoom * scaleModeY();
  _scrollRect->set_scrollRect(r);
  _scrollRect->set_x(-0.5 * r.width);
  _scrollRect->set_y(-0.5 * r.height);
}

void GxCamera::updateInternalSpritePositions() {
  if (GxRenderMode::renderBlit()) {
    if (_flashBitmap != nullptr) {
      _flashBitmap->set_x(0);
      _flashBitmap->set_y(0);
    }
    return;
  }
  if (canvas == nullptr) return;
  // Shifts the enlarged canvas so that the view offset falls on the left edge of the clip. With
  // width 640, zoom 2, initialZoom 1 and scale mode 1 the canvas sits at -320, and view position
  // 160 shows at 160 * 2 - 320 = 0.
  canvas->set_x(_width * -0.5 * (scaleX - initialZoom) * scaleModeX());
  canvas->set_y(_height * -0.5 * (scaleY - initialZoom) * scaleModeY());
  canvas->set_scaleX(totalScaleX);
  canvas->set_scaleY(totalScaleY);
}

// --- Steps ---

void GxCamera::update(double elapsed) {
  // Following comes before updateScroll, so the scroll bounds have the last word over the target.
  if (target != nullptr) updateFollow();
  updateScroll();
  updateFlash(elapsed);
  updateFade(elapsed);
  if (flashSprite != nullptr) {
    if (filtersEnabled && _filters.has_value())
      flashSprite->set_filters(*_filters);
    else
      flashSprite->set_filters({});
  }
  // Puts the sprite back at its resting place before the shake adds a new random offset; without
  // this the offsets would add up from step to step.
  updateFlashSpritePosition();
  updateShake(elapsed);
}

void GxCamera::updateFollow() {
  // Without a deadzone the camera centres on the target at once: _scrollTarget, followLead and
  // followLerp play no part.
  if (deadzone == nullptr) {
    target->getMidpoint(_point);
    _point->addPoint(targetOffset);
    scroll->set(_point->get_x() - _width * 0.5, _point->get_y() - _height * 0.5);
    return;
  }

  const double tx = target->get_x() + targetOffset->get_x();
  const double ty = target->get_y() + targetOffset->get_y();

  if (style == GxCameraFollowStyle::SCREEN_BY_SCREEN) {
    // Moves the goal by a whole camera width once the target leaves the screen. The right edge
    // counts as outside and the left one as inside: with scroll 0 and width 640, a target at 640
    // moves the goal on to 640.
    if (tx >= scroll->get_x() + _width)
      _scrollTarget->set_x(_scrollTarget->get_x() + _width);
    else if (tx < scroll->get_x())
      _scrollTarget->set_x(_scrollTarget->get_x() - _width);
    if (ty >= scroll->get_y() + _height)
      _scrollTarget->set_y(_scrollTarget->get_y() + _height);
    else if (ty < scroll->get_y())
      _scrollTarget->set_y(_scrollTarget->get_y() - _height);
  } else {
    // Each e is the scroll position that puts one edge of the target on the matching edge of the
    // deadzone, and the goal moves only if it lies beyond it. With a deadzone at 200 that is 240
    // wide, a target 40 wide at 500 gives 300 for the left edge and 100 for the right, so a goal
    // of 0 becomes 100.
    double e = tx - deadzone->x;
    if (_scrollTarget->get_x() > e) _scrollTarget->set_x(e);
    e = tx + target->get_width() - deadzone->x - deadzone->width;
    if (_scrollTarget->get_x() < e) _scrollTarget->set_x(e);
    e = ty - deadzone->y;
    if (_scrollTarget->get_y() > e) _scrollTarget->set_y(e);
    e = ty + target->get_height() - deadzone->y - deadzone->height;
    if (_scrollTarget->get_y() < e) _scrollTarget->set_y(e);
  }

  if (dynamic_cast<GxSprite*>(target) != nullptr) {
    // Starting from the target's own position makes the first step's movement zero, so the lead
    // adds nothing yet. Later a target that moved 4 pixels with a lead of 2 pushes the goal 8
    // pixels further.
    if (_lastTargetPosition == nullptr) _lastTargetPosition = GxPoint::get(target->get_x(), target->get_y());
    _scrollTarget->set_x(_scrollTarget->get_x() +
                         (target->get_x() - _lastTargetPosition->get_x()) * followLead->get_x());
    _scrollTarget->set_y(_scrollTarget->get_y() +
                         (target->get_y() - _lastTargetPosition->get_y()) * followLead->get_y());
    _lastTargetPosition->set(target->get_x(), target->get_y());
  }

  // The share of the remaining distance covered in one step is followLerp / snap, and from 1
  // upwards the goal is taken directly. At 60 updates per second a followLerp of 0.5 covers half
  // of it, at 30 a quarter.
  const double snap = 60.0 / GxG::updateFramerate;
  if (followLerp >= snap) {
    scroll->copyFrom(_scrollTarget);
  } else {
    const double k = followLerp * GxG::updateFramerate / 60.0;
    scroll->set_x(scroll->get_x() + (_scrollTarget->get_x() - scroll->get_x()) * k);
    scroll->set_y(scroll->get_y() + (_scrollTarget->get_y() - scroll->get_y()) * k);
  }
}

namespace {

// The upper limit is applied last, so it wins if the two limits cross.
double bound(double v, std::optional<double> lo, std::optional<double> hi) {
  if (lo.has_value() && v < *lo) v = *lo;
  if (hi.has_value() && v > *hi) v = *hi;
  return v;
}

}  // namespace

void GxCamera::updateScroll() {
  if (!minScrollX && !maxScrollX && !minScrollY && !maxScrollY) return;
  // The limits hold for the visible edges, so the part hidden by the zoom is allowed for. At a
  // ratio of 2, m is 0.25: with width 640 and bounds 0 to 2000, scroll may run from -160 to 1520,
  // where the view's edges at 160 and 480 meet 0 and 2000.
  const double z = _zoom / GxG::initialZoom;
  const double m = (z - 1) / (2 * z);
  std::optional<double> minX, maxX, minY, maxY;
  if (minScrollX) minX = *minScrollX - _width * m;
  if (maxScrollX) maxX = *maxScrollX + _width * m - _width;
  if (minScrollY) minY = *minScrollY - _height * m;
  if (maxScrollY) maxY = *maxScrollY + _height * m - _height;
  scroll->set_x(bound(scroll->get_x(), minX, maxX));
  scroll->set_y(bound(scroll->get_y(), minY, maxY));
}

// Takes the display objects apart from the inside of flashSprite, then gives the pooled points
// back. Each pointer is cleared afterwards, so a second call passes over it. The target is only
// forgotten, not destroyed.
void GxCamera::destroy() {
  if (flashSprite != nullptr && _scrollRect != nullptr && flashSprite->contains(_scrollRect.get()) &&
      _scrollRect->get_parent() == flashSprite.get())
    flashSprite->removeChild(_scrollRect);

  if (GxRenderMode::renderBlit()) {
    if (_scrollRect != nullptr && _flashBitmap != nullptr && _flashBitmap->get_parent() == _scrollRect.get())
      _scrollRect->removeChild(_flashBitmap);
    if (screen != nullptr) screen->destroy();
    screen.reset();
    buffer = nullptr;
    _flashBitmap = nullptr;
    if (_fill != nullptr) _fill->dispose();
    _fill = nullptr;
  } else {
    if (_scrollRect != nullptr && canvas != nullptr && canvas->get_parent() == _scrollRect.get())
      _scrollRect->removeChild(canvas);
    if (canvas != nullptr) {
      // The count is read once and index 0 is removed each time, as the remaining children move
      // down.
      for (int i = canvas->get_numChildren(); i > 0; --i) canvas->removeChildAt(0);
      canvas = nullptr;
    }
    if (_drawStack._headOfDrawStack != nullptr) clearDrawStack();
  }

  if (_bounds != nullptr) _bounds->put();
  _bounds = nullptr;
  if (scroll != nullptr) scroll->put();
  scroll = nullptr;
  if (targetOffset != nullptr) targetOffset->put();
  targetOffset = nullptr;
  if (deadzone != nullptr) deadzone->put();
  deadzone = nullptr;
  target = nullptr;
  flashSprite = nullptr;
  _scrollRect = nullptr;
  _fxFlashComplete = nullptr;
  _fxFadeComplete = nullptr;
  _fxShakeComplete = nullptr;
  GxBasic::destroy();
}

// --- Effects ---

void GxCamera::flash(uint32_t color, double duration, Callback onComplete, bool force) {
  // A flash still running wins over a new one unless force is set; the refused call's callback is
  // dropped with it.
  if (!force && _fxFlashAlpha > 0) return;
  _fxFlashColor = color;
  // updateFlash divides by the duration, so zero or less becomes a tiny positive span, which an
  // ordinary step uses up at once.
  _fxFlashDuration = duration <= 0 ? 0.000001 : duration;
  _fxFlashComplete = std::move(onComplete);
  _fxFlashAlpha = 1;
}

void GxCamera::fade(uint32_t color, double duration, bool fadeIn, Callback onComplete, bool force) {
  if (!_fxFadeCompleted && !force) return;
  _fxFadeColor = color;
  _fxFadeIn = fadeIn;
  _fxFadeDuration = duration <= 0 ? 0.000001 : duration;
  _fxFadeComplete = std::move(onComplete);
  // A fade in lowers the cover from almost 1 to 0, a fade out raises it from almost 0 to 1.
  _fxFadeAlpha = fadeIn ? 0.999999 : 0.000001;
  _fxFadeCompleted = false;
}

void GxCamera::shake(double intensity, double duration, Callback onComplete, bool force,
                     std::optional<util::GxAxes> axes) {
  const util::GxAxes a = axes.value_or(util::GxAxes::XY);
  if (!force && _fxShakeDuration > 0) return;
  _fxShakeComplete = std::move(onComplete);
  _fxShakeAxes = a;
  _fxShakeIntensity = intensity;
  _fxShakeDuration = duration;
}

void GxCamera::updateFlash(double elapsed) {
  if (_fxFlashAlpha <= 0) return;
  // Alpha falls evenly: with a duration of 0.5, a step of 0.1 seconds takes off 0.2. Once it is no
  // longer positive the check above returns early, so the callback runs once per flash.
  _fxFlashAlpha -= elapsed / _fxFlashDuration;
  if (_fxFlashAlpha <= 0 && _fxFlashComplete) {
    Callback done = _fxFlashComplete;  // the callback may start another flash
    done();
  }
}

void GxCamera::updateFade(double elapsed) {
  if (_fxFadeCompleted) return;
  const double d = elapsed / _fxFadeDuration;
  if (_fxFadeIn) {
    _fxFadeAlpha -= d;
    if (_fxFadeAlpha <= 0) {
      _fxFadeAlpha = 0;
      completeFade();
    }
  } else {
    _fxFadeAlpha += d;
    if (_fxFadeAlpha >= 1) {
      // The alpha stays at 1 after a fade out, so drawFX goes on covering the view until another
      // fade replaces it.
      _fxFadeAlpha = 1;
      completeFade();
    }
  }
}

void GxCamera::completeFade() {
  // Marked complete before the callback runs, so that the callback can start the next fade without
  // force. The callback is copied first because that new fade overwrites the member.
  _fxFadeCompleted = true;
  if (_fxFadeComplete) {
    Callback done = _fxFadeComplete;
    done();
  }
}

// Returns true while the sprite is to be moved this step. The step that uses up the duration
// returns false, so the camera ends at rest, and a shake started by the callback first moves it on
// the next step.
bool GxCamera::advanceShake(double elapsed) {
  if (_fxShakeDuration <= 0) return false;
  _fxShakeDuration -= elapsed;
  if (_fxShakeDuration <= 0) {
    if (_fxShakeComplete) {
      Callback done = _fxShakeComplete;
      done();
    }
    return false;
  }
  return flashSprite != nullptr;
}

void GxCamera::updateShake(double elapsed) {
  if (!advanceShake(elapsed)) return;
  // Only a shake limited to Y skips the horizontal part, so XY passes both tests. An intensity of
  // 0.05 on a width of 640 gives up to 32 pixels either way, before zoom and scale mode.
  if (_fxShakeAxes != util::GxAxes::Y) {
    const double limit = _fxShakeIntensity * _width;
    const double r = GxG::random->float_(-limit, limit);
    flashSprite->set_x(flashSprite->get_x() + r * _zoom * scaleModeX());
  }
  if (_fxShakeAxes != util::GxAxes::X) {
    const double limit = _fxShakeIntensity * _height;
    const double r = GxG::random->float_(-limit, limit);
    flashSprite->set_y(flashSprite->get_y() + r * _zoom * scaleModeY());
  }
}

void GxCamera::drawEffect(uint32_t color, double alpha) {
  uint32_t alphaByte = (color >> 24) & 0xFF;
  // A colour given without an alpha byte counts as opaque. The effect's alpha then scales that
  // byte: 0x80FF0000 at 0.5 gives 64, passed on as an opacity of about 0.25 to the canvas or as
  // 0x40FF0000 to the buffer.
  if (alphaByte == 0) alphaByte = 255;
  const double a = alphaByte * alpha;
  if (GxRenderMode::renderTile()) {
    if (canvas != nullptr) fill(color & 0xFFFFFF, true, a / 255.0, &canvas->graphics());
  } else {
    const uint32_t argb = (uint32_t(int32_t(a)) << 24) + (color & 0xFFFFFF);
    fill(argb, true, 1);
  }
}

void GxCamera::drawFX() {
  if (_fxFlashAlpha > 0) drawEffect(_fxFlashColor, _fxFlashAlpha);
  if (_fxFadeAlpha > 0) drawEffect(_fxFadeColor, _fxFadeAlpha);
}

// --- Drawing ---

graphics::tile::GxDrawQuadsItem* GxCamera::startQuadBatch(graphics::GxGraphic* graphic, bool colored,
                                                          bool hasColorOffsets, BlendMode blend, bool smooth,
                                                          graphics::tile::GxGraphicsShader* shader) {
  return _drawStack.startQuadBatch(graphic, colored, hasColorOffsets, blend, smooth, shader);
}

void GxCamera::drawPixels(graphics::frames::GxFrame* frame, const BitmapPtr& pixels, const scene::geom::Matrix& matrix,
                          const scene::geom::ColorTransform* transform, BlendMode blend, bool smoothing,
                          graphics::tile::GxGraphicsShader* shader) {
  if (GxRenderMode::renderTile()) {
    // The common sprite (no blend mode, no smoothing, its graphic's shader) takes the stack's
    // shorter way.
    if (!blend.has_value() && !smoothing && shader == nullptr)
      _drawStack.drawQuad(frame, matrix, transform);
    else
      _drawStack.drawQuad(frame, matrix, transform, blend, smoothing, shader);
    return;
  }
  if (pixels == nullptr || buffer == nullptr) return;
  // Works on a copy, as the caller's matrix is const and the view shift is for this camera alone.
  _helperMatrix.copyFrom(matrix);
  if (_useBlitMatrix) {
    _helperMatrix.concat(_blitMatrix);
  } else {
    _helperMatrix.translate(-viewOffsetX, -viewOffsetY);
  }
  // The display kit's bitmap draw has no blend modes; normal blending is what it does.
  buffer->draw(*pixels, &_helperMatrix, nullptr, smoothing || antialiasing);
}

void GxCamera::drawPiece(const graphics::frames::GxFrame* frame, const graphics::frames::GxFramePiece& piece,
                         const scene::geom::Matrix& matrix, const scene::geom::ColorTransform* transform,
                         BlendMode blend, bool smoothing, graphics::tile::GxGraphicsShader* shader) {
  // Pieces exist only for the draw stack; in blit mode this call draws nothing.
  if (!GxRenderMode::renderTile()) return;
  if (!blend.has_value() && !smoothing && shader == nullptr)
    _drawStack.drawPiece(frame, piece, matrix, transform);
  else
    _drawStack.drawPiece(frame, piece, matrix, transform, blend, smoothing, shader);
}

void GxCamera::copyPixels(graphics::frames::GxFrame* frame, const BitmapPtr& pixels,
                          const scene::geom::Rectangle* sourceRect, const scene::geom::Point& destPoint,
                          const scene::geom::ColorTransform* transform, BlendMode blend, bool smoothing,
                          graphics::tile::GxGraphicsShader* shader) {
  if (GxRenderMode::renderTile()) {
    if (frame == nullptr) return;
    _helperMatrix.identity();
    // The quad starts at the frame's offset from destPoint, so the offset has to be added here.
    _helperMatrix.translate(destPoint.x + frame->offset->get_x(), destPoint.y + frame->offset->get_y());
    _drawStack.drawQuad(frame, _helperMatrix, transform, blend, smoothing, shader);
    return;
  }
  if (buffer == nullptr) return;
  if (pixels != nullptr) {
    if (_useBlitMatrix) {
      _helperMatrix.identity();
      _helperMatrix.translate(destPoint.x, destPoint.y);
      _helperMatrix.concat(_blitMatrix);
      buffer->draw(*pixels, &_helperMatrix, nullptr, smoothing || antialiasing);
    } else {
      // The fractions of the view offsets are cut off before the copy: an offset of 160.5 shifts
      // by 160.
      _helperPoint.setTo(destPoint.x - std::trunc(viewOffsetX), destPoint.y - std::trunc(viewOffsetY));
      const scene::geom::Rectangle source = sourceRect != nullptr ? *sourceRect : pixels->get_rect();
      buffer->copyPixels(*pixels, source, _helperPoint, true);
    }
  } else if (frame != nullptr) {
    frame->paint(buffer, &destPoint, true);
  }
}

// The canvas takes its opacity from fxAlpha and ignores the colour's top byte. The buffer does the
// reverse: the opacity is in the colour, and fxAlpha and graphics are not used.
void GxCamera::fill(uint32_t color, bool blendAlpha, double fxAlpha, scene::display::Graphics* graphics) {
  if (GxRenderMode::renderTile()) {
    scene::display::Graphics* target = graphics;
    if (target == nullptr) {
      if (canvas == nullptr) return;
      target = &canvas->graphics();
    }
    target->beginFill(color & 0xFFFFFF, fxAlpha);
    // Covers the visible view and one pixel more on each side: with a view offset of 160 and a
    // viewWidth of 320 it starts at 159 and is 322 wide.
    target->drawRect(viewOffsetX - 1, viewOffsetY - 1, viewWidth + 2, viewHeight + 2);
    target->endFill();
    return;
  }
  if (buffer == nullptr) return;
  if (blendAlpha) {
    // fillRect replaces pixels, so a see-through colour is first laid into _fill and then blended
    // over the buffer from there.
    _fill->fillRect(_flashRect, color);
    buffer->copyPixels(*_fill, _flashRect, _flashPoint, true);
  } else {
    buffer->fillRect(_flashRect, color);
  }
}

void GxCamera::render() {
  // The canvas is made only outside blit mode, so a blit camera returns here.
  if (canvas == nullptr) return;
  _drawStack.render(graphics::tile::GxDrawTarget{&canvas->graphics(), antialiasing});
}

void GxCamera::clearDrawStack() { _drawStack.clearDrawStack(); }

// Makes room ahead of drawing. Coloured quads are a part of all quads, so their number is capped
// at the total. For 100 quads with 20 coloured, vertexValues is 100 * 4 + 20 * 32 = 1040.
void GxCamera::reserveQuads(std::size_t quads, std::size_t coloredQuads, std::size_t batches) {
  coloredQuads = std::min(coloredQuads, quads);
  _drawStack.reserveQuads(quads, coloredQuads, batches);
  graphics::tile::GxGraphicsShader::reserveQuads(quads, coloredQuads);
  // Per vertex of a quad the engine's shader takes an alpha, and of a tinted or offset one four
  // multipliers and four offsets.
  const std::size_t vertexValues = quads * 4 + coloredQuads * 4 * 8;
  if (canvas != nullptr) {
    const graphics::tile::GxGraphicsShader engine;
    canvas->graphics().reserveQuads(quads, vertexValues, batches, &engine);
  }
  // The frame's other draws beside the batches: fills, fades, other cameras, the display's own.
  scene::gl::Renderer::reserveFrames(quads, vertexValues, batches + 32);
}

// Brings the blit buffer and everything that shares its size up to the camera's current size; the
// size setters leave the buffer alone, so this has to run before drawing at a new size.
void GxCamera::checkResize() {
  if (GxRenderMode::renderTile()) return;
  if (buffer == nullptr || _width != buffer->get_width() || _height != buffer->get_height()) {
    graphics::GxGraphic* old = screen != nullptr ? screen->get_graphic() : nullptr;
    buffer.reset(newTransparent(_width, _height));
    if (screen != nullptr) {
      screen->set_pixels(buffer);
      screen->origin->set(0, 0);
    }
    if (_flashBitmap != nullptr) _flashBitmap->set_bitmapData(buffer);
    _flashRect.width = _width;
    _flashRect.height = _height;
    if (_fill != nullptr) _fill->dispose();
    _fill.reset(newTransparent(_width, _height));
    // The old graphic is offered for removal only now, after the screen has been given the new
    // buffer and no longer uses it.
    graphics::BitmapFrontEnd::current().removeIfNoUse(old);
  }
  // Done even when the buffer is kept, so that the matrix follows the current view offsets and
  // scale.
  rebuildBlitMatrix();
}

}  // namespace gx
