// How a sprite puts itself on the cameras: the visibility test, the full
// matrix path, the plain pixel copy of blit mode and the frame pixel buffer.

#include <cmath>
#include <cstdint>
#include <numbers>

#include "gx/GxCamera.h"
#include "gx/GxG.h"
#include "gx/GxSprite.h"
#include "gx/graphics/GxRenderMode.h"
#include "gx/graphics/frames/GxFrame.h"
#include "gx/graphics/frames/GxImageFrame.h"

namespace gx {

using graphics::GxRenderMode;
using graphics::frames::GxFrame;
using graphics::frames::GxFramePiece;

void GxSprite::effectiveFlips(bool& doFlipX, bool& doFlipY) const {
  const GxFrame* frame = drawnFrame();
  doFlipX = flipX != frame->flipX;
  doFlipY = flipY != frame->flipY;
  if (animation != nullptr && animation->_curAnim != nullptr) {
    doFlipX = doFlipX != animation->_curAnim->flipX;
    doFlipY = doFlipY != animation->_curAnim->flipY;
  }
}

bool GxSprite::frameDrawable() const {
  // A working frame left over from a graphic that has been destroyed has no pixels to show.
  const GxFrame* frame = drawnFrame();
  return frame != nullptr && frame->parent != nullptr && !frame->parent->isDestroyed();
}

void GxSprite::draw() {
  checkEmptyFrame();
  // A sprite drawn from the current frame itself leaves its working copy as it is.
  if (!drawsFrameItself()) syncFrame();
  const GxFrame* frame = drawnFrame();
  if (_alpha == 0 || frame == nullptr || frame->type == GxFrame::FRAME_EMPTY) return;
  if (!frameDrawable()) return;
  if (dirty) calcFrame(_useFramePixels);

  GxCameraList* cameras = get_cameras();
  if (cameras == nullptr) return;
  for (size_t i = 0; i < cameras->size(); ++i) {
    GxCamera* camera = (*cameras)[i];
    if (camera == nullptr || !camera->get_visible() || !camera->get_exists()) continue;
    if (!isOnScreen(camera)) continue;
    getScreenPosition(_point, camera)->subtractPoint(offset);
    if (GxRenderMode::renderTile())
      drawComplex(camera);
    else if (isSimpleRenderBlit(camera))
      drawSimple(camera);
    else
      drawComplex(camera);
  }
}

bool GxSprite::isOnScreen(GxCamera* camera) {
  if (camera == nullptr) camera = GxG::camera;
  const double minX = get_x() - offset->get_x() - camera->scroll->get_x() * scrollFactor->get_x();
  const double minY = get_y() - offset->get_y() - camera->scroll->get_y() * scrollFactor->get_y();
  double boxWidth = 0;
  double boxHeight = 0;
  if ((get_angle() == 0 || bakedRotationAngle > 0) && scale->get_x() == 1 && scale->get_y() == 1) {
    _point->set(minX, minY);
    boxWidth = frameWidth;
    boxHeight = frameHeight;
  } else {
    double radiusX = _halfSize.get_x();
    double radiusY = _halfSize.get_y();
    const double ox = origin->get_x();
    const double oy = origin->get_y();
    if (ox != radiusX) radiusX = std::max(std::abs(frameWidth - ox), std::abs(ox));
    if (oy != radiusY) radiusY = std::max(std::abs(frameHeight - oy), std::abs(oy));
    radiusX *= std::abs(scale->get_x());
    radiusY *= std::abs(scale->get_y());
    const double radius = std::max(radiusX, radiusY) * 1.41421356237;
    _point->set(minX + ox - radius, minY + oy - radius);
    boxWidth = boxHeight = 2 * radius;
  }
  const double px = _point->get_x();
  const double py = _point->get_y();
  return px + boxWidth > camera->viewOffsetX && px < camera->viewOffsetWidth && py + boxHeight > camera->viewOffsetY &&
         py < camera->viewOffsetHeight;
}

bool GxSprite::isSimpleRender(GxCamera* camera) {
  if (GxRenderMode::renderTile()) return false;
  return isSimpleRenderBlit(camera);
}

bool GxSprite::isSimpleRenderBlit(GxCamera* camera) {
  if (get_angle() != 0 && !(bakedRotationAngle > 0)) return false;
  if (scale->get_x() != 1 || scale->get_y() != 1 || _blend.has_value()) return false;
  if (camera != nullptr) return isPixelPerfectRender(camera);
  return pixelPerfectRender.has_value() && *pixelPerfectRender;
}

void GxSprite::drawComplex(GxCamera* camera) {
  bool doFlipX = false;
  bool doFlipY = false;
  effectiveFlips(doFlipX, doFlipY);
  if (bakedRotationAngle <= 0 && _angleChanged) {
    const double radians = (std::numbers::pi / 180) * get_angle();
    _sinAngle = std::sin(radians);
    _cosAngle = std::cos(radians);
    _angleChanged = false;
  }
  _point->addPoint(origin);
  const bool pixelPerfect = isPixelPerfectRender(camera);
  const bool turned = bakedRotationAngle <= 0 && get_angle() != 0;
  // The matrix of a quad whose own matrix (the frame's, or a piece's) prepare has set: the
  // sprite's origin, scale, angle and place.
  auto place = [&] {
    _matrix.translate(-origin->get_x(), -origin->get_y());
    // A scale of 1 leaves every number as it is.
    if (scale->get_x() != 1 || scale->get_y() != 1) _matrix.scale(scale->get_x(), scale->get_y());
    if (turned) {
      math::GxMatrix& m = _matrix;
      const double a = m.a, b = m.b, c = m.c, d = m.d, tx = m.tx, ty = m.ty;
      m.a = a * _cosAngle - b * _sinAngle;
      m.b = a * _sinAngle + b * _cosAngle;
      m.c = c * _cosAngle - d * _sinAngle;
      m.d = c * _sinAngle + d * _cosAngle;
      m.tx = tx * _cosAngle - ty * _sinAngle;
      m.ty = tx * _sinAngle + ty * _cosAngle;
    }
    _matrix.translate(_point->get_x(), _point->get_y());
    if (pixelPerfect) {
      _matrix.tx = double(int32_t(std::floor(_matrix.tx)));
      _matrix.ty = double(int32_t(std::floor(_matrix.ty)));
    }
  };
  GxFrame* frame = drawnFrame();
  if (frame == nullptr) return;
  // A frame in pieces, piece by piece, each through the same steps as a frame in one (the blit
  // mode draws the frame's pixels, painted whole). Turned, the pieces' edges meet at a slant, and
  // each is drawn in the parts its seams cut it into, so that they meet at the same corners.
  if (GxRenderMode::renderTile() && frame->pieces != nullptr) {
    auto drawPiece = [&](const GxFramePiece& piece) {
      frame->preparePieceMatrix(_matrix, piece, doFlipX, doFlipY);
      place();
      camera->drawPiece(frame, piece, _matrix, &colorTransform, _blend, _antialiasing, shader);
    };
    if (turned) {
      frame->forEachSeamlessPart(drawPiece);
    } else {
      for (const GxFramePiece& piece : frame->pieces->list) drawPiece(piece);
    }
    return;
  }
  frame->prepareMatrix(_matrix, 0, doFlipX, doFlipY);
  place();
  camera->drawPixels(frame, framePixels, _matrix, &colorTransform, _blend, _antialiasing, shader);
}

void GxSprite::drawSimple(GxCamera* camera) {
  if (isPixelPerfectRender(camera)) _point->set(std::floor(_point->get_x()), std::floor(_point->get_y()));
  _flashPoint.setTo(_point->get_x(), _point->get_y());
  camera->copyPixels(_frame.get(), framePixels, &_flashRect, _flashPoint, &colorTransform, _blend, _antialiasing);
}

void GxSprite::calcFrame(bool forcePixels) {
  if (forcePixels || !drawsFrameItself()) syncFrame();
  checkEmptyFrame();
  if (GxRenderMode::renderTile() && !forcePixels) return;
  updateFramePixels();
}

GxSprite::BitmapPtr GxSprite::updateFramePixels() {
  syncFrame();
  if (_frame == nullptr || !dirty) return framePixels;
  if (GxRenderMode::renderTile() && _frameGraphic != nullptr) {
    dirty = false;
    return framePixels;
  }
  if (!frameDrawable()) return framePixels;

  bool doFlipX = false;
  bool doFlipY = false;
  effectiveFlips(doFlipX, doFlipY);
  if (!doFlipX && !doFlipY && _frame->type == GxFrame::FRAME_PLAIN)
    framePixels = _frame->paint(framePixels, &_flashPointZero, false, true);
  else
    framePixels = _frame->paintRotatedAndFlipped(framePixels, &_flashPointZero, 0, doFlipX, doFlipY, false, true);

  if (useColorTransform) framePixels->colorTransform(_flashRect, colorTransform);

  if (GxRenderMode::renderTile() && _useFramePixels) {
    dropFrameGraphic();
    _frameGraphic = GxGraphic::fromBitmapData(framePixels, false, std::nullopt, false);
    _frameGraphic->get_imageFrame()->get_frame()->copyTo(_frame.get());
  }
  dirty = false;
  return framePixels;
}

}  // namespace gx
