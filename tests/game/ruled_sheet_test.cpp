// A ruled sheet found in an image: one opaque colour crossed by whole rows and columns of others.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/RuledSheet.h"
#include "scene/display/BitmapData.h"

namespace {

using game::RuledSheet;
using scene::display::BitmapData;

// Builds small bitmaps in memory and checks what RuledSheet::of makes of a region in them. A
// proper sheet must come back as its origin and a list of rectangles, paper first, then columns,
// then rows; anything else must give no value. Both tests draw through the same helper, which
// paints a good sheet and then applies an optional change to it.
constexpr uint32_t PAPER = 0xFFF5F5F8, LINE = 0xFFEFEFF3, INK = 0xFF203040, BORDER = 0xFFA8ACC4;

// A 12 x 10 image: a border around a sheet from (2, 1) to (10, 9), ruled on column 5 and rows 3
// and 6, the crossings the line colour; then the change.
std::shared_ptr<BitmapData> image(const std::function<void(BitmapData&)>& change = nullptr) {
  auto bitmap = std::make_shared<BitmapData>(12, 10, true, BORDER);
  for (int y = 1; y < 9; ++y)
    for (int x = 2; x < 10; ++x) bitmap->setPixel32(x, y, x == 5 || y == 3 || y == 6 ? LINE : PAPER);
  // Runs last so that a change can overwrite paper, lines or border; an empty function leaves the
  // image as painted.
  if (change) change(*bitmap);
  return bitmap;
}

TEST(RuledSheet, TheSheetIsItsPaperThenItsLines) {
  const auto sheet = RuledSheet::of(*image(), 2, 1, 8, 8);
  ASSERT_TRUE(sheet.has_value());
  EXPECT_EQ(sheet->x, 2);
  EXPECT_EQ(sheet->y, 1);
  // Fatal on a mismatch, because the loop below indexes four entries.
  ASSERT_EQ(sheet->rectangles.size(), 4u);
  const RuledSheet::Rectangle want[] = {
      {2, 1, 8, 8, PAPER}, {5, 1, 1, 8, LINE}, {2, 3, 8, 1, LINE}, {2, 6, 8, 1, LINE}};
  for (std::size_t i = 0; i < 4; ++i) {
    const auto& r = sheet->rectangles[i];
    // 64-bit elements hold the coordinates and an opaque colour alike: 0xFFF5F5F8 does not fit a
    // signed 32-bit int.
    EXPECT_EQ(std::vector<int64_t>({r.x, r.y, r.width, r.height, r.argb}),
              std::vector<int64_t>({want[i].x, want[i].y, want[i].width, want[i].height, want[i].argb}))
        << "rectangle " << i;
  }
  // A line of a colour of its own (below the rows), and a sheet without lines.
  const auto inked = RuledSheet::of(*image([](BitmapData& b) {
    for (int y = 7; y < 9; ++y) b.setPixel32(8, y, INK);
  }),
                                    2, 7, 8, 2);
  ASSERT_TRUE(inked.has_value());
  ASSERT_EQ(inked->rectangles.size(), 3u);
  EXPECT_EQ(inked->rectangles[2].x, 8);
  EXPECT_EQ(inked->rectangles[2].argb, INK);
  // Columns 6 to 7 and rows 4 to 5 lie between the lines, so only the paper's rectangle is left.
  const auto blank = RuledSheet::of(*image(), 6, 4, 2, 2);
  ASSERT_TRUE(blank.has_value());
  EXPECT_EQ(blank->rectangles.size(), 1u);
}

TEST(RuledSheet, AnythingElseIsNoSheet) {
  struct Case {
    std::string what;
    std::function<void(BitmapData&)> change;
    int x, y, width, height;
  };
  const std::vector<Case> cases = {
      {"a stray pixel", [](BitmapData& b) { b.setPixel32(7, 7, INK); }, 2, 1, 8, 8},
      {"a line broken off", [](BitmapData& b) { b.setPixel32(5, 8, PAPER); }, 2, 1, 8, 8},
      {"a crossing of another colour", [](BitmapData& b) { b.setPixel32(5, 3, INK); }, 2, 1, 8, 8},
      {"translucent paper",
       [](BitmapData& b) {
         for (int y = 1; y < 9; ++y)
           for (int x = 2; x < 10; ++x)
             if (b.getPixel32(x, y) == PAPER) b.setPixel32(x, y, 0x80F5F5F8);
       },
       2, 1, 8, 8},
      {"a translucent line",
       [](BitmapData& b) {
         // Rows 3 and 6 keep their line colour at the crossings, so those rows stay whole and
         // opaque.
         for (int y = 1; y < 9; ++y) b.setPixel32(8, y, y == 3 || y == 6 ? LINE : 0x80203040);
       },
       2, 1, 8, 8},
      {"the border taken in", nullptr, 1, 1, 9, 8},
      {"the top-left pixel on a line", nullptr, 5, 1, 5, 8},
      {"outside the image", nullptr, 4, 2, 9, 8},
      {"empty", nullptr, 2, 1, 0, 8},
  };
  // Each case gets a fresh image, so no change carries over to the next. In "outside the image"
  // only the width is too large: 4 + 9 = 13 passes the 12 columns, while 2 + 8 = 10 just fits.
  for (const Case& c : cases)
    EXPECT_FALSE(RuledSheet::of(*image(c.change), c.x, c.y, c.width, c.height).has_value()) << c.what;
}

}  // namespace
