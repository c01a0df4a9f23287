/*
 * Opens font bytes with FreeType, keeps a process-wide list of named fonts, and answers metrics,
 * advances and glyph bitmaps. A FreeType face has one current size, so calls that depend on it go
 * through `setSize` first, and rendered glyphs are cached per code point and size. The library
 * handle, the registry and the faces are used without locking, so callers have to keep to one
 * thread at a time.
 */
#include "scene/text/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <map>

#include "hostkit/utils/Assets.h"

namespace scene::text {

namespace {

// Made on first use and not released, so fonts still in the static registry at exit can close
// their faces.
FT_Library library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    FT_Init_FreeType(&l);
    return l;
  }();
  return lib;
}

// A vector keeps the order of registration, and the first entry serves as fallback font for text
// fields.
struct Registry {
  std::vector<std::pair<std::string, std::shared_ptr<Font>>> fonts;
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

Font::~Font() {
  // Runs before the members are destroyed, so `_bytesOwner` still holds the bytes while the face
  // closes. The face is null when opening failed.
  if (_face) FT_Done_Face(static_cast<FT_Face>(_face));
}

std::shared_ptr<Font> Font::fromBytes(std::vector<uint8_t> bytes) {
  // The vector is moved to its final place first; only then is the span taken, so it points at the
  // memory the font will hold.
  auto held = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
  return fromBytes(std::span<const uint8_t>(held->data(), held->size()), held);
}

std::shared_ptr<Font> Font::fromBytes(std::span<const uint8_t> bytes, std::shared_ptr<const void> owner) {
  if (bytes.empty() || !library()) return nullptr;
  std::shared_ptr<Font> f(new Font());
  f->_bytesOwner = std::move(owner);
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library(), bytes.data(), FT_Long(bytes.size()), 0, &face) != 0) return nullptr;
  f->_face = face;
  f->_name = face->family_name ? face->family_name : "";
  return f;
}

bool Font::registerAsset(std::string_view id, const std::string& name) {
  auto held = hostkit::utils::Assets::getHeldBytes(id);
  auto font = fromBytes(held.bytes, std::move(held.owner));
  if (font) registerFont(font, name);
  return font != nullptr;
}

void Font::registerFont(const std::shared_ptr<Font>& font, const std::string& name) {
  if (!font) return;
  std::string key = name.empty() ? font->_name : name;
  auto& fonts = registry().fonts;
  // Replacing in place keeps the entry's position in the order; whoever holds the earlier font can
  // go on using it.
  for (auto& entry : fonts) {
    if (entry.first == key) {
      entry.second = font;
      return;
    }
  }
  fonts.emplace_back(key, font);
}

std::shared_ptr<Font> Font::find(const std::string& name) {
  for (auto& entry : registry().fonts)
    if (entry.first == name) return entry.second;
  return nullptr;
}

std::vector<std::shared_ptr<Font>> Font::enumerateFonts() {
  std::vector<std::shared_ptr<Font>> out;
  for (auto& entry : registry().fonts) out.push_back(entry.second);
  return out;
}

void Font::clearRegistry() { registry().fonts.clear(); }

void Font::setSize(double size) {
  if (size == _currentSize) return;
  FT_Face face = static_cast<FT_Face>(_face);
  // FreeType takes sizes in 1/64 point, and at 72 dpi a point is a pixel: 12.5 becomes 800.
  FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(size * 64)), 72, 72);
  _currentSize = size;
}

Font::Metrics Font::metrics(double size) {
  FT_Face face = static_cast<FT_Face>(_face);
  // Scaling the design units avoids FreeType's rounding to whole pixels: an ascender of 1854 in an
  // em of 2048 gives 14.484375 at size 16. Descenders are negative below the baseline, hence the
  // sign change.
  if (FT_IS_SCALABLE(face)) {
    double scale = size / face->units_per_EM;
    double ascent = face->ascender * scale, descent = -face->descender * scale;
    return {ascent, descent, ascent + descent};
  }
  setSize(size);
  double ascent = face->size->metrics.ascender / 64.0, descent = -face->size->metrics.descender / 64.0;
  return {ascent, descent, ascent + descent};
}

// FreeType's distances are in 1/64 pixel, so 640 means 10. The kerning of the pair is included in
// the result, although it belongs in front of this glyph; `TextField::raster` takes it apart
// again.
double Font::advance(uint32_t previous, uint32_t codePoint, double size) {
  FT_Face face = static_cast<FT_Face>(_face);
  setSize(size);
  FT_UInt index = FT_Get_Char_Index(face, codePoint);
  double adv = 0;
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) == 0) adv = face->glyph->advance.x / 64.0;
  if (previous && FT_HAS_KERNING(face)) {
    FT_Vector k;
    if (FT_Get_Kerning(face, FT_Get_Char_Index(face, previous), index, FT_KERNING_DEFAULT, &k) == 0) adv += k.x / 64.0;
  }
  return adv;
}

const Font::Glyph& Font::glyph(uint32_t codePoint, double size) {
  // Sizes are told apart to 1/64 pixel, so 12 and 12.001 share one entry.
  CacheKey key{codePoint, int(std::lround(size * 64))};
  auto it = _glyphs.find(key);
  if (it != _glyphs.end()) return it->second;
  Glyph g;
  FT_Face face = static_cast<FT_Face>(_face);
  setSize(size);
  // A glyph that fails to load is cached empty and is not tried again.
  if (FT_Load_Char(face, codePoint, FT_LOAD_RENDER) == 0) {
    FT_Bitmap& bm = face->glyph->bitmap;
    g.width = int(bm.width);
    g.height = int(bm.rows);
    g.left = face->glyph->bitmap_left;
    g.top = face->glyph->bitmap_top;
    g.coverage.resize(size_t(g.width) * g.height);
    for (int y = 0; y < g.height; ++y) {
      const unsigned char* row = bm.buffer + y * bm.pitch;
      for (int x = 0; x < g.width; ++x) {
        uint8_t v;
        // Monochrome rows pack eight pixels to a byte, highest bit first: x = 10 is bit 0x20 of
        // byte 1.
        if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
          v = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        else
          v = row[x];
        g.coverage[size_t(y) * g.width + x] = v;
      }
    }
  }
  // References into an unordered_map survive later insertions, so the result stays valid while
  // more glyphs are added.
  return _glyphs.emplace(key, std::move(g)).first->second;
}

}  // namespace scene::text
