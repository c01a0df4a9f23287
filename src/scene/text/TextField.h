#pragma once

#include <memory>
#include <string>
#include <vector>

#include "scene/display/BitmapData.h"
#include "scene/display/DisplayObject.h"
#include "scene/text/TextFormat.h"

namespace scene::text {

class Font;

// Numbering of the auto-size modes.
enum class TextFieldAutoSize { CENTER = 0, LEFT = 1, NONE = 2, RIGHT = 3 };

// A box of text drawn with a registered font. The text sits 2 pixels inside the box on every side;
// lines break at line feeds and, with wordWrap, at spaces before they pass the box's width. With
// autoSize the box follows the text: its width (unless wordWrap) and its height become the text's
// size plus the margins, keeping its left edge, centre or right edge. Text outside the box is cut.
class TextField : public display::InteractiveObject {
 public:
  TextField();
  ~TextField() override;

  const std::string& get_text() const { return _text; }
  // Sets the text in the default format.
  const std::string& set_text(const std::string& t);

  const TextFormat& get_defaultTextFormat() const { return _defaultFormat; }
  void set_defaultTextFormat(const TextFormat& f);
  // Formats the whole text (values the format leaves unset stay).
  void setTextFormat(const TextFormat& f);
  uint32_t get_textColor() const;
  // Colours the whole text and the default format.
  uint32_t set_textColor(uint32_t rgb);

  TextFieldAutoSize get_autoSize() const { return _autoSize; }
  void set_autoSize(TextFieldAutoSize a);
  bool get_wordWrap() const { return _wordWrap; }
  void set_wordWrap(bool w);
  bool get_multiline() const { return _multiline; }
  void set_multiline(bool m) { _multiline = m; }
  bool get_selectable() const { return _selectable; }
  void set_selectable(bool s) { _selectable = s; }
  bool get_embedFonts() const { return _embedFonts; }
  void set_embedFonts(bool e) { _embedFonts = e; }

  // The box size (in the parent's units: scaled).
  double get_width() override;
  double set_width(double v) override;
  double get_height() override;
  double set_height(double v) override;
  // Size of the laid-out text, without the margins.
  double get_textWidth();
  double get_textHeight();
  int get_numLines();

 protected:
  geom::Rectangle contentBounds() override;
  bool hitContent(double x, double y) override;
  void renderContent(gl::RenderContext& ctx) override;

 private:
  struct Line {
    std::u32string chars;
    double width = 0;
  };
  void layout();
  void raster();
  std::shared_ptr<Font> font() const;
  double size() const;

  std::string _text;
  TextFormat _defaultFormat;
  TextFormat _format;
  TextFieldAutoSize _autoSize = TextFieldAutoSize::NONE;
  bool _wordWrap = false, _multiline = false, _selectable = true, _embedFonts = false;
  double _boxWidth = 100, _boxHeight = 100;
  bool _layoutDirty = true, _rasterDirty = true;
  std::vector<Line> _lines;
  double _textWidth = 0, _textHeight = 0, _lineHeight = 0, _ascent = 0;
  display::BitmapDataPtr _image;
};

}  // namespace scene::text
