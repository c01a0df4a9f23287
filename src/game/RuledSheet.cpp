#include "game/RuledSheet.h"

#include <array>
#include <cstddef>
#include <cstring>

#include "scene/display/BitmapData.h"

namespace game {

std::optional<RuledSheet> RuledSheet::of(const scene::display::BitmapData& image, int x, int y, int width, int height) {
  if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > image.get_width() || y + height > image.get_height())
    return std::nullopt;
  const std::vector<uint8_t>& rgba = image.pixels();
  const auto stride = std::size_t(image.get_width());
  if (rgba.size() < stride * std::size_t(image.get_height()) * 4) return std::nullopt;
  // A pixel's four bytes (red, green, blue, alpha) as one value.
  auto at = [&](int i, int j) {
    uint32_t v = 0;
    std::memcpy(&v, &rgba[(std::size_t(y + j) * stride + std::size_t(x + i)) * 4], 4);
    return v;
  };
  auto bytes = [](uint32_t v) {
    std::array<uint8_t, 4> b{};
    std::memcpy(b.data(), &v, 4);
    return b;
  };
  const uint32_t paper = at(0, 0);
  // A row or a column is a line when it is one colour other than the paper's from edge to edge.
  std::vector<std::optional<uint32_t>> columns(static_cast<std::size_t>(width));
  std::vector<std::optional<uint32_t>> rows(static_cast<std::size_t>(height));
  for (int i = 0; i < width; ++i) {
    const uint32_t v = at(i, 0);
    bool line = v != paper;
    for (int j = 1; j < height && line; ++j) line = at(i, j) == v;
    if (line) columns[std::size_t(i)] = v;
  }
  for (int j = 0; j < height; ++j) {
    const uint32_t v = at(0, j);
    bool line = v != paper;
    for (int i = 1; i < width && line; ++i) line = at(i, j) == v;
    if (line) rows[std::size_t(j)] = v;
  }
  // Every other pixel is the paper's, and every colour is opaque (premultiplied, an opaque pixel
  // holds its colour as it is).
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) {
      const auto& column = columns[std::size_t(i)];
      const auto& row = rows[std::size_t(j)];
      const uint32_t expected = column ? *column : row ? *row : paper;
      if (at(i, j) != expected || bytes(expected)[3] != 0xFF) return std::nullopt;
    }
  auto argb = [&](uint32_t v) {
    const auto b = bytes(v);
    return uint32_t(b[3]) << 24 | uint32_t(b[0]) << 16 | uint32_t(b[1]) << 8 | uint32_t(b[2]);
  };
  RuledSheet sheet{x, y, width, height, {}};
  sheet.rectangles.push_back({x, y, width, height, argb(paper)});
  for (int i = 0; i < width; ++i)
    if (columns[std::size_t(i)]) sheet.rectangles.push_back({x + i, y, 1, height, argb(*columns[std::size_t(i)])});
  for (int j = 0; j < height; ++j)
    if (rows[std::size_t(j)]) sheet.rectangles.push_back({x, y + j, width, 1, argb(*rows[std::size_t(j)])});
  return sheet;
}

}  // namespace game
