#include "gx/graphics/GxTexturePage.h"

#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "gx/graphics/BitmapFrontEnd.h"
#include "gx/graphics/GxGraphic.h"
#include "scene/display/BitmapData.h"

namespace gx::graphics {

namespace {

using scene::display::BitmapData;

constexpr int MIN_SIZE = 64;

// Packs the rectangles into width x height; true when every one fits.
bool pack(std::vector<stbrp_rect>& rects, int width, int height) {
  std::vector<stbrp_node> nodes(static_cast<std::size_t>(width));
  stbrp_context context;
  stbrp_init_target(&context, width, height, nodes.data(), int(nodes.size()));
  return stbrp_pack_rects(&context, rects.data(), int(rects.size())) == 1;
}

// Copies the image (premultiplied RGBA) to (x, y) of the page with its border: the edge rows and
// columns repeated outwards, the corners taking the corner pixels.
void copyWithBorder(const BitmapData& image, std::vector<uint8_t>& page, int pageWidth, int x, int y) {
  const int w = image.get_width(), h = image.get_height(), b = GxTexturePage::BORDER;
  const uint8_t* source = image.pixels().data();
  for (int row = -b; row < h + b; ++row) {
    const int from = std::clamp(row, 0, h - 1);
    const uint8_t* in = source + std::size_t(from) * std::size_t(w) * 4;
    uint8_t* out = page.data() + (std::size_t(y + row) * std::size_t(pageWidth) + std::size_t(x)) * 4;
    std::memcpy(out, in, std::size_t(w) * 4);
    for (int i = 1; i <= b; ++i) {
      std::memcpy(out - std::ptrdiff_t(i) * 4, in, 4);
      std::memcpy(out + std::size_t(w - 1 + i) * 4, in + std::size_t(w - 1) * 4, 4);
    }
  }
}

// An image and where it lies on a page (inside its border).
struct Placed {
  std::shared_ptr<BitmapData> image;
  int x, y;
};

// The page's pixels: each image with its border, the rest transparent. An image that can be decoded
// again lets its pixels go once copied.
std::vector<uint8_t> lay(const std::vector<Placed>& members, int width, int height) {
  std::vector<uint8_t> page(std::size_t(width) * std::size_t(height) * 4, 0);
  for (const Placed& m : members) {
    copyWithBorder(*m.image, page, width, m.x, m.y);
    m.image->releasePixels();
  }
  return page;
}

}  // namespace

std::vector<GxGraphic*> GxTexturePage::build(const std::vector<GxGraphic*>& graphics, int maxSize) {
  std::vector<GxGraphic*> waiting;
  for (GxGraphic* g : graphics) {
    if (g == nullptr || g->isDestroyed() || g->get_page() != nullptr) continue;
    const BitmapData* bitmap = g->get_bitmap().get();
    if (bitmap == nullptr || bitmap->get_width() <= 0 || bitmap->get_height() <= 0) continue;
    if (bitmap->get_width() + 2 * BORDER > maxSize || bitmap->get_height() + 2 * BORDER > maxSize) continue;
    if (std::find(waiting.begin(), waiting.end(), g) == waiting.end()) waiting.push_back(g);
  }
  std::vector<GxGraphic*> pages;
  while (waiting.size() > 1) {
    std::vector<stbrp_rect> rects(waiting.size());
    for (std::size_t i = 0; i < waiting.size(); ++i) {
      rects[i].id = int(i);
      rects[i].w = waiting[i]->get_bitmap()->get_width() + 2 * BORDER;
      rects[i].h = waiting[i]->get_bitmap()->get_height() + 2 * BORDER;
    }
    // The smallest page (by area, then by width) that holds them all; else a full page of those
    // that fit, the rest waiting for the next page.
    std::vector<std::pair<int, int>> sizes;
    for (int w = MIN_SIZE; w <= maxSize; w *= 2)
      for (int h = MIN_SIZE; h <= maxSize; h *= 2) sizes.emplace_back(w, h);
    std::stable_sort(sizes.begin(), sizes.end(),
                     [](const auto& a, const auto& b) { return long(a.first) * a.second < long(b.first) * b.second; });
    int width = maxSize, height = maxSize;
    bool all = false;
    for (auto [w, h] : sizes) {
      if (pack(rects, w, h)) {
        width = w;
        height = h;
        all = true;
        break;
      }
    }
    if (!all) pack(rects, width, height);
    std::vector<GxGraphic*> placed, rest;
    for (const stbrp_rect& r : rects) (r.was_packed ? placed : rest).push_back(waiting[std::size_t(r.id)]);
    if (placed.size() < 2) break;

    std::vector<Placed> members;
    for (const stbrp_rect& r : rects)
      if (r.was_packed) members.push_back({waiting[std::size_t(r.id)]->get_bitmap(), r.x + BORDER, r.y + BORDER});
    std::shared_ptr<BitmapData> bitmap = BitmapData::fromPremultiplied(width, height, lay(members, width, height));
    // Once the texture holds the page, its pixels go; a read lays the images out again.
    bitmap->setPixelSource([members = std::move(members), width, height] { return lay(members, width, height); });
    BitmapFrontEnd& cache = BitmapFrontEnd::current();
    GxGraphic* page = GxGraphic::createGraphic(std::move(bitmap), cache.getUniqueKey("texture_page"));
    page->persist = false;
    for (const stbrp_rect& r : rects) {
      if (!r.was_packed) continue;
      GxGraphic* member = waiting[std::size_t(r.id)];
      member->joinPage(page, r.x + BORDER, r.y + BORDER);
    }
    pages.push_back(page);
    waiting = std::move(rest);
  }
  return pages;
}

}  // namespace gx::graphics
