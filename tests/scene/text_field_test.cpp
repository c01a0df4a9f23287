#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <tuple>

#include "render_support.h"
#include "scene/display/Stage.h"
#include "scene/text/Font.h"
#include "scene/text/TextField.h"

using namespace scene::display;
using namespace scene::text;

namespace {

std::shared_ptr<Font> roundSans() {
  static std::shared_ptr<Font> font = [] {
    std::ifstream in(std::string(KESTRUNE_SOURCE_DIR) + "/src/gx/assets/fonts/roundsans.ttf", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto f = Font::fromBytes(std::move(bytes));
    if (f) Font::registerFont(f, "Round Sans");
    return f;
  }();
  return font;
}

std::shared_ptr<TextField> field(const std::string& text, double size = 16, uint32_t color = 0xFFFFFF) {
  auto tf = std::make_shared<TextField>();
  tf->set_embedFonts(true);
  tf->set_selectable(false);
  tf->set_defaultTextFormat(TextFormat("Round Sans", size, color));
  tf->set_text(text);
  return tf;
}

// Bounding box of the pixels that differ from the background.
struct Ink {
  int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1, count = 0;
};
Ink inkOf(const BitmapData& frame, scene_test::Rgba bg) {
  Ink ink;
  for (int y = 0; y < frame.get_height(); ++y)
    for (int x = 0; x < frame.get_width(); ++x) {
      auto p = scene_test::px(frame, x, y);
      if (p.r == bg.r && p.g == bg.g && p.b == bg.b) continue;
      ink.minX = std::min(ink.minX, x);
      ink.maxX = std::max(ink.maxX, x);
      ink.minY = std::min(ink.minY, y);
      ink.maxY = std::max(ink.maxY, y);
      ++ink.count;
    }
  return ink;
}

}  // namespace

// A font read where its bytes are holds their owner for as long as it lives, and draws the glyphs
// a font given its own copy draws.
TEST(Font, ReadInPlaceHoldsItsBytesAndDrawsTheSameGlyphs) {
  std::ifstream in(std::string(KESTRUNE_SOURCE_DIR) + "/src/gx/assets/fonts/roundsans.ttf", std::ios::binary);
  auto bytes = std::make_shared<const std::vector<uint8_t>>((std::istreambuf_iterator<char>(in)),
                                                            std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes->empty());
  std::weak_ptr<const std::vector<uint8_t>> watched = bytes;
  auto inPlace = Font::fromBytes(std::span<const uint8_t>(bytes->data(), bytes->size()), bytes);
  auto copied = Font::fromBytes(std::vector<uint8_t>(*bytes));
  ASSERT_TRUE(inPlace && copied);
  bytes.reset();
  EXPECT_FALSE(watched.expired());
  EXPECT_EQ(inPlace->get_fontName(), copied->get_fontName());
  for (uint32_t codePoint : {uint32_t('A'), uint32_t('g'), uint32_t(0xE9)}) {
    const Font::Glyph& a = inPlace->glyph(codePoint, 24);
    const Font::Glyph& b = copied->glyph(codePoint, 24);
    EXPECT_GT(a.width, 0) << codePoint;
    EXPECT_EQ(std::tie(a.width, a.height, a.left, a.top), std::tie(b.width, b.height, b.left, b.top)) << codePoint;
    EXPECT_EQ(a.coverage, b.coverage) << codePoint;
  }
  inPlace.reset();
  EXPECT_TRUE(watched.expired());
  EXPECT_EQ(Font::fromBytes(std::span<const uint8_t>(), nullptr), nullptr);
}

TEST(TextFieldLayout, MeasuresAndSizesItsBox) {
  ASSERT_TRUE(roundSans());
  EXPECT_EQ(roundSans()->get_fontName(), "Comfortaa");
  EXPECT_EQ(Font::find("Round Sans"), roundSans());

  auto tf = field("Hello");
  EXPECT_DOUBLE_EQ(tf->get_width(), 100);  // default box
  double w = tf->get_textWidth(), h = tf->get_textHeight();
  EXPECT_GT(w, 20);
  EXPECT_LT(w, 80);
  EXPECT_GT(h, 12);
  EXPECT_LT(h, 30);

  // Longer text is wider; two lines are twice as high.
  auto longer = field("Hello Hello");
  EXPECT_GT(longer->get_textWidth(), 1.8 * w);
  auto twoLines = field("Hello\nHello");
  EXPECT_EQ(twoLines->get_numLines(), 2);
  EXPECT_NEAR(twoLines->get_textHeight(), 2 * h, 1e-9);

  // Auto-size keeps the left edge, the centre or the right edge.
  struct Case {
    TextFieldAutoSize mode;
    double wantX;
  } cases[] = {{TextFieldAutoSize::LEFT, 10},
               {TextFieldAutoSize::CENTER, 10 + (100 - std::ceil(w + 4)) / 2},
               {TextFieldAutoSize::RIGHT, 10 + 100 - std::ceil(w + 4)},
               {TextFieldAutoSize::NONE, 10}};
  for (auto& c : cases) {
    auto f = field("Hello");
    f->set_x(10);
    f->set_autoSize(c.mode);
    EXPECT_DOUBLE_EQ(f->get_x(), c.wantX) << int(c.mode);
    if (c.mode != TextFieldAutoSize::NONE) {
      EXPECT_DOUBLE_EQ(f->get_width(), std::ceil(w + 4));
      EXPECT_DOUBLE_EQ(f->get_height(), std::ceil(h + 4));
    }
  }

  // Word wrap breaks at spaces within the box; auto-size then grows only the height.
  auto wrapped = field("one two three four five six seven");
  wrapped->set_width(60);
  wrapped->set_wordWrap(true);
  wrapped->set_autoSize(TextFieldAutoSize::LEFT);
  EXPECT_GT(wrapped->get_numLines(), 2);
  EXPECT_LE(wrapped->get_textWidth(), 56);
  EXPECT_DOUBLE_EQ(wrapped->get_width(), 60);
  EXPECT_NEAR(wrapped->get_height(), std::ceil(wrapped->get_numLines() * h + 4), 1e-9);

  // Width follows the scale; a field scaled after its width was set keeps its box.
  auto scaled = field("x");
  scaled->set_width(50);
  scaled->set_scaleX(2);
  EXPECT_DOUBLE_EQ(scaled->get_width(), 100);

  // A field with no font registered under its name uses the first registered font.
  auto fallback = std::make_shared<TextField>();
  fallback->set_defaultTextFormat(TextFormat("No Such Font", 16));
  fallback->set_text("Hello");
  EXPECT_DOUBLE_EQ(fallback->get_textWidth(), w);
}

TEST(TextFieldRender, PixelsStayInsideTheBox) {
  REQUIRE_GL();
  ASSERT_TRUE(roundSans());
  auto stage = std::make_shared<Stage>(200, 100, 0x000000);
  auto tf = field("Hello World, this text is far too long for its box", 20, 0xFFFFFF);
  tf->set_x(30);
  tf->set_y(20);
  tf->set_width(80);
  tf->set_height(30);
  stage->addChild(tf);
  scene::gl::Renderer renderer;
  auto frame = scene_test::drawStage(*stage, renderer);
  Ink ink = inkOf(*frame, {0, 0, 0, 255});
  EXPECT_GT(ink.count, 50);
  EXPECT_GE(ink.minX, 30);
  EXPECT_LT(ink.maxX, 110);
  EXPECT_GE(ink.minY, 20);
  EXPECT_LT(ink.maxY, 50);
  EXPECT_LE(ink.minX, 34);  // the text starts at the left margin

  // Colour and alignment: a short red word centred in a wide box.
  stage->removeChildren();
  auto centred = field("Hi", 20, 0xFF0000);
  TextFormat fmt("Round Sans", 20, 0xFF0000);
  fmt.align = TextFormatAlign::CENTER;
  centred->set_defaultTextFormat(fmt);
  centred->set_text("Hi");
  centred->set_width(200);
  stage->addChild(centred);
  frame = scene_test::drawStage(*stage, renderer);
  ink = inkOf(*frame, {0, 0, 0, 255});
  ASSERT_GT(ink.count, 0);
  EXPECT_NEAR((ink.minX + ink.maxX) / 2.0, 100, 4);
  bool onlyRed = true;
  for (int y = ink.minY; y <= ink.maxY; ++y)
    for (int x = ink.minX; x <= ink.maxX; ++x) {
      auto p = scene_test::px(*frame, x, y);
      onlyRed = onlyRed && p.g == 0 && p.b == 0;
    }
  EXPECT_TRUE(onlyRed);
  // textColor recolours the text already set.
  centred->set_textColor(0x00FF00);
  frame = scene_test::drawStage(*stage, renderer);
  int green = 0, red = 0;
  for (int y = ink.minY; y <= ink.maxY; ++y)
    for (int x = ink.minX; x <= ink.maxX; ++x) {
      auto p = scene_test::px(*frame, x, y);
      green += p.g > 0;
      red += p.r > 0;
    }
  EXPECT_GT(green, 20);
  EXPECT_EQ(red, 0);
}
