#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "hostkit/system/MemoryLedger.h"
#include "scene/display/BitmapData.h"
#include "scene/display/Graphics.h"

#include "support/png_writer.h"

using scene::display::BitmapData;
using scene::geom::Matrix;
using scene::geom::Point;
using scene::geom::Rectangle;

namespace {

// Channels of two ARGB colours differ by at most tolerance.
::testing::AssertionResult sameColor(uint32_t got, uint32_t want, int tolerance = 0) {
  for (int shift = 0; shift < 32; shift += 8) {
    int g = (got >> shift) & 0xFF, w = (want >> shift) & 0xFF;
    if (std::abs(g - w) > tolerance)
      return ::testing::AssertionFailure() << std::hex << "got 0x" << got << ", want 0x" << want;
  }
  return ::testing::AssertionSuccess();
}

std::vector<unsigned char> encodePng(int w, int h, const std::vector<uint8_t>& rgba) {
  std::vector<unsigned char> out;
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) {
        auto* v = static_cast<std::vector<unsigned char>*>(ctx);
        v->insert(v->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
      },
      &out, w, h, 4, rgba.data(), w * 4);
  return out;
}

// A PNG of the given colour type (4 grey + alpha, 6 RGBA, 3 palette, 2 RGB) and bit depth written
// sample by sample, plain or interlaced (Adam7), with stored (uncompressed) deflate blocks.
// pixels[i] holds pixel i's channel values in the file's order (for a palette, its index);
// extraData bytes are appended to the image data stream.
struct PngLayout {
  int colorType = 6;
  int bitDepth = 8;
  bool interlaced = false;
};

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

void pngChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
  put32(png, uint32_t(data.size()));
  const size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  uint32_t crc = 0xFFFFFFFF;
  for (size_t i = start; i < png.size(); ++i) {
    crc ^= png[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  put32(png, ~crc);
}

std::vector<uint8_t> writePng(const PngLayout& layout, int w, int h, const std::vector<std::vector<int>>& pixels,
                              const std::vector<std::array<int, 4>>& palette = {}, size_t extraData = 0) {
  std::vector<uint8_t> raw;
  const int passes = layout.interlaced ? 7 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    static constexpr int x0[] = {0, 4, 0, 2, 0, 1, 0}, y0[] = {0, 0, 4, 0, 2, 0, 1};
    static constexpr int dx[] = {8, 8, 4, 4, 2, 2, 1}, dy[] = {8, 8, 8, 4, 4, 2, 2};
    const int sx = layout.interlaced ? x0[pass] : 0, sy = layout.interlaced ? y0[pass] : 0;
    const int stepX = layout.interlaced ? dx[pass] : 1, stepY = layout.interlaced ? dy[pass] : 1;
    if (sx >= w) continue;
    for (int y = sy; y < h; y += stepY) {
      raw.push_back(0);  // no filter
      for (int x = sx; x < w; x += stepX)
        for (int sample : pixels[size_t(y) * w + x]) {
          if (layout.bitDepth == 16) raw.push_back(uint8_t(sample >> 8));
          raw.push_back(uint8_t(sample));
        }
    }
  }
  // The picture's bytes in stored blocks, then the extra bytes in a block of their own.
  std::vector<std::vector<uint8_t>> blocks;
  for (size_t at = 0; at < raw.size(); at += 65535)
    blocks.emplace_back(raw.begin() + long(at), raw.begin() + long(std::min(raw.size(), at + 65535)));
  if (extraData > 0) blocks.emplace_back(extraData, uint8_t(0x55));
  raw.insert(raw.end(), extraData, 0x55);
  std::vector<uint8_t> zlib = {0x78, 0x01};
  for (size_t i = 0; i < blocks.size(); ++i) {
    const size_t n = blocks[i].size();
    zlib.push_back(i + 1 == blocks.size() ? 1 : 0);
    zlib.insert(zlib.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(~n), uint8_t(~n >> 8)});
    zlib.insert(zlib.end(), blocks[i].begin(), blocks[i].end());
  }
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  put32(zlib, (b << 16) | a);

  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  put32(header, uint32_t(w));
  put32(header, uint32_t(h));
  header.insert(header.end(), {uint8_t(layout.bitDepth), uint8_t(layout.colorType), 0, 0, uint8_t(layout.interlaced)});
  pngChunk(png, "IHDR", header);
  if (!palette.empty()) {
    std::vector<uint8_t> plte, trns;
    for (const auto& entry : palette) {
      plte.insert(plte.end(), {uint8_t(entry[0]), uint8_t(entry[1]), uint8_t(entry[2])});
      trns.push_back(uint8_t(entry[3]));
    }
    pngChunk(png, "PLTE", plte);
    pngChunk(png, "tRNS", trns);
  }
  pngChunk(png, "IDAT", zlib);
  pngChunk(png, "IEND", {});
  return png;
}

}  // namespace

TEST(BitmapData, PixelsKeepTheirColourThroughPremultiplication) {
  BitmapData bd(4, 3, true, 0x00000000);
  EXPECT_EQ(bd.get_width(), 4);
  EXPECT_EQ(bd.get_height(), 3);
  struct Case {
    uint32_t color;
    int tolerance;
  } cases[] = {{0xFF123456, 0}, {0x00FFFFFF, 0}, {0x80FF0000, 0}, {0x40336699, 3}, {0x01FFFFFF, 0}};
  for (auto& c : cases) {
    bd.setPixel32(1, 2, c.color);
    // A fully transparent pixel keeps no colour.
    uint32_t want = (c.color >> 24) == 0 ? 0 : c.color;
    EXPECT_TRUE(sameColor(bd.getPixel32(1, 2), want, c.tolerance));
  }
  // Outside the bitmap: reads give 0, writes change nothing.
  bd.setPixel32(-1, 0, 0xFFFFFFFF);
  bd.setPixel32(4, 0, 0xFFFFFFFF);
  EXPECT_EQ(bd.getPixel32(-1, 0), 0u);
  EXPECT_EQ(bd.getPixel32(4, 0), 0u);
  EXPECT_EQ(bd.getPixel32(3, 0), 0u);

  // An opaque bitmap stays opaque whatever is written.
  BitmapData opaque(2, 2, false, 0x00FF0000);
  EXPECT_EQ(opaque.getPixel32(0, 0), 0xFFFF0000u);
  opaque.setPixel32(1, 1, 0x10000000);
  EXPECT_EQ(opaque.getPixel32(1, 1), 0xFF000000u);
  opaque.setPixel(0, 1, 0x00FF00);
  EXPECT_EQ(opaque.getPixel32(0, 1), 0xFF00FF00u);
}

TEST(BitmapData, FillRectIsClippedToTheBitmap) {
  BitmapData bd(4, 4, true, 0);
  bd.fillRect({2, -5, 10, 7}, 0xFF00FF00);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(bd.getPixel32(x, y), (x >= 2 && y < 2) ? 0xFF00FF00u : 0u) << x << "," << y;
}

TEST(BitmapData, CopyPixelsReplacesOrMergesByAlpha) {
  BitmapData src(2, 1, true, 0);
  src.setPixel32(0, 0, 0x800000FF);  // half-transparent blue
  src.setPixel32(1, 0, 0x00000000);  // transparent

  BitmapData replaced(3, 1, true, 0xFFFF0000);
  replaced.copyPixels(src, src.get_rect(), {1, 0}, false);
  EXPECT_EQ(replaced.getPixel32(0, 0), 0xFFFF0000u);
  EXPECT_TRUE(sameColor(replaced.getPixel32(1, 0), 0x800000FF));
  EXPECT_EQ(replaced.getPixel32(2, 0), 0u);

  BitmapData merged(3, 1, true, 0xFFFF0000);
  merged.copyPixels(src, src.get_rect(), {1, 0}, true);
  EXPECT_TRUE(sameColor(merged.getPixel32(1, 0), 0xFF7F0080, 1));  // blue over red, half each
  EXPECT_EQ(merged.getPixel32(2, 0), 0xFFFF0000u);                 // transparent source leaves red

  // A source rectangle reaching outside the source moves the copy with it.
  BitmapData dst(4, 4, true, 0);
  BitmapData one(1, 1, true, 0xFFFFFFFF);
  dst.copyPixels(one, {-2, -1, 4, 4}, {0, 0});
  EXPECT_EQ(dst.getPixel32(2, 1), 0xFFFFFFFFu);
  EXPECT_EQ(dst.getPixel32(0, 0), 0u);
}

TEST(BitmapData, DrawMapsPixelsThroughRightAngleMatricesAndClips) {
  // Source row: red, green, blue.
  BitmapData src(3, 1, true, 0);
  src.setPixel32(0, 0, 0xFFFF0000);
  src.setPixel32(1, 0, 0xFF00FF00);
  src.setPixel32(2, 0, 0xFF0000FF);

  // Rotated by +90 degrees and moved right by 1: the row becomes a column at x 0.
  BitmapData dst(3, 3, true, 0);
  Matrix rot(0, 1, -1, 0, 1, 0);
  dst.draw(src, &rot);
  EXPECT_EQ(dst.getPixel32(0, 0), 0xFFFF0000u);
  EXPECT_EQ(dst.getPixel32(0, 1), 0xFF00FF00u);
  EXPECT_EQ(dst.getPixel32(0, 2), 0xFF0000FFu);
  EXPECT_EQ(dst.getPixel32(1, 0), 0u);

  // Mirrored in x, limited to the clip: only what falls inside x 1..2 is written.
  BitmapData flipped(3, 1, true, 0);
  Matrix mirror(-1, 0, 0, 1, 3, 0);
  Rectangle clip(1, 0, 2, 1);
  flipped.draw(src, &mirror, &clip);
  EXPECT_EQ(flipped.getPixel32(0, 0), 0u);
  EXPECT_EQ(flipped.getPixel32(1, 0), 0xFF00FF00u);
  EXPECT_EQ(flipped.getPixel32(2, 0), 0xFFFF0000u);

  // Drawing lays the source over what is there.
  BitmapData over(1, 1, true, 0xFFFFFFFF);
  BitmapData half(1, 1, true, 0x80000000);
  over.draw(half);
  EXPECT_TRUE(sameColor(over.getPixel32(0, 0), 0xFF7F7F7F, 1));
}

TEST(BitmapData, CloneColorTransformAndDispose) {
  BitmapData bd(2, 2, true, 0xFF336699);
  auto copy = bd.clone();
  bd.colorTransform({0, 0, 1, 2}, scene::geom::ColorTransform(0, 1, 1, 0.5, 255, 0, 0, 0));
  EXPECT_TRUE(sameColor(bd.getPixel32(0, 0), 0x80FF6699, 1));
  EXPECT_EQ(bd.getPixel32(1, 0), 0xFF336699u);
  EXPECT_EQ(copy->getPixel32(0, 0), 0xFF336699u);
  bd.dispose();
  EXPECT_TRUE(bd.isDisposed());
  EXPECT_EQ(bd.get_width(), 0);
  EXPECT_EQ(bd.getPixel32(0, 0), 0u);
}

TEST(BitmapData, DecodesPngIntoPremultipliedPixels) {
  std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 255};
  auto png = encodePng(2, 2, rgba);
  auto bd = BitmapData::fromBytes(png.data(), png.size());
  ASSERT_TRUE(bd);
  EXPECT_EQ(bd->get_width(), 2);
  EXPECT_EQ(bd->get_height(), 2);
  EXPECT_EQ(bd->getPixel32(0, 0), 0xFFFF0000u);
  EXPECT_EQ(bd->getPixel32(1, 0), 0x8000FF00u);
  EXPECT_EQ(bd->getPixel32(0, 1), 0u);
  EXPECT_EQ(bd->getPixel32(1, 1), 0xFF0A141Eu);
  const auto& raw = bd->pixels();
  EXPECT_EQ(raw[5], 128);  // green stored premultiplied by its alpha

  const uint8_t junk[] = {1, 2, 3, 4, 5};
  EXPECT_EQ(BitmapData::fromBytes(junk, sizeof junk), nullptr);
  EXPECT_EQ(BitmapData::fromBytes(nullptr, 0), nullptr);
}

// Every layout of the same grey picture with partial alpha decodes to the same premultiplied bytes:
// 8 and 16 bits a sample, grey + alpha, RGBA and a palette with transparency, plain and interlaced
// (the decoder's working buffers differ in number and size across them).
TEST(BitmapData, EveryPngLayoutDecodesToTheSamePremultipliedBytes) {
  // (grey, alpha) of a 3 x 2 picture.
  const std::vector<std::array<int, 2>> picture = {{200, 128}, {10, 255}, {255, 0}, {77, 1}, {128, 64}, {255, 255}};
  const std::vector<uint8_t> premultiplied = {100, 100, 100, 128, 10, 10, 10, 255, 0,   0,   0,   0,
                                              0,   0,   0,   1,   32, 32, 32, 64,  255, 255, 255, 255};
  for (bool interlaced : {false, true}) {
    for (PngLayout layout : {PngLayout{4, 8}, PngLayout{4, 16}, PngLayout{6, 8}, PngLayout{6, 16}, PngLayout{3, 8}}) {
      layout.interlaced = interlaced;
      SCOPED_TRACE(testing::Message() << "colour type " << layout.colorType << ", " << layout.bitDepth
                                      << " bits, interlaced " << interlaced);
      const int scale = layout.bitDepth == 16 ? 257 : 1;
      std::vector<std::vector<int>> pixels;
      std::vector<std::array<int, 4>> palette;
      for (const auto& [grey, alpha] : picture) {
        const int g = grey * scale, a = alpha * scale;
        if (layout.colorType == 4) pixels.push_back({g, a});
        if (layout.colorType == 6) pixels.push_back({g, g, g, a});
        if (layout.colorType == 3) {
          pixels.push_back({int(palette.size())});
          palette.push_back({grey, grey, grey, alpha});
        }
      }
      const std::vector<uint8_t> png = writePng(layout, 3, 2, pixels, palette);
      int w = 0, h = 0;
      EXPECT_EQ(BitmapData::decodePremultiplied(png.data(), png.size(), w, h), premultiplied);
      EXPECT_EQ(w, 3);
      EXPECT_EQ(h, 2);
      auto bd = BitmapData::fromBytes(png.data(), png.size());
      ASSERT_TRUE(bd);
      EXPECT_EQ(bd->pixels(), premultiplied);
      EXPECT_EQ(bd->getPixel32(0, 0), 0x80C7C7C7u);  // 200 premultiplied by 128 and back
    }
  }
}

// An RGB picture one pixel wide inflates to as many bytes as the decoded image holds (a filter byte
// and three samples a row), so the inflated stream and the image are blocks of one size; with bytes
// after the picture the inflated stream's block grows while inflating. All decode the picture.
TEST(BitmapData, OnePixelWideRgbDecodesWhateverItsStreamHolds) {
  const std::vector<std::vector<int>> pixels = {{10, 20, 30}, {200, 100, 0}, {255, 255, 255}, {0, 0, 0}};
  const std::vector<uint8_t> rgba = {10, 20, 30, 255, 200, 100, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255};
  for (bool interlaced : {false, true}) {
    for (size_t extra : {size_t(0), size_t(64)}) {
      SCOPED_TRACE(testing::Message() << "interlaced " << interlaced << ", " << extra << " bytes after the picture");
      const std::vector<uint8_t> png = writePng(PngLayout{2, 8, interlaced}, 1, 4, pixels, {}, extra);
      int w = 0, h = 0;
      EXPECT_EQ(BitmapData::decodePremultiplied(png.data(), png.size(), w, h), rgba);
      EXPECT_EQ(w, 1);
      EXPECT_EQ(h, 4);
    }
  }
}

// A bitmap with a pixel source decodes when its pixels are first read, lets them go when asked
// (a texture holds them) and reads them back the same; once changed, its pixels stay. The
// memory ledger follows what it holds.
TEST(BitmapData, PixelsFromASourceComeWhenReadAndGoWhenReleased) {
  using hostkit::system::MemoryLedger;
  std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 128};
  auto png = encodePng(2, 1, rgba);
  int width = 0, height = 0;
  ASSERT_TRUE(BitmapData::imageSize(png.data(), png.size(), width, height));
  EXPECT_EQ(width, 2);
  EXPECT_EQ(height, 1);
  int decoded = 0;
  const std::int64_t heldBefore = MemoryLedger::bytes(MemoryLedger::IMAGE_PIXELS);
  auto bd = BitmapData::fromSource(width, height, [&] {
    ++decoded;
    int w = 0, h = 0;
    return BitmapData::decodePremultiplied(png.data(), png.size(), w, h);
  });
  EXPECT_EQ(bd->get_width(), 2);
  EXPECT_EQ(decoded, 0);
  EXPECT_EQ(MemoryLedger::bytes(MemoryLedger::IMAGE_PIXELS), heldBefore);
  EXPECT_EQ(bd->getPixel32(1, 0), 0x8000FF00u);
  EXPECT_EQ(decoded, 1);
  EXPECT_EQ(MemoryLedger::bytes(MemoryLedger::IMAGE_PIXELS), heldBefore + 8);
  bd->releasePixels();
  EXPECT_TRUE(bd->pixelsReleased());
  EXPECT_EQ(MemoryLedger::bytes(MemoryLedger::IMAGE_PIXELS), heldBefore);
  EXPECT_EQ(bd->getPixel32(0, 0), 0xFFFF0000u);
  EXPECT_EQ(decoded, 2);
  bd->setPixel32(0, 0, 0xFF0000FF);
  EXPECT_FALSE(bd->hasPixelSource());
  bd->releasePixels();
  EXPECT_FALSE(bd->pixelsReleased());
  EXPECT_EQ(bd->getPixel32(0, 0), 0xFF0000FFu);
  EXPECT_EQ(decoded, 2);
  bd.reset();
  EXPECT_EQ(MemoryLedger::bytes(MemoryLedger::IMAGE_PIXELS), heldBefore);
}

TEST(BitmapData, GraphicsDrawnIntoPixelsCoverPixelCentres) {
  BitmapData target(12, 12, true, 0xFF000000);
  scene::display::Graphics g;
  g.beginFill(0x00FF00);
  g.drawRect(2, 2, 3, 3);
  g.endFill();
  g.lineStyle(1, 0xFF0000, 0.5);
  g.moveTo(8, 0.5);
  g.lineTo(8, 10.5);
  const uint64_t before = target.version();
  g.drawInto(target);
  EXPECT_GT(target.version(), before);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 7; ++x) {
      const bool inside = x >= 2 && x < 5 && y >= 2 && y < 5;
      EXPECT_EQ(target.getPixel32(x, y), inside ? 0xFF00FF00u : 0xFF000000u) << x << ", " << y;
    }
  // A one-pixel line through pixel centres: exactly one column, half red over black.
  int covered = 0;
  for (int x = 6; x < 11; ++x) {
    const uint32_t p = target.getPixel32(x, 5);
    if (p != 0xFF000000u) {
      ++covered;
      EXPECT_NEAR(int((p >> 16) & 0xFF), 128, 1);
    }
  }
  EXPECT_EQ(covered, 1);
}
