// Debugger text fields: position, font, size, colour and opacity from one
// ARGB value.
#include "gx/system/debug/DebuggerUtil.h"

#include <gtest/gtest.h>

#include "debug_support.h"

namespace {

using gx::system::debug::DebuggerUtil;

// Adds nothing of its own to DebugTest; it only gives these tests a separate suite name.
class DebuggerUtilTest : public debug_test::DebugTest {};

TEST_F(DebuggerUtilTest, FieldsTakeTheDebuggerLook) {
  struct Case {
    double x, y;
    uint32_t color;
    int size;
    uint32_t rgb;
    double alpha;
  };
  // The top byte of the colour becomes the opacity and the low three bytes the text colour.
  // 0x80112233 gives alpha 0x80 / 255 = 128 / 255, about 0.502, and colour 0x112233. With a top
  // byte of 0 the field is fully transparent but still keeps its red.
  const Case cases[] = {
      {0, 0, 0xFFFFFFFF, 12, 0xFFFFFF, 1.0},
      {2, -1, 0x80112233, 10, 0x112233, 128 / 255.0},
      {5, 5, 0x00FF0000, 12, 0xFF0000, 0.0},
  };
  for (const Case& c : cases) {
    auto field = DebuggerUtil::createTextField(c.x, c.y, c.color, c.size);
    EXPECT_EQ(field->get_x(), c.x);
    EXPECT_EQ(field->get_y(), c.y);
    EXPECT_EQ(field->get_defaultTextFormat().font, "Round Sans");
    EXPECT_EQ(field->get_defaultTextFormat().size, c.size);
    EXPECT_EQ(field->get_defaultTextFormat().color, c.rgb);
    // The opacity is a byte divided by 255, so it is compared with a tolerance, not exactly.
    EXPECT_NEAR(field->get_alpha(), c.alpha, 1e-9);
    EXPECT_FALSE(field->get_multiline());
    EXPECT_FALSE(field->get_wordWrap());
    EXPECT_FALSE(field->get_selectable());
    EXPECT_TRUE(field->get_embedFonts());
    EXPECT_EQ(field->get_autoSize(), scene::text::TextFieldAutoSize::LEFT);
  }
  // Without arguments the call relies on the default position, colour and size.
  auto field = DebuggerUtil::createTextField();
  field->set_text("Tools");
  EXPECT_GT(field->get_textWidth(), 10);  // drawn with the registered debugger font
}

}  // namespace
