#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace scene::text {

// A TrueType font held in memory and drawn through FreeType. Fonts are found by their family name
// once registered.
class Font {
 public:
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Parses font file bytes; null when they are not a font.
  static std::shared_ptr<Font> fromBytes(std::vector<uint8_t> bytes);
  // The same for bytes that stay where they are (a font embedded in the program is read in place,
  // not copied): FreeType reads them for as long as the font lives, and the font holds `owner`,
  // which keeps them valid.
  static std::shared_ptr<Font> fromBytes(std::span<const uint8_t> bytes, std::shared_ptr<const void> owner);

  // Registers the font under its family name (or under `name` when given); a later font of the same
  // name replaces the earlier one.
  static void registerFont(const std::shared_ptr<Font>& font, const std::string& name = {});
  // Registers the font of the asset `id` under `name`, read where the asset lies; false when the
  // asset is not a font. Throws std::runtime_error when the id names no asset.
  static bool registerAsset(std::string_view id, const std::string& name);
  // The font registered under that name, or null.
  static std::shared_ptr<Font> find(const std::string& name);
  // Every registered font, in the order they were registered.
  static std::vector<std::shared_ptr<Font>> enumerateFonts();
  static void clearRegistry();

  // The family name stored in the font file.
  const std::string& get_fontName() const { return _name; }

  // Pixel metrics at a size (pixels per em).
  struct Metrics {
    double ascent, descent, lineHeight;
  };
  Metrics metrics(double size);
  // Horizontal advance of a code point after `previous` (0: none), kerning included.
  double advance(uint32_t previous, uint32_t codePoint, double size);
  // Coverage of one glyph: width x height bytes, placed at (left, -top) from the pen on the baseline.
  struct Glyph {
    int width = 0, height = 0, left = 0, top = 0;
    std::vector<uint8_t> coverage;
  };
  const Glyph& glyph(uint32_t codePoint, double size);

 private:
  Font() = default;
  void setSize(double size);

  // What keeps the bytes FreeType reads valid.
  std::shared_ptr<const void> _bytesOwner;
  void* _face = nullptr;  // FT_Face
  std::string _name;
  double _currentSize = -1;
  struct CacheKey {
    uint32_t cp;
    int size64;
    bool operator==(const CacheKey&) const = default;
  };
  struct KeyHash {
    size_t operator()(const CacheKey& k) const {
      return std::hash<uint64_t>()((uint64_t(k.cp) << 32) | uint32_t(k.size64));
    }
  };
  std::unordered_map<CacheKey, Glyph, KeyHash> _glyphs;
};

}  // namespace scene::text
