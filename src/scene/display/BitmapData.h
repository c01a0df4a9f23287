#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "scene/geom/ColorTransform.h"
#include "scene/geom/Matrix.h"
#include "scene/geom/Point.h"
#include "scene/geom/Rectangle.h"

namespace scene::display {

// A rectangle of pixels held in memory as premultiplied RGBA bytes, with a GPU texture that the
// renderer uploads lazily whenever the pixels changed. Colours at the interface are unpremultiplied
// 0xAARRGGBB. Shared by std::shared_ptr: display objects, shaders and the asset cache may all hold it.
class BitmapData {
 public:
  // A width x height bitmap filled with fillColor. Negative sizes count as 0. A bitmap that is not
  // transparent keeps every pixel opaque.
  BitmapData(int width, int height, bool transparent = true, uint32_t fillColor = 0xFFFFFFFF);
  ~BitmapData();
  BitmapData(const BitmapData&) = delete;
  BitmapData& operator=(const BitmapData&) = delete;

  // Decodes an encoded image (PNG); null when the bytes are not an image.
  static std::shared_ptr<BitmapData> fromBytes(const uint8_t* bytes, size_t size);
  // The image's premultiplied RGBA bytes and size; empty when the bytes are not an image.
  static std::vector<uint8_t> decodePremultiplied(const uint8_t* bytes, size_t size, int& width, int& height);

  // Gives the pixels again after releasePixels, as they were (an image decoded anew).
  using PixelSource = std::function<std::vector<uint8_t>()>;
  // A bitmap with a source may let its pixels go while a texture or a page holds a copy of them:
  // they come back from the source when next read. Changing the pixels forgets the source.
  void setPixelSource(PixelSource source);
  bool hasPixelSource() const { return bool(_source); }
  // Frees the pixels of a bitmap that has a source and was not changed since; else nothing.
  void releasePixels();
  // A width x height bitmap whose pixels come from the source when first read: an image that is
  // never drawn holds none.
  static std::shared_ptr<BitmapData> fromSource(int width, int height, PixelSource source, bool transparent = true);
  // The size an encoded image (PNG) declares; false when the bytes are not an image.
  static bool imageSize(const uint8_t* bytes, size_t size, int& width, int& height);
  bool pixelsReleased() const { return _released; }
  // Takes over premultiplied RGBA bytes (width * height * 4 of them).
  static std::shared_ptr<BitmapData> fromPremultiplied(int width, int height, std::vector<uint8_t> rgba,
                                                       bool transparent = true);

  int get_width() const { return _width; }
  int get_height() const { return _height; }
  bool get_transparent() const { return _transparent; }
  geom::Rectangle get_rect() const { return {0, 0, double(_width), double(_height)}; }
  bool isDisposed() const { return _disposed; }

  // Unpremultiplied 0xAARRGGBB; 0 outside the bitmap.
  uint32_t getPixel32(int x, int y) const;
  // 0xRRGGBB of the pixel.
  uint32_t getPixel(int x, int y) const { return getPixel32(x, y) & 0xFFFFFF; }
  // Writes one pixel; outside the bitmap nothing happens.
  void setPixel32(int x, int y, uint32_t argb);
  // Writes the colour of one pixel and keeps its alpha.
  void setPixel(int x, int y, uint32_t rgb);

  void fillRect(const geom::Rectangle& rect, uint32_t argb);
  // Copies sourceRect of source to destPoint; with mergeAlpha the source is laid over the destination
  // by its alpha, otherwise it replaces it.
  void copyPixels(const BitmapData& source, const geom::Rectangle& sourceRect, const geom::Point& destPoint,
                  bool mergeAlpha = false);
  // Lays source over this bitmap through matrix (null: identity), limited to clipRect (null: no
  // limit), sampling bilinearly when smoothing. Each destination pixel centre is mapped back into the
  // source, so every affine matrix works; right angles and whole-pixel offsets copy exactly.
  void draw(const BitmapData& source, const geom::Matrix* matrix = nullptr, const geom::Rectangle* clipRect = nullptr,
            bool smoothing = false);
  // Applies a colour transform to the pixels inside rect.
  void colorTransform(const geom::Rectangle& rect, const geom::ColorTransform& transform);

  std::shared_ptr<BitmapData> clone() const;
  // Frees the pixels and the texture; the bitmap becomes 0 x 0.
  void dispose();
  void lock() {}
  void unlock() {}

  // Premultiplied RGBA rows, top row first (decoded again when they were released).
  const std::vector<uint8_t>& pixels() const;
  // Mutable access marks the texture out of date and forgets the pixel source.
  std::vector<uint8_t>& mutablePixels();
  // Grows with every change of the pixels.
  uint64_t version() const { return _version; }

  // Renderer bookkeeping: the GL texture name and the pixel version it holds, whether every
  // pixel of that version is fully opaque, and whether they are all one premultiplied RGBA value,
  // textureColor (found when it was uploaded).
  unsigned textureName = 0;
  uint64_t textureVersion = 0;
  bool textureOpaque = false;
  bool textureOneColor = false;
  uint8_t textureColor[4] = {0, 0, 0, 0};
  int textureFilter = -1;

  // Work on images since the program started, for tests and measuring tools (any thread): images
  // decoded, and pixel storage made or grown (a bitmap made, its pixels brought back or enlarged).
  static long decodeCount();
  static long pixelAllocationCount();

 private:
  void clampRect(const geom::Rectangle& r, int& x0, int& y0, int& x1, int& y1) const;

  int _width = 0;
  int _height = 0;
  bool _transparent = true;
  bool _disposed = false;
  // Tells the memory ledger how many bytes the pixels hold now.
  void account() const;
  mutable std::vector<uint8_t> _pixels;
  mutable std::int64_t _accounted = 0;
  mutable bool _released = false;
  PixelSource _source;
  uint64_t _version = 1;
};

using BitmapDataPtr = std::shared_ptr<BitmapData>;

// Colour helpers shared by the kit: one pixel between premultiplied RGBA bytes and 0xAARRGGBB.
uint32_t unpremultiply(const uint8_t* rgba);
void premultiply(uint32_t argb, uint8_t* rgba);

}  // namespace scene::display
