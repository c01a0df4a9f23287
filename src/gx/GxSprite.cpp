/*
 * Gives a sprite its picture and keeps what depends on it in step. Loading takes a graphic from
 * the cache and passes its frames to set_frames, which moves the use count, selects the first
 * frame and resets sizes, origin and animation. set_frame records the current frame in _frameRef
 * and fills the working copy _frame, either at once or later through copyDueFrame. Changes of
 * frame or tint set dirty, which makes the drawing code refresh its pixels. destroy gives back the
 * pooled points, the clip and the graphic's use.
 */
#include "gx/GxSprite.h"

#include <algorithm>
#include <cmath>

#include "gx/GxCamera.h"
#include "gx/GxG.h"
#include "gx/graphics/BitmapFrontEnd.h"
#include "gx/graphics/GxRenderMode.h"
#include "gx/graphics/frames/GxFrame.h"
#include "gx/graphics/frames/GxFramesCollection.h"
#include "gx/graphics/frames/GxImageFrame.h"
#include "gx/graphics/frames/GxTileFrames.h"
#include "gx/util/GxColorTransformUtil.h"
#include "gx/util/GxPropertyTable.h"
#include "hostkit/memory/Layout.h"

namespace gx {

const util::GxPropertyTable& GxSprite::classProperties() {
  // Chained to GxObject's table and built on the first call. Writes to "alpha" go through
  // set_alpha, so they are clamped and update the tint.
  static const util::GxPropertyTable table = util::GxProperties<GxSprite>(&GxObject::classProperties())
                                                 .number("alpha", &GxSprite::get_alpha, &GxSprite::set_alpha);
  return table;
}

using graphics::BitmapFrontEnd;
using graphics::GxRenderMode;
using graphics::frames::GxImageFrame;
using graphics::frames::GxTileFrames;
using math::GxPoint;
using math::GxRect;

GxSprite::GxSprite(double x, double y, std::optional<GraphicSource> simpleGraphic) : GxObject(x, y, 0, 0) {
  // frameFieldsEnd() ends the frame fields, animation through _blend; code
  // that fetches the lines up to it ahead relies on these.
  KESTRUNE_LAYOUT_CHECKS_BEGIN
#define GX_FRAME_FIELD(field) KESTRUNE_FIELD_WITHIN(GxSprite, field, animation, _blend)
  static_assert(GX_FRAME_FIELD(dirty) && GX_FRAME_FIELD(frameWidth) && GX_FRAME_FIELD(frameHeight) &&
                    GX_FRAME_FIELD(numFrames) && GX_FRAME_FIELD(_frame) && GX_FRAME_FIELD(_copyFrameWhenDrawn) &&
                    GX_FRAME_FIELD(_frameCopyDue) && GX_FRAME_FIELD(_frameGraphic) && GX_FRAME_FIELD(scale) &&
                    GX_FRAME_FIELD(_halfSize) && GX_FRAME_FIELD(_frameRef) && GX_FRAME_FIELD(_frames) &&
                    GX_FRAME_FIELD(_clipRect) && GX_FRAME_FIELD(_alpha) && GX_FRAME_FIELD(_color),
                "the frame fields lie between animation and _blend");
#undef GX_FRAME_FIELD
  static_assert(offsetof(GxSprite, framePixels) >= KESTRUNE_FIELD_END(GxSprite, _blend),
                "the fields that only drawing reads come after the frame fields");
  KESTRUNE_LAYOUT_CHECKS_END
  initSpriteVars();
  // The member starts out true, so in tile mode this turns it off; the set_frame(nullptr) that
  // follows returns early because no frames exist yet.
  set_useFramePixels(GxRenderMode::renderBlit());
  if (simpleGraphic.has_value()) loadGraphic(*simpleGraphic);
}

GxSprite::~GxSprite() {
  // destroy leaves origin null, so a sprite already destroyed by hand does not go through its
  // releases twice.
  if (origin != nullptr) GxSprite::destroy();
}

void GxSprite::initVars() {
  GxObject::initVars();
  initSpriteVars();
}

void GxSprite::initSpriteVars() {
  animation = std::make_unique<animation::GxAnimationController>(this);
  _flashPoint = scene::geom::Point();
  _flashRect = scene::geom::Rectangle();
  _flashRect2 = scene::geom::Rectangle();
  _flashPointZero = scene::geom::Point();
  offset = GxPoint::get(0, 0);
  origin = GxPoint::get(0, 0);
  scale = GxPoint::get(1, 1);
  _halfSize.set(0, 0);
  _matrix = math::GxMatrix();
  colorTransform = scene::geom::ColorTransform();
}

// --- Graphics ---

GxSprite* GxSprite::loadGraphicFromSprite(GxSprite* other) {
  // Must come first: set_frames zeroes bakedRotationAngle, resets the size, destroys the
  // animations and removes the clip, all of which are copied from other below.
  set_frames(other->get_frames());
  bakedRotationAngle = other->bakedRotationAngle;
  if (bakedRotationAngle > 0) {
    set_width(other->get_width());
    set_height(other->get_height());
    centerOffsets(false);
  }
  set_antialiasing(other->get_antialiasing());
  animation->copyFrom(other->animation.get());
  // set_frames has already called this once, but before other's animations were copied.
  graphicLoaded();
  set_clipRect(other->get_clipRect());
  return this;
}

GxSprite* GxSprite::loadGraphic(const GraphicSource& source, bool animated, int fw, int fh, bool unique,
                                graphics::GxKey key) {
  BitmapFrontEnd& cache = BitmapFrontEnd::current();
  GxGraphic* g = nullptr;
  if (source.graphic != nullptr)
    g = cache.add(source.graphic, unique, key);
  else if (source.bitmap != nullptr)
    g = cache.add(source.bitmap, unique, key);
  else if (source.assetId.has_value())
    g = cache.add(*source.assetId, unique, key);
  if (g == nullptr) return this;

  if (fw == 0) {
    // Without a given width, animated frames are taken as squares of the graphic's height, capped
    // at its width. A 128x32 strip gives 32x32 frames; a 20x32 graphic gives 20x20.
    fw = animated ? g->height : g->width;
    fw = std::min(fw, g->width);
  }
  if (fh == 0) {
    fh = animated ? fw : g->height;
    fh = std::min(fh, g->height);
  }
  if (animated)
    set_frames(GxTileFrames::fromGraphic(g, GxPoint::get(fw, fh)));
  else
    set_frames(g->get_imageFrame());
  return this;
}

GxSprite* GxSprite::makeGraphic(int width, int height, uint32_t color, bool unique, graphics::GxKey key) {
  GxGraphic* g = BitmapFrontEnd::current().create(width, height, color, unique, key);
  set_frames(g->get_imageFrame());
  return this;
}

// Puts size and origin back to the unscaled frame, so a hitbox set earlier is lost. Without a
// current frame the last frameWidth and frameHeight are used again.
void GxSprite::resetHelpers() {
  if (_frameRef != nullptr) {
    frameWidth = int(_frameRef->sourceSize->get_x());
    frameHeight = int(_frameRef->sourceSize->get_y());
  }
  _halfSize.set(0.5 * frameWidth, 0.5 * frameHeight);
  _flashRect.setTo(0, 0, frameWidth, frameHeight);
  set_width(frameWidth);
  set_height(frameHeight);
  _flashRect2.x = 0;
  _flashRect2.y = 0;
  if (_graphic != nullptr) {
    _flashRect2.width = _graphic->width;
    _flashRect2.height = _graphic->height;
  }
  origin->set(frameWidth * 0.5, frameHeight * 0.5);
  if (GxRenderMode::renderBlit()) {
    // updateFramePixels returns the old pixels unless dirty is set.
    dirty = true;
    updateFramePixels();
  }
}

// Fits the hitbox to the scaled picture, which is scaled about its centre. A 16 wide frame at
// scale 2 gets width 32 and offset -8; the absolute value keeps the size positive for a negative
// scale.
void GxSprite::updateHitbox() {
  set_width(std::abs(scale->get_x()) * frameWidth);
  set_height(std::abs(scale->get_y()) * frameHeight);
  offset->set(-0.5 * (get_width() - frameWidth), -0.5 * (get_height() - frameHeight));
  origin->set(frameWidth * 0.5, frameHeight * 0.5);
}

// A 32 wide frame with a 20 wide hitbox gets offset 6. As drawing subtracts the offset,
// adjustPosition adds it to the position, which keeps the picture in place if the offset was 0
// before.
void GxSprite::centerOffsets(bool adjustPosition) {
  offset->set_x((frameWidth - get_width()) * 0.5);
  offset->set_y((frameHeight - get_height()) * 0.5);
  if (adjustPosition) {
    set_x(get_x() + offset->get_x());
    set_y(get_y() + offset->get_y());
  }
}

// Tests the working copy, not _frameRef. set_frames(nullptr) leaves that copy in place, so a
// sprite whose frames were taken away does not get the default image.
void GxSprite::checkEmptyFrame() {
  if (_frame == nullptr) loadGraphic(DEFAULT_IMAGE);
}

// --- Appearance ---

void GxSprite::updateColorTransform() {
  useColorTransform = _alpha != 1 || _color != 0xFFFFFF;
  if (useColorTransform) {
    // Colour 0xFF8000 gives multipliers of 1, about 0.502 and 0.
    util::GxColorTransformUtil::setMultipliers(&colorTransform, ((_color >> 16) & 0xFF) / 255.0,
                                               ((_color >> 8) & 0xFF) / 255.0, (_color & 0xFF) / 255.0, _alpha);
  } else {
    // drawComplex passes colorTransform to the camera without looking at useColorTransform, so the
    // multipliers must return to 1 here.
    util::GxColorTransformUtil::setMultipliers(&colorTransform, 1, 1, 1, 1);
  }
  dirty = true;
}

double GxSprite::set_alpha(double value) {
  // Compares the value before clamping: 1.5 on an opaque sprite passes this test, is clamped to 1
  // and still refreshes the transform.
  if (value == _alpha) return value;
  _alpha = std::clamp(value, 0.0, 1.0);
  updateColorTransform();
  return _alpha;
}

uint32_t GxSprite::set_color(uint32_t value) {
  if (value == _color) return value;
  _color = value;
  updateColorTransform();
  return _color;
}

// Leaves dirty alone, since the blend is handed to the camera at each draw and is not painted into
// framePixels.
GxSprite::BlendMode GxSprite::set_blend(BlendMode value) { return _blend = value; }

GxRect* GxSprite::set_clipRect(GxRect* rect) {
  if (rect != nullptr) {
    // The sprite keeps its own snapped copy; the caller's rectangle is left as it was.
    if (_clipRect == nullptr) _clipRect = GxRect::get();
    // Halves round upwards, also below zero: 2.5 becomes 3 and -2.5 becomes -2.
    _clipRect->x = std::floor(rect->x + 0.5);
    _clipRect->y = std::floor(rect->y + 0.5);
    _clipRect->width = std::floor(rect->width + 0.5);
    _clipRect->height = std::floor(rect->height + 0.5);
    GxRect::putWeak(rect);
  } else if (_clipRect != nullptr) {
    _clipRect->put();
    _clipRect = nullptr;
  }
  if (_frames != nullptr) {
    const int index = animation != nullptr ? animation->get_frameIndex() : -1;
    const auto& list = _frames->frames;
    // Installs the frame again so that the working copy gains or loses the clip now. An index
    // outside the list passes null, which falls back to the first frame.
    set_frame(index >= 0 && index < int(list.size()) ? list[size_t(index)] : nullptr);
  }
  return _clipRect;
}

bool GxSprite::set_useFramePixels(bool value) {
  // Blit mode draws from framePixels, so a request to turn them off is ignored there.
  if (GxRenderMode::renderBlit()) {
    _useFramePixels = true;
    return true;
  }
  if (value == _useFramePixels) return value;
  _useFramePixels = value;
  // updateFramePixels may have pointed _frame at _frameGraphic; installing the frame again drops
  // that graphic and copies the collection's frame back.
  set_frame(_frameRef);
  if (value) updateFramePixels();
  return value;
}

// --- Frames ---

GxSprite::BitmapPtr GxSprite::get_pixels() const { return _graphic != nullptr ? _graphic->get_bitmap() : nullptr; }

GxSprite::BitmapPtr GxSprite::set_pixels(BitmapPtr bitmap) {
  BitmapFrontEnd& cache = BitmapFrontEnd::current();
  graphics::GxKey key = cache.findKeyForBitmap(bitmap);
  if (key.has_value()) {
    set_graphic(cache.get(*key));
  } else {
    key = cache.getUniqueKey();
    set_graphic(cache.add(bitmap, false, key));
  }
  if (_graphic != nullptr) set_frames(_graphic->get_imageFrame());
  return bitmap;
}

// Null falls back to the first frame of a filled collection. With none to fall back on, _frameRef
// stays null and the rest is left untouched.
void GxSprite::set_frame(GxFrame* value) {
  // A change to no frame keeps the copy of the last one.
  if (value == nullptr) syncFrame();
  _frameRef = value;
  if (value != nullptr) {
    frameWidth = int(value->sourceSize->get_x());
    frameHeight = int(value->sourceSize->get_y());
    _halfSize.set(0.5 * frameWidth, 0.5 * frameHeight);
    _flashRect.setTo(0, 0, frameWidth, frameHeight);
  } else if (_frames != nullptr && !_frames->frames.empty() && numFrames >= 1) {
    _frameRef = _frames->frames.front();
  } else {
    return;
  }
  dirty = true;
  // In tile mode updateFramePixels takes an existing _frameGraphic as up to date, so keeping it
  // would go on showing the previous frame.
  if (GxRenderMode::renderTile()) dropFrameGraphic();
  _frameCopyDue = false;
  if (_clipRect != nullptr) {
    GxFrame* clipped = _frameRef->clipTo(_clipRect, _frame.get());
    // Only a first frame is adopted. An existing _frame is filled in place, and resetting it to
    // its own pointer would delete it.
    if (_frame == nullptr) _frame.reset(clipped);
  } else if (_copyFrameWhenDrawn && _frame != nullptr) {
    // Needs an existing _frame: if the first copy were put off, checkEmptyFrame would find none
    // and load the default image.
    _frameCopyDue = true;
  } else {
    GxFrame* copy = _frameRef->copyTo(_frame.get());
    if (_frame == nullptr) _frame.reset(copy);
  }
}

bool GxSprite::showsFrameIndex(int index) const {
  if (animation == nullptr || animation->callback || index < 0 || index != animation->get_frameIndex()) return false;
  // Outside tile mode, and for a sprite drawn from pixels of its own or clipped, setting the frame
  // paints or clips it again.
  if (!GxRenderMode::renderTile() || _useFramePixels || _clipRect != nullptr || _frame == nullptr) return false;
  if (_frames == nullptr || index >= numFrames || index >= int(_frames->frames.size())) return false;
  // The index alone is not enough, because set_frame can install a frame without the animation
  // knowing.
  return _frameRef == _frames->frames[size_t(index)];
}

void GxSprite::copyDueFrame() {
  _frameCopyDue = false;
  // A frame destroyed with its graphic since it was set has nothing to copy: the working copy keeps
  // the last frame, of that graphic, which draws nothing.
  if (_frameRef != nullptr && _frame != nullptr && _frameRef->offset != nullptr) _frameRef->copyTo(_frame.get());
}

GxSprite::GxFramesCollection* GxSprite::set_frames(GxFramesCollection* collection) {
  if (animation != nullptr) animation->destroyAnimations();
  if (collection != nullptr) {
    // Takes the use of the new graphic before giving back the old one; the same graphic again
    // changes no count.
    set_graphic(collection->parent);
    _frames = collection;
    set_frame(collection->frames.empty() ? nullptr : collection->frames.front());
    numFrames = collection->get_numFrames();
    resetHelpers();
    bakedRotationAngle = 0;
    if (animation != nullptr) animation->set_frameIndex(0);
    graphicLoaded();
  } else {
    _frames = nullptr;
    // Comes after _frames is cleared, so no first frame is picked, and before the graphic's use is
    // given back, so a copy still due is made while the sprite holds it.
    set_frame(nullptr);
    set_graphic(nullptr);
  }
  // The set_frame call above still applied the old clip; this drops it and installs the frame
  // again without one.
  set_clipRect(nullptr);
  return collection;
}

GxSprite::GxGraphic* GxSprite::set_graphic(GxGraphic* value) {
  if (value != _graphic && value != nullptr) value->set_useCount(value->get_useCount() + 1);
  if (_graphic != nullptr && _graphic != value) _graphic->set_useCount(_graphic->get_useCount() - 1);
  _graphic = value;
  return value;
}

// --- Life cycle ---

double GxSprite::set_angle(double value) {
  // Read before the base call, which stores the new angle.
  const bool changed = value != get_angle();
  const double result = GxObject::set_angle(value);
  if (changed) {
    _angleChanged = true;
    // Runs the controller with no time passing, so that it can respond to the new angle at once.
    if (animation != nullptr) animation->update(0);
  }
  return result;
}

void GxSprite::update(double elapsed) {
  GxObject::update(elapsed);
  if (animation != nullptr) animation->update(elapsed);
}

void GxSprite::updateAnimation(double elapsed) {
  if (animation != nullptr) animation->update(elapsed);
}

void GxSprite::dropFrameGraphic() {
  // This graphic lies outside the cache, so no use count ends its life and the sprite destroys it
  // itself.
  if (_frameGraphic != nullptr) _frameGraphic->destroy();
  _frameGraphic = nullptr;
}

void GxSprite::destroy() {
  GxObject::destroy();
  if (animation != nullptr) animation->destroy();
  // With the controller gone, set_frames and set_clipRect below skip their animation steps.
  animation.reset();
  for (GxPoint** p : {&offset, &origin, &scale}) {
    if (*p != nullptr) (*p)->put();
    *p = nullptr;
  }
  if (framePixels != nullptr) framePixels->dispose();
  framePixels = nullptr;
  set_blend(std::nullopt);
  // Also returns the clip rectangle to its pool through set_clipRect(nullptr). It has to run
  // before _frame is destroyed, because a due copy may still be written there.
  set_frames(nullptr);
  set_graphic(nullptr);
  _frameCopyDue = false;
  if (_frame != nullptr) _frame->destroy();
  _frame.reset();
  dropFrameGraphic();
  shader = nullptr;
}

}  // namespace gx
