/*
 * Breaks a UTF-8 text into lines, measures them and paints them into an image that the renderer
 * draws as a quad. Setters store their value and mark the layout, the raster or both as out of
 * date. `layout` does its work only when marked and then forces a repaint; `raster` calls it
 * first, so lines and box are current before pixels are drawn. The box is kept in unscaled units,
 * and the width and height accessors convert by the object's scale.
 */
#include "scene/text/TextField.h"

#include <algorithm>
#include <cmath>

#include "scene/gl/Renderer.h"
#include "scene/text/Font.h"

namespace scene::text {

namespace {

// Empty border on each side of the box, so lines have the box width less 4.
constexpr double kGutter = 2;

// A malformed sequence gives U+FFFD and decoding resumes at the very next byte, so one bad byte
// does not swallow the valid characters after it. E2 82 AC goes through 0x2 and 0x82 to 0x20AC.
std::u32string decodeUtf8(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    uint32_t cp;
    int extra;
    if (c < 0x80) {
      cp = c;
      extra = 0;
    } else if ((c >> 5) == 6) {
      cp = c & 0x1F;
      extra = 1;
    } else if ((c >> 4) == 14) {
      cp = c & 0x0F;
      extra = 2;
    } else if ((c >> 3) == 30) {
      cp = c & 0x07;
      extra = 3;
    } else {
      ++i;
      out.push_back(0xFFFD);
      continue;
    }
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      // The bounds test comes first, so a sequence cut off by the end of the string counts as
      // malformed.
      if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) >> 6) != 2) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

}  // namespace

TextField::TextField() = default;
TextField::~TextField() = default;

// A name that is not registered falls back to the first registered font. The result is null only
// with an empty registry; the layout then measures zero and nothing is painted.
std::shared_ptr<Font> TextField::font() const {
  if (_format.font)
    if (auto f = Font::find(*_format.font)) return f;
  auto all = Font::enumerateFonts();
  return all.empty() ? nullptr : all.front();
}

double TextField::size() const { return _format.size.value_or(12); }

const std::string& TextField::set_text(const std::string& t) {
  _text = t;
  // New text starts from the default format, which drops what `setTextFormat` had changed.
  _format = _defaultFormat;
  _layoutDirty = _rasterDirty = true;
  layout();
  return _text;
}

// Leaves the current text alone: the default reaches `_format` at the next `set_text`, so it has
// to be set before the text.
void TextField::set_defaultTextFormat(const TextFormat& f) {
  TextFormat merged = _defaultFormat;
  merged.merge(f);
  _defaultFormat = merged;
}

void TextField::setTextFormat(const TextFormat& f) {
  _format.merge(f);
  _layoutDirty = _rasterDirty = true;
  layout();
}

uint32_t TextField::get_textColor() const { return _format.color.value_or(_defaultFormat.color.value_or(0)); }

uint32_t TextField::set_textColor(uint32_t rgb) {
  _format.color = rgb & 0xFFFFFF;
  _defaultFormat.color = rgb & 0xFFFFFF;
  // Colour changes no measurement, so a repaint is enough.
  _rasterDirty = true;
  return rgb;
}

void TextField::set_autoSize(TextFieldAutoSize a) {
  _autoSize = a;
  _layoutDirty = true;
  layout();
}

void TextField::set_wordWrap(bool w) {
  _wordWrap = w;
  _layoutDirty = true;
  layout();
}

double TextField::get_width() {
  layout();
  return _boxWidth * std::abs(get_scaleX());
}
double TextField::get_height() {
  layout();
  return _boxHeight * std::abs(get_scaleY());
}

double TextField::set_width(double v) {
  double s = std::abs(get_scaleX());
  // At a scale of 2, a width of 200 is stored as 100, and the getter gives 200 again. With a scale
  // of 0 the value is stored undivided.
  _boxWidth = std::max(0.0, s == 0 ? v : v / s);
  _layoutDirty = _rasterDirty = true;
  layout();
  return v;
}

double TextField::set_height(double v) {
  double s = std::abs(get_scaleY());
  _boxHeight = std::max(0.0, s == 0 ? v : v / s);
  // Line breaking does not depend on the height, so only the image is redone.
  _rasterDirty = true;
  return v;
}

double TextField::get_textWidth() {
  layout();
  return _textWidth;
}
double TextField::get_textHeight() {
  layout();
  return _textHeight;
}
int TextField::get_numLines() {
  layout();
  return int(_lines.size());
}

void TextField::layout() {
  if (!_layoutDirty) return;
  _layoutDirty = false;
  _rasterDirty = true;
  _lines.clear();
  _textWidth = _textHeight = 0;
  auto f = font();
  double sz = size();
  if (f) {
    auto m = f->metrics(sz);
    _ascent = m.ascent;
    // Leading is added to each line, the last one included, and so counts in the text height.
    _lineHeight = m.lineHeight + _format.leading.value_or(0);
  } else {
    _ascent = _lineHeight = 0;
  }
  std::u32string all = decodeUtf8(_text);
  double limit = _boxWidth - 2 * kGutter;
  auto widthOf = [&](const std::u32string& s) {
    double w = 0;
    uint32_t prev = 0;
    if (!f) return 0.0;
    for (char32_t c : s) {
      w += f->advance(prev, c, sz);
      prev = c;
    }
    return w;
  };
  // Paragraphs at line feeds (CR, LF or CR LF).
  std::vector<std::u32string> paragraphs(1);
  for (size_t i = 0; i < all.size(); ++i) {
    char32_t c = all[i];
    if (c == U'\r' || c == U'\n') {
      // Skips the LF of a CR LF pair, which would otherwise give an extra empty line.
      if (c == U'\r' && i + 1 < all.size() && all[i + 1] == U'\n') ++i;
      paragraphs.emplace_back();
    } else {
      paragraphs.back().push_back(c);
    }
  }
  // Empty text has no lines at all, whereas a single line feed makes two empty ones.
  if (all.empty()) paragraphs.clear();
  for (auto& para : paragraphs) {
    if (!_wordWrap || !f) {
      _lines.push_back({para, widthOf(para)});
      continue;
    }
    // Break at spaces; a word longer than the line is broken where it overflows.
    std::u32string line;
    size_t i = 0;
    // With `<=`, an empty paragraph still passes through once and yields its empty line, and a
    // trailing space yields a last empty word.
    while (i <= para.size()) {
      size_t end = para.find(U' ', i);
      if (end == std::u32string::npos) end = para.size();
      std::u32string word = para.substr(i, end - i);
      std::u32string candidate = line.empty() ? word : line + U' ' + word;
      // The space is kept only if the word fits behind it; at a break it is dropped. A word on an
      // empty line is taken even when too long, and the loop below splits it.
      if (line.empty() || widthOf(candidate) <= limit) {
        line = candidate;
      } else {
        _lines.push_back({line, widthOf(line)});
        line = word;
      }
      // Cuts off the longest prefix that fits, but at least one character, so the loop ends even
      // when the limit is zero or negative. With characters 10 wide and a limit of 35, an 8-letter
      // word becomes 3, 3 and 2. The rest stays in `line` for the next word to join.
      while (widthOf(line) > limit && line.size() > 1) {
        size_t cut = line.size() - 1;
        while (cut > 1 && widthOf(line.substr(0, cut)) > limit) --cut;
        _lines.push_back({line.substr(0, cut), widthOf(line.substr(0, cut))});
        line = line.substr(cut);
      }
      i = end + 1;
      if (end == para.size()) break;
    }
    _lines.push_back({line, widthOf(line)});
  }
  for (auto& l : _lines) _textWidth = std::max(_textWidth, l.width);
  _textHeight = _lines.empty() ? 0 : _lineHeight * double(_lines.size());
  if (_autoSize != TextFieldAutoSize::NONE) {
    // Wrapped text keeps its width, since the lines were broken to it, and only the height follows
    // the text. Unwrapped text 57.3 wide gets a box of 62.
    double newWidth = _wordWrap ? _boxWidth : std::ceil(_textWidth + 2 * kGutter);
    double newHeight = std::ceil(_textHeight + 2 * kGutter);
    // Keeps the centre or the right edge in place while the box changes: from 100 to 60 wide, x
    // moves by 20 for CENTER and 40 for RIGHT.
    double dx = 0;
    if (!_wordWrap) {
      if (_autoSize == TextFieldAutoSize::CENTER)
        dx = (_boxWidth - newWidth) / 2;
      else if (_autoSize == TextFieldAutoSize::RIGHT)
        dx = _boxWidth - newWidth;
    }
    _boxWidth = newWidth;
    _boxHeight = newHeight;
    // `dx` is in the field's own units and x in its parent's, hence the scale.
    if (dx != 0) set_x(get_x() + dx * get_scaleX());
  }
}

geom::Rectangle TextField::contentBounds() {
  layout();
  return {0, 0, _boxWidth, _boxHeight};
}

bool TextField::hitContent(double x, double y) { return contentBounds().contains(x, y); }

void TextField::raster() {
  layout();
  if (!_rasterDirty && _image) return;
  _rasterDirty = false;
  int w = std::max(0, int(std::ceil(_boxWidth))), h = std::max(0, int(std::ceil(_boxHeight)));
  // An image of the right size is cleared and reused; otherwise a new one is made.
  if (!_image || _image->get_width() != w || _image->get_height() != h)
    _image = std::make_shared<display::BitmapData>(w, h, true, 0);
  else
    _image->fillRect(_image->get_rect(), 0);
  auto f = font();
  // The image exists and is blank by now, so `renderContent` still has something to hand over.
  if (!f || w == 0 || h == 0) return;
  double sz = size();
  uint32_t rgb = get_textColor();
  uint8_t cr = (rgb >> 16) & 0xFF, cg = (rgb >> 8) & 0xFF, cb = rgb & 0xFF;
  auto& px = _image->mutablePixels();
  double avail = _boxWidth - 2 * kGutter;
  TextFormatAlign align = _format.align.value_or(TextFormatAlign::LEFT);
  // Glyphs are placed from the baseline, which lies one ascent below the top of the line.
  double baseline = kGutter + _ascent;
  for (auto& line : _lines) {
    double pen = kGutter;
    if (align == TextFormatAlign::CENTER)
      pen += std::floor((avail - line.width) / 2);
    else if (align == TextFormatAlign::RIGHT)
      pen += avail - line.width;
    uint32_t prev = 0;
    for (char32_t c : line.chars) {
      double adv = f->advance(prev, c, sz);
      // Kerning moves the glyph itself, so it is applied before drawing and the plain advance
      // after it. With an advance of 10 and kerning of -1, the pen goes back 1, draws, then moves
      // on 10; the sum matches the width `layout` measured.
      double kern = prev ? adv - f->advance(0, c, sz) : 0;
      pen += kern;
      const Font::Glyph& g = f->glyph(c, sz);
      // `top` counts upwards from the baseline while y grows downwards, so it is subtracted.
      int ox = int(std::lround(pen)) + g.left, oy = int(std::lround(baseline)) - g.top;
      for (int gy = 0; gy < g.height; ++gy) {
        int y = oy + gy;
        // Text may be larger than its box; pixels outside the image are skipped here and for x
        // below.
        if (y < 0 || y >= h) continue;
        for (int gx = 0; gx < g.width; ++gx) {
          int x = ox + gx;
          if (x < 0 || x >= w) continue;
          uint32_t a = g.coverage[size_t(gy) * g.width + gx];
          if (!a) continue;
          uint8_t* d = &px[(size_t(y) * w + x) * 4];
          uint32_t inv = 255 - a;
          // Blends over pixels whose colour is already multiplied by alpha, so overlapping glyphs
          // add up properly. The 127 rounds to nearest: white at coverage 128 on an empty pixel
          // gives 128 in all four bytes. Each sum stays within 255, because the old value is
          // scaled by 255 - a.
          d[0] = uint8_t((cr * a + 127) / 255 + (d[0] * inv + 127) / 255);
          d[1] = uint8_t((cg * a + 127) / 255 + (d[1] * inv + 127) / 255);
          d[2] = uint8_t((cb * a + 127) / 255 + (d[2] * inv + 127) / 255);
          d[3] = uint8_t(a + (d[3] * inv + 127) / 255);
        }
      }
      pen += adv - kern;
      prev = c;
    }
    baseline += _lineHeight;
  }
}

void TextField::renderContent(gl::RenderContext& ctx) {
  // Brings layout and image up to date even when the context has no renderer.
  raster();
  if (ctx.renderer) ctx.renderer->bitmapQuad(_image, false, ctx);
}

}  // namespace scene::text
