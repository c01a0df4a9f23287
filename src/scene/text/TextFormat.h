#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace scene::text {

enum class TextFormatAlign { LEFT, CENTER, RIGHT, JUSTIFY };

// Character and paragraph settings of a text field. An unset value takes the field's default.
struct TextFormat {
  std::optional<std::string> font;
  std::optional<double> size;
  std::optional<uint32_t> color;  // 0xRRGGBB
  std::optional<TextFormatAlign> align;
  std::optional<double> leading;  // extra pixels between lines

  TextFormat() = default;
  TextFormat(std::optional<std::string> font, std::optional<double> size = std::nullopt,
             std::optional<uint32_t> color = std::nullopt)
      : font(std::move(font)), size(size), color(color) {}

  // Copies every value that `other` sets.
  void merge(const TextFormat& other) {
    if (other.font) font = other.font;
    if (other.size) size = other.size;
    if (other.color) color = other.color;
    if (other.align) align = other.align;
    if (other.leading) leading = other.leading;
  }
};

}  // namespace scene::text
