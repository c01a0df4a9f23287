/*
 * Stores images as premultiplied RGBA bytes and does the pixel work on them: decoding, fills,
 * copies, affine drawing and colour transforms. Encoded bytes pass through stb_image, whose
 * allocation hooks place the result in a vector the bitmap then takes over. Reads go through
 * pixels(), which asks the source again when the bytes were released; writes go through
 * mutablePixels(), which also drops the source and raises the version. Methods that replace the
 * storage call account() afterwards, so that the memory ledger follows.
 */
#include "scene/display/BitmapData.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "hostkit/system/MemoryLedger.h"
#include "scene/gl/TextureRelease.h"

namespace scene::display {
namespace {

// stb_image allocates through the three functions below. While decodePremultiplied runs on a
// thread, the one block of exactly the decoded image's size (width * height * 4) is the storage of
// a vector, so stb writes the decoded pixels straight into the vector the bitmap keeps: without
// this the image would be copied out of stb's block, two copies of a large sheet held at once.
// Any other block, and any block of that size while the vector is lent already, is stb's own.
struct DecodeTarget {
  // The size that marks the image block: for 64 x 32 pixels 8192, so a request for 8192 bytes
  // borrows the vector and one for 8191 goes to malloc.
  std::size_t bytes = 0;
  std::vector<uint8_t> rgba;
  // Set while stb holds the storage of rgba; resizing the vector then would leave stb with a
  // dangling pointer.
  bool lent = false;
};

// Null except during the load in decodePremultiplied, and the hooks then act as plain malloc,
// realloc and free. Being per thread, it lets decodes run side by side.
thread_local DecodeTarget* decodeTarget = nullptr;

std::atomic<long> decodes{0};
std::atomic<long> pixelAllocations{0};

void* stbMalloc(std::size_t size) {
  DecodeTarget* target = decodeTarget;
  if (target && !target->lent && size == target->bytes) {
    // stb expects a null pointer on failure; an exception passing through its code would skip its
    // own frees.
    try {
      target->rgba.resize(size);
    } catch (const std::bad_alloc&) {
      return nullptr;  // stb fails the decode as out of memory
    }
    target->lent = true;
    return target->rgba.data();
  }
  return std::malloc(size);
}

void stbFree(void* block) {
  DecodeTarget* target = decodeTarget;
  // The vector's storage must not reach std::free. Clearing lent lets a later block of the same
  // size borrow the vector again.
  if (target && target->lent && block == target->rgba.data()) {
    std::vector<uint8_t>().swap(target->rgba);
    target->lent = false;
    return;
  }
  std::free(block);
}

void* stbRealloc(void* block, std::size_t oldSize, std::size_t newSize) {
  DecodeTarget* target = decodeTarget;
  // realloc cannot take the vector's storage, so the contents move to a malloc block that stb owns
  // from then on. If malloc fails, the old block stays valid, as with realloc.
  if (target && target->lent && block == target->rgba.data()) {
    void* moved = std::malloc(newSize);
    if (!moved) return nullptr;
    std::memcpy(moved, block, std::min(oldSize, newSize));
    stbFree(block);
    return moved;
  }
  return std::realloc(block, newSize);
}

}  // namespace
}  // namespace scene::display

// Must be defined before StbImage.h is included, as stb_image picks its allocator from these
// macros. The sized form of realloc supplies the old length that stbRealloc copies by.
#define STBI_MALLOC(size) scene::display::stbMalloc(size)
#define STBI_REALLOC_SIZED(block, oldSize, newSize) scene::display::stbRealloc(block, oldSize, newSize)
#define STBI_FREE(block) scene::display::stbFree(block)
#include "scene/display/StbImage.h"

namespace scene::display {

// Adding a / 2 rounds to nearest: a stored 64 at alpha 128 gives (16320 + 64) / 128 = 128. The cap
// covers a colour byte larger than its alpha.
uint32_t unpremultiply(const uint8_t* p) {
  uint32_t a = p[3];
  if (a == 0) return 0;
  auto un = [a](uint32_t v) { return std::min<uint32_t>(255, (v * 255 + a / 2) / a); };
  return (a << 24) | (un(p[0]) << 16) | (un(p[1]) << 8) | un(p[2]);
}

// Rounds to nearest, so low alphas lose colour: at alpha 1, 100 is stored as 0, and 200 as 1,
// which unpremultiply reads back as 255.
void premultiply(uint32_t argb, uint8_t* p) {
  uint32_t a = argb >> 24;
  auto pm = [a](uint32_t v) { return uint8_t((v * a + 127) / 255); };
  p[0] = pm((argb >> 16) & 0xFF);
  p[1] = pm((argb >> 8) & 0xFF);
  p[2] = pm(argb & 0xFF);
  p[3] = uint8_t(a);
}

namespace {

// src over dst, both premultiplied.
inline void blendOver(const uint8_t* s, uint8_t* d) {
  // Colour and alpha use the same formula. A source byte of 128 at alpha 128 over 255 gives 128 +
  // (255 * 127 + 127) / 255 = 255.
  uint32_t inv = 255 - s[3];
  for (int i = 0; i < 4; ++i) d[i] = uint8_t(std::min<uint32_t>(255, s[i] + (d[i] * inv + 127) / 255));
}

}  // namespace

BitmapData::BitmapData(int width, int height, bool transparent, uint32_t fillColor)
    : _width(std::max(0, width)), _height(std::max(0, height)), _transparent(transparent) {
  _pixels.resize(size_t(_width) * _height * 4);
  account();
  fillRect(get_rect(), fillColor);
}

BitmapData::~BitmapData() {
  gl::releaseTexture(textureName);
  hostkit::system::MemoryLedger::remove(hostkit::system::MemoryLedger::IMAGE_PIXELS, _accounted);
}

long BitmapData::decodeCount() { return decodes.load(std::memory_order_relaxed); }
long BitmapData::pixelAllocationCount() { return pixelAllocations.load(std::memory_order_relaxed); }

// Reports only the change since the last call: growing from 4096 to 16384 bytes adds 12288, and a
// repeated call adds 0. It is const because pixels() may bring bytes back on a const bitmap.
void BitmapData::account() const {
  const auto held = std::int64_t(_pixels.capacity());
  if (held > _accounted) pixelAllocations.fetch_add(1, std::memory_order_relaxed);
  hostkit::system::MemoryLedger::add(hostkit::system::MemoryLedger::IMAGE_PIXELS, held - _accounted);
  _accounted = held;
}

std::vector<uint8_t> BitmapData::decodePremultiplied(const uint8_t* bytes, size_t size, int& width, int& height) {
  // stb takes the length as an int, so a larger input is refused before the cast.
  if (!bytes || size == 0 || size > size_t(INT32_MAX)) return {};
  int w = 0, h = 0, n = 0;
  // The size must be known before the load, since stbMalloc recognises the image block by it.
  if (stbi_info_from_memory(bytes, int(size), &w, &h, &n) != 1 || w <= 0 || h <= 0) return {};
  decodes.fetch_add(1, std::memory_order_relaxed);
  DecodeTarget target;
  target.bytes = size_t(w) * size_t(h) * 4;
  decodeTarget = &target;
  stbi_uc* data = stbi_load_from_memory(bytes, int(size), &w, &h, &n, 4);
  // Reset before target goes out of scope, or later hook calls on this thread would follow a
  // dangling pointer.
  decodeTarget = nullptr;
  if (!data) return {};
  std::vector<uint8_t> rgba;
  if (target.lent && data == target.rgba.data()) {
    // No stbi_image_free here: decodeTarget is null again, so stbFree would pass the vector's
    // storage to std::free.
    rgba = std::move(target.rgba);
  } else {
    // Not decoded into the vector (stb's last block was not the image's size): copied.
    rgba.assign(data, data + size_t(w) * h * 4);
    stbi_image_free(data);
  }
  for (size_t i = 0; i < rgba.size(); i += 4) {
    uint32_t a = rgba[i + 3];
    if (a == 255) continue;
    for (int c = 0; c < 3; ++c) rgba[i + c] = uint8_t((rgba[i + c] * a + 127) / 255);
  }
  width = w;
  height = h;
  return rgba;
}

void BitmapData::setPixelSource(PixelSource source) { _source = std::move(source); }

void BitmapData::releasePixels() {
  // Without a source the pixels could not come back, so they stay; that includes changed bitmaps,
  // whose source mutablePixels() dropped. The version is left alone because the image is still the
  // same.
  if (!_source || _released || _pixels.empty()) return;
  std::vector<uint8_t>().swap(_pixels);
  _released = true;
  account();
}

std::shared_ptr<BitmapData> BitmapData::fromSource(int width, int height, PixelSource source, bool transparent) {
  // Made 0 x 0 so that nothing is allocated. The source is set only afterwards, because the
  // constructor's fill runs through mutablePixels(), which clears it.
  auto bd = std::make_shared<BitmapData>(0, 0, transparent);
  bd->_width = std::max(0, width);
  bd->_height = std::max(0, height);
  bd->_source = std::move(source);
  // An empty bitmap does not count as released, so pixels() will not call the source for it.
  bd->_released = bd->_width > 0 && bd->_height > 0;
  ++bd->_version;
  return bd;
}

bool BitmapData::imageSize(const uint8_t* bytes, size_t size, int& width, int& height) {
  if (!bytes || size == 0 || size > size_t(INT32_MAX)) return false;
  int n = 0;
  return stbi_info_from_memory(bytes, int(size), &width, &height, &n) == 1 && width > 0 && height > 0;
}

const std::vector<uint8_t>& BitmapData::pixels() const {
  if (_released) {
    std::vector<uint8_t> again = _source();
    // Whatever length the source returns, the buffer must match the size, as the pixel indexing
    // relies on it. Missing bytes become 0, which is transparent.
    again.resize(size_t(_width) * _height * 4);
    _pixels = std::move(again);
    _released = false;
    account();
  }
  return _pixels;
}

std::vector<uint8_t>& BitmapData::mutablePixels() {
  // Released bytes must be back before the source is dropped, or there would be nothing left to
  // restore them from.
  pixels();
  // Changed pixels are no longer the source's: they stay.
  _source = nullptr;
  ++_version;
  return _pixels;
}

std::shared_ptr<BitmapData> BitmapData::fromBytes(const uint8_t* bytes, size_t size) {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba = decodePremultiplied(bytes, size, w, h);
  if (rgba.empty()) return nullptr;
  return fromPremultiplied(w, h, std::move(rgba), true);
}

std::shared_ptr<BitmapData> BitmapData::fromPremultiplied(int width, int height, std::vector<uint8_t> rgba,
                                                          bool transparent) {
  auto bd = std::make_shared<BitmapData>(0, 0, transparent);
  bd->_width = std::max(0, width);
  bd->_height = std::max(0, height);
  // Cuts extra bytes and fills missing ones with 0, so the buffer fits the stated size.
  rgba.resize(size_t(bd->_width) * bd->_height * 4);
  bd->_pixels = std::move(rgba);
  bd->account();
  ++bd->_version;
  return bd;
}

uint32_t BitmapData::getPixel32(int x, int y) const {
  if (x < 0 || y < 0 || x >= _width || y >= _height) return 0;
  // Rows follow each other without padding: in a bitmap 10 wide, pixel (3, 2) starts at byte (2 *
  // 10 + 3) * 4 = 92.
  return unpremultiply(&pixels()[(size_t(y) * _width + x) * 4]);
}

void BitmapData::setPixel32(int x, int y, uint32_t argb) {
  if (x < 0 || y < 0 || x >= _width || y >= _height) return;
  if (!_transparent) argb |= 0xFF000000;
  premultiply(argb, &mutablePixels()[(size_t(y) * _width + x) * 4]);
}

void BitmapData::setPixel(int x, int y, uint32_t rgb) {
  if (x < 0 || y < 0 || x >= _width || y >= _height) return;
  uint32_t a = getPixel32(x, y) & 0xFF000000;
  if (!_transparent) a = 0xFF000000;
  if (a == 0) {  // a transparent pixel keeps no colour once premultiplied
    ++_version;
    return;
  }
  setPixel32(x, y, a | (rgb & 0xFFFFFF));
}

void BitmapData::clampRect(const geom::Rectangle& r, int& x0, int& y0, int& x1, int& y1) const {
  // The edges are rounded down, not the width: x 1.5 with width 2 gives 1 to 3, columns 1 and 2.
  // Using x0 as the lower bound of x1 turns a negative width into an empty range.
  x0 = std::clamp(int(std::floor(r.x)), 0, _width);
  y0 = std::clamp(int(std::floor(r.y)), 0, _height);
  x1 = std::clamp(int(std::floor(r.x + r.width)), x0, _width);
  y1 = std::clamp(int(std::floor(r.y + r.height)), y0, _height);
}

void BitmapData::fillRect(const geom::Rectangle& rect, uint32_t argb) {
  if (!_transparent) argb |= 0xFF000000;
  uint8_t px[4];
  premultiply(argb, px);
  int x0, y0, x1, y1;
  clampRect(rect, x0, y0, x1, y1);
  // Even an empty rectangle gets this far, so it too drops the source and raises the version.
  std::vector<uint8_t>& pixels = mutablePixels();
  for (int y = y0; y < y1; ++y) {
    uint8_t* row = &pixels[(size_t(y) * _width) * 4];
    for (int x = x0; x < x1; ++x) std::memcpy(row + x * 4, px, 4);
  }
  ++_version;
}

void BitmapData::copyPixels(const BitmapData& source, const geom::Rectangle& sourceRect, const geom::Point& destPoint,
                            bool mergeAlpha) {
  int sx0, sy0, sx1, sy1;
  // With sourceRect.x at -2 and destPoint.x at 10, sx0 clamps to 0 and dx becomes 12, so column 0
  // keeps its place relative to the rectangle.
  source.clampRect(sourceRect, sx0, sy0, sx1, sy1);
  // A source rectangle reaching outside the source shifts the destination accordingly.
  int dx = int(std::floor(destPoint.x)) + (sx0 - int(std::floor(sourceRect.x)));
  int dy = int(std::floor(destPoint.y)) + (sy0 - int(std::floor(sourceRect.y)));
  // Work on a copy when source and destination are the same bitmap.
  std::vector<uint8_t> copy;
  const std::vector<uint8_t>* src = &source.pixels();
  // Overlapping areas would otherwise read pixels this loop has already written.
  if (&source == this) {
    copy = source.pixels();
    src = &copy;
  }
  std::vector<uint8_t>& out = mutablePixels();
  for (int sy = sy0; sy < sy1; ++sy) {
    int ty = dy + (sy - sy0);
    if (ty < 0 || ty >= _height) continue;
    for (int sx = sx0; sx < sx1; ++sx) {
      int tx = dx + (sx - sx0);
      if (tx < 0 || tx >= _width) continue;
      const uint8_t* s = &(*src)[(size_t(sy) * source._width + sx) * 4];
      uint8_t* d = &out[(size_t(ty) * _width + tx) * 4];
      if (mergeAlpha && _transparent) {
        blendOver(s, d);
      } else if (mergeAlpha) {
        blendOver(s, d);
        d[3] = 255;
      } else {
        // In an opaque bitmap a translucent source pixel keeps its premultiplied colour and gets
        // alpha 255, which looks as if it lay over black.
        std::memcpy(d, s, 4);
        if (!_transparent) d[3] = 255;
      }
    }
  }
  ++_version;
}

void BitmapData::draw(const BitmapData& source, const geom::Matrix* matrix, const geom::Rectangle* clipRect,
                      bool smoothing) {
  if (source._width == 0 || source._height == 0) return;
  geom::Matrix m = matrix ? *matrix : geom::Matrix();
  // This is only the bounding box; a rotated source leaves its corners uncovered, and the test on
  // p below skips those pixels.
  geom::Rectangle area = m.transformRect(source.get_rect());
  if (clipRect) area = area.intersection(*clipRect);
  // Destination pixels whose centres fall inside the transformed source.
  int x0 = std::clamp(int(std::floor(area.x)), 0, _width);
  int y0 = std::clamp(int(std::floor(area.y)), 0, _height);
  int x1 = std::clamp(int(std::ceil(area.x + area.width)), x0, _width);
  int y1 = std::clamp(int(std::ceil(area.y + area.height)), y0, _height);
  geom::Matrix inv = m;
  // Going from destination back to source gives each covered pixel one sample, where stepping
  // through the source would leave gaps when enlarging.
  inv.invert();
  std::vector<uint8_t> copy;
  const std::vector<uint8_t>* src = &source.pixels();
  if (&source == this) {
    copy = source.pixels();
    src = &copy;
  }
  const int sw = source._width, sh = source._height;
  auto texel = [&](int x, int y, uint8_t* out) { std::memcpy(out, &(*src)[(size_t(y) * sw + x) * 4], 4); };
  std::vector<uint8_t>& out = mutablePixels();
  for (int y = y0; y < y1; ++y) {
    double cy = y + 0.5;
    if (clipRect && (cy < clipRect->y || cy >= clipRect->y + clipRect->height)) continue;
    for (int x = x0; x < x1; ++x) {
      double cx = x + 0.5;
      // The left edge is inside and the right edge outside: a clip from 2.5 to 5.5 keeps columns
      // 2, 3 and 4, so adjoining clips share no pixel.
      if (clipRect && (cx < clipRect->x || cx >= clipRect->x + clipRect->width)) continue;
      geom::Point p = inv.transformPoint({cx, cy});
      if (p.x < 0 || p.y < 0 || p.x >= sw || p.y >= sh) continue;
      uint8_t s[4];
      if (!smoothing) {
        // The cast rounds down, since negative positions were skipped above.
        texel(int(p.x), int(p.y), s);
      } else {
        // Texel centres lie at halves. For p.x = 2.25, fx is 1.75, so texel 1 weighs 0.25 and
        // texel 2 weighs 0.75; at 2.5 texel 2 alone counts.
        double fx = p.x - 0.5, fy = p.y - 0.5;
        int ix = int(std::floor(fx)), iy = int(std::floor(fy));
        double wx = fx - ix, wy = fy - iy;
        double acc[4] = {0, 0, 0, 0};
        for (int k = 0; k < 4; ++k) {
          // The low bit of k steps in x, the high bit in y. Clamping repeats the border texel: p.x
          // = 0.25 gives ix = -1, and both columns read texel 0.
          int qx = std::clamp(ix + (k & 1), 0, sw - 1), qy = std::clamp(iy + (k >> 1), 0, sh - 1);
          double w = ((k & 1) ? wx : 1 - wx) * ((k >> 1) ? wy : 1 - wy);
          uint8_t t[4];
          texel(qx, qy, t);
          // Averaging premultiplied values keeps transparent neighbours from tinting the result.
          for (int c = 0; c < 4; ++c) acc[c] += t[c] * w;
        }
        for (int c = 0; c < 4; ++c) s[c] = uint8_t(std::clamp(std::lround(acc[c]), 0L, 255L));
      }
      uint8_t* d = &out[(size_t(y) * _width + x) * 4];
      blendOver(s, d);
      if (!_transparent) d[3] = 255;
    }
  }
  ++_version;
}

void BitmapData::colorTransform(const geom::Rectangle& rect, const geom::ColorTransform& transform) {
  int x0, y0, x1, y1;
  clampRect(rect, x0, y0, x1, y1);
  std::vector<uint8_t>& out = mutablePixels();
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      uint8_t* p = &out[(size_t(y) * _width + x) * 4];
      // The transform works on unpremultiplied colour; a pixel with alpha 0 reaches it as 0, its
      // colour already lost.
      uint32_t c = transform.apply(unpremultiply(p));
      if (!_transparent) c |= 0xFF000000;
      premultiply(c, p);
    }
  }
  ++_version;
}

std::shared_ptr<BitmapData> BitmapData::clone() const {
  // Passing pixels() by value makes the copy, after restoring released bytes. The clone has no
  // source, so it keeps its pixels until disposed.
  return fromPremultiplied(_width, _height, pixels(), _transparent);
}

void BitmapData::dispose() {
  gl::releaseTexture(textureName);
  // The destructor releases textureName too, so it must not still hold the freed name.
  textureName = 0;
  _pixels.clear();
  // clear() alone keeps the capacity, which is what account() counts.
  _pixels.shrink_to_fit();
  _source = nullptr;
  // Reset along with the source: if it stayed set, pixels() would call an empty function.
  _released = false;
  account();
  _width = _height = 0;
  _disposed = true;
  ++_version;
}

}  // namespace scene::display
