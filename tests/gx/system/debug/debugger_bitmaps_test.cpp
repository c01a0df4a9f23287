// The debugger's embedded images: each class decodes its own resource, the
// construction values are ignored but the transparency flag, and an unknown
// resource leaves an empty bitmap.
#include "gx/system/debug/DebuggerBitmaps.h"

#include <gtest/gtest.h>

#include <string>

#include "support/embedded_assets.h"

namespace {

namespace debug = gx::system::debug;
namespace tools = gx::system::debug::interaction::tools;

template <class G>
void expectSize(int width, int height) {
  // None of the expected images is 100 by 50, so a class that took its size from the arguments
  // would fail here. The resource name in the message tells which class it was.
  G bitmap(100, 50);
  EXPECT_EQ(bitmap.get_width(), width) << G::resourceName;
  EXPECT_EQ(bitmap.get_height(), height) << G::resourceName;
}

TEST(DebuggerBitmaps, EveryClassDecodesItsImage) {
  test_support::useEmbeddedAssets();
  expectSize<debug::stats::GraphicMaximizeButton>(10, 10);
  expectSize<debug::stats::GraphicMinimizeButton>(10, 10);
  expectSize<tools::GraphicTransformCursorRotate>(10, 10);
  expectSize<tools::GraphicTransformCursorScaleXY>(10, 10);
  expectSize<tools::GraphicTransformCursorScaleX>(10, 10);
  expectSize<tools::GraphicTransformCursorScaleY>(10, 10);
  expectSize<tools::GraphicTransformCursorDefault>(11, 11);
  expectSize<tools::GraphicTransformTool>(11, 11);
  expectSize<tools::GraphicCursorCross>(11, 11);
  expectSize<tools::GraphicMoverTool>(11, 11);
  expectSize<tools::GraphicEraserTool>(11, 11);
  expectSize<debug::GraphicWindowHandle>(10, 10);
  expectSize<debug::GraphicInteractive>(11, 11);
  expectSize<debug::GraphicCloseButton>(8, 8);
  expectSize<debug::GraphicArrowRight>(11, 11);
  expectSize<debug::GraphicArrowLeft>(11, 11);
  expectSize<debug::GraphicConsole>(11, 11);
  expectSize<debug::GraphicBitmapLog>(11, 11);
  expectSize<debug::GraphicWatch>(11, 11);
  expectSize<debug::GraphicStats>(11, 11);
  expectSize<debug::GraphicLog>(11, 11);
  expectSize<debug::GraphicDrawDebug>(11, 11);
  expectSize<debug::GraphicGx>(12, 12);
}

TEST(DebuggerBitmaps, ConstructionValuesLeaveThePixelsAlone) {
  test_support::useEmbeddedAssets();
  tools::GraphicCursorCross plain(0, 0);
  // Asks for a 3 by 3 bitmap filled with opaque black; neither the size nor the fill may reach the
  // decoded image.
  tools::GraphicCursorCross filled(3, 3, true, 0xFF000000);
  tools::GraphicCursorCross opaque(0, 0, false);
  EXPECT_TRUE(plain.get_transparent());
  EXPECT_FALSE(opaque.get_transparent());
  EXPECT_EQ(plain.pixels(), filled.pixels());
  // The transparency flag is kept on the bitmap, but turning it off does not alter the stored
  // pixels.
  EXPECT_EQ(plain.pixels(), opaque.pixels());
  // The centre of the cross is white; a corner is clear.
  EXPECT_EQ(plain.getPixel32(5, 5), 0xFFFFFFFFu);
  EXPECT_EQ(plain.getPixel32(0, 0) >> 24, 0u);
  // The Pointer's cross and the Transform tool's cursor are one image under two ids.
  EXPECT_EQ(plain.pixels(), tools::GraphicTransformCursorDefault(0, 0).pixels());
  // The ids must stay distinct even though the pixels match, since each class looks up its image
  // by its own id.
  EXPECT_NE(tools::GraphicCursorCross::resourceName, tools::GraphicTransformCursorDefault::resourceName);
}

TEST(DebuggerBitmaps, CreatingFromTheClassTakesAList) {
  test_support::useEmbeddedAssets();
  // The list stands for the constructor's arguments in order, so its result must match direct
  // construction with the same values.
  auto fromList = tools::GraphicMoverTool::createInstance({value::Value(0), value::Value(0)});
  tools::GraphicMoverTool direct(0, 0);
  EXPECT_EQ(fromList->pixels(), direct.pixels());
  // The third value is the transparency flag. An empty list is accepted too, and the image still
  // has its own width of 11.
  EXPECT_FALSE(tools::GraphicMoverTool::createInstance({0, 0, false})->get_transparent());
  EXPECT_EQ(tools::GraphicMoverTool::createInstance({})->get_width(), 11);
}

TEST(DebuggerBitmaps, AnUnknownResourceGivesAnEmptyBitmap) {
  test_support::useEmbeddedAssets();
  // Decoded before the id is changed, to show at the end that an existing bitmap keeps its image
  // when a later lookup fails.
  auto earlier = std::make_shared<debug::GraphicLog>(0, 0);
  // resourceName is shared by the whole class and can be assigned, so it is saved here and put
  // back straight after the one construction that needs the unknown id. Left changed, it would
  // make later GraphicLog bitmaps in this process come out empty.
  const std::string saved = debug::GraphicLog::resourceName;
  debug::GraphicLog::resourceName = "__ASSET__:bitmap_nothing_here";
  debug::GraphicLog empty(0, 0);
  debug::GraphicLog::resourceName = saved;
  EXPECT_EQ(empty.get_width(), 0);
  EXPECT_EQ(empty.get_height(), 0);
  EXPECT_EQ(earlier->get_width(), 11);
  EXPECT_TRUE(gx::system::GxAssets::resourceBytes("gx/images/debug/log.png").empty());  // ids, not file names
  // A PNG file has the letters PNG from its second byte on, so index 1 shows that the raw file
  // bytes are returned, not decoded pixels. at() throws if the resource is empty, which also fails
  // the test.
  EXPECT_EQ(gx::system::GxAssets::resourceBytes(debug::GraphicGx::resourceName).at(1), 'P');
}

}  // namespace
