#pragma once

#include <compare>
#include <string>

namespace gx::graphics::frames {

// The kinds of frame collection. USER carries a name; the others are single shared values.
struct GxFrameCollectionType {
  enum Kind { IMAGE = 0, TILES = 1, ATLAS = 2, FONT = 3, USER = 4, FILTER = 5 };

  Kind kind = IMAGE;
  std::string name;

  static GxFrameCollectionType image() { return {IMAGE, {}}; }
  static GxFrameCollectionType tiles() { return {TILES, {}}; }
  static GxFrameCollectionType atlas() { return {ATLAS, {}}; }
  static GxFrameCollectionType font() { return {FONT, {}}; }
  static GxFrameCollectionType user(std::string n) { return {USER, std::move(n)}; }
  static GxFrameCollectionType filter() { return {FILTER, {}}; }

  int index() const { return int(kind); }
  auto operator<=>(const GxFrameCollectionType&) const = default;
  bool operator==(const GxFrameCollectionType&) const = default;
};

}  // namespace gx::graphics::frames
