/*
 * Draws the logo from fixed outlines, registers the engine's fonts and turns resource names into
 * bytes or images. A lookup goes from the resource name through a fixed table to a library file,
 * and ends in empty bytes when either is missing. Images go one step further: the bytes are
 * decoded first, then a bitmap of the decoded size is built and the pixels are copied into it.
 * Nothing is cached here, so each new object reads its file through the library again.
 */
#include "gx/system/GxAssets.h"

#include <map>

#include "hostkit/utils/Assets.h"
#include "scene/text/Font.h"

namespace gx::system {

namespace {

struct Point {
  double x, y;
};

// The five pieces of the logo, each a closed outline in a 100 x 100 box.
const std::vector<Point> kLogoPieces[5] = {
    {{50, 13}, {51, 13}, {87, 50}, {87, 51}, {51, 87}, {50, 87}, {13, 51}, {13, 50}, {50, 13}},
    {{0, 0}, {25, 0}, {50, 13}, {13, 50}, {0, 25}, {0, 0}},
    {{100, 0}, {75, 0}, {51, 13}, {87, 50}, {100, 25}, {100, 0}},
    {{0, 100}, {25, 100}, {50, 87}, {13, 51}, {0, 75}, {0, 100}},
    {{100, 100}, {75, 100}, {51, 87}, {87, 51}, {100, 75}, {100, 100}},
};

// Resource names and the library files that hold them.
const std::map<std::string, std::string>& resourceFiles() {
  // Being local to the function, the table is built on the first lookup, so a lookup made while
  // other globals are still being constructed finds it ready.
  static const std::map<std::string, std::string> files = {
      {"__ASSET__:bitmap_gx_system__GxPreloader_GraphicLogoLight", "gx/images/system/logo_light.png"},
      {"__ASSET__:bitmap_gx_system__GxPreloader_GraphicLogoCorners", "gx/images/system/logo_corners.png"},
      {"__ASSET__:bitmap_gx_system_GraphicLogo", "gx/images/system/logo.png"},
      {"__ASSET__:bitmap_gx_system_GraphicVirtualInput", "gx/images/system/virtual_input.png"},
      {"__ASSET__:file_gx_system_VirtualInputData", "gx/data/virtual_input.txt"},
      // The debugger's images.
      {"__ASSET__:bitmap_gx_system_debug_stats__Stats_GraphicMaximizeButton", "gx/images/debug/maximize_button.png"},
      {"__ASSET__:bitmap_gx_system_debug_stats__Stats_GraphicMinimizeButton", "gx/images/debug/minimize_button.png"},
      {"__ASSET__:bitmap_gx_system_debug_interaction_tools_GraphicTransformCursorRotate",
       "gx/images/debug/transform_cursor_rotate.png"},
      {"__ASSET__:bitmap_gx_system_debug_interaction_tools_GraphicTransformCursorScaleXY",
       "gx/images/debug/transform_cursor_scale_xy.png"},
      {"__ASSET__:bitmap_gx_system_debug_interaction_tools_GraphicTransformCursorScaleX",
       "gx/images/debug/transform_cursor_scale_x.png"},
      {"__ASSET__:bitmap_gx_system_debug_interaction_tools_GraphicTransformCursorScaleY",
       "gx/images/debug/transform_cursor_scale_y.png"},
      {"__ASSET__:bitmap_gx_system_debug_interaction_tools_GraphicTransformCursorDefault",
       "gx/images/debug/transform_cursor_default.png"},
      {"__ASSET__:bitmap_gx_system_debug_interaction_tools_GraphicTransformTool", "gx/images/debug/transform_tool.png"},
      {"__ASSET__:bitmap_gx_system_debug_interaction_tools_GraphicCursorCross", "gx/images/debug/cursor_cross.png"},
      {"__ASSET__:bitmap_gx_system_debug_interaction_tools_GraphicMoverTool", "gx/images/debug/mover_tool.png"},
      {"__ASSET__:bitmap_gx_system_debug_interaction_tools_GraphicEraserTool", "gx/images/debug/eraser_tool.png"},
      {"__ASSET__:bitmap_gx_system_debug__Window_GraphicWindowHandle", "gx/images/debug/window_handle.png"},
      {"__ASSET__:bitmap_gx_system_debug_GraphicInteractive", "gx/images/debug/interactive.png"},
      {"__ASSET__:bitmap_gx_system_debug_GraphicCloseButton", "gx/images/debug/close_button.png"},
      {"__ASSET__:bitmap_gx_system_debug_GraphicArrowRight", "gx/images/debug/arrow_right.png"},
      {"__ASSET__:bitmap_gx_system_debug_GraphicArrowLeft", "gx/images/debug/arrow_left.png"},
      {"__ASSET__:bitmap_gx_system_debug_GraphicConsole", "gx/images/debug/console.png"},
      {"__ASSET__:bitmap_gx_system_debug_GraphicBitmapLog", "gx/images/debug/bitmap_log.png"},
      {"__ASSET__:bitmap_gx_system_debug_GraphicWatch", "gx/images/debug/watch.png"},
      {"__ASSET__:bitmap_gx_system_debug_GraphicStats", "gx/images/debug/stats.png"},
      {"__ASSET__:bitmap_gx_system_debug_GraphicLog", "gx/images/debug/log.png"},
      {"__ASSET__:bitmap_gx_system_debug__GxDebugger_GraphicDrawDebug", "gx/images/debug/draw_debug.png"},
      {"__ASSET__:bitmap_gx_system_debug__GxDebugger_GraphicGx", "gx/images/debug/gx.png"},
  };
  return files;
}

// Gives a 0 x 0 bitmap when the bytes cannot be decoded, which includes the empty bytes of an
// unknown name. The result is therefore never null, and the constructor that receives it reads its
// size without a test.
std::shared_ptr<scene::display::BitmapData> decodeResource(const std::string& resourceName) {
  std::vector<uint8_t> bytes = GxAssets::resourceBytes(resourceName);
  auto image = scene::display::BitmapData::fromBytes(bytes.data(), bytes.size());
  return image ? image : std::make_shared<scene::display::BitmapData>(0, 0);
}

}  // namespace

void GxAssets::drawLogoPiece(scene::display::Graphics& graphics, int index, double dx, double dy) {
  // The index selects from both kLogoPieces and LOGO_COLORS, so the two must keep the same order
  // and length.
  if (index < 0 || index >= 5) return;
  const std::vector<Point>& piece = kLogoPieces[index];
  graphics.beginFill(LOGO_COLORS[index], 1);
  // The last point of each outline repeats the first, so the lines close the shape themselves.
  // Piece 1 moved by (10, 20) starts at (10, 20), goes to (35, 20) and on, and ends at (10, 20)
  // again.
  graphics.moveTo(piece[0].x + dx, piece[0].y + dy);
  for (size_t i = 1; i < piece.size(); ++i) graphics.lineTo(piece[i].x + dx, piece[i].y + dy);
  graphics.endFill();
}

void GxAssets::drawLogo(scene::display::Graphics& graphics, double dx, double dy) {
  for (int i = 0; i < 5; ++i) drawLogoPiece(graphics, i, dx, dy);
}

void GxAssets::registerFonts() {
  using hostkit::utils::Assets;
  for (auto [family, file] :
       {std::pair{FONT_DEFAULT, FONT_DEFAULT_FILE}, std::pair{FONT_DEBUGGER, FONT_DEBUGGER_FILE}}) {
    // Testing for the family first makes repeated calls harmless. A missing file skips only its
    // own font; the loop still goes on to the other one.
    if (scene::text::Font::find(family) != nullptr || !Assets::exists(file)) continue;
    scene::text::Font::registerAsset(file, family);
  }
}

std::vector<uint8_t> GxAssets::resourceBytes(const std::string& resourceName) {
  auto it = resourceFiles().find(resourceName);
  if (it == resourceFiles().end() || !hostkit::utils::Assets::exists(it->second)) return {};
  auto bytes = hostkit::utils::Assets::getBytes(it->second);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The base class needs the width and height when it is constructed, so the image is decoded before
// that and handed to the second constructor, which can then read its size.
GxEmbeddedImage::GxEmbeddedImage(const std::string& resourceName, bool transparent, uint32_t fillColor)
    : GxEmbeddedImage(decodeResource(resourceName), transparent, fillColor) {}

GxEmbeddedImage::GxEmbeddedImage(const std::shared_ptr<scene::display::BitmapData>& image, bool transparent,
                                 uint32_t fillColor)
    : BitmapData(image->get_width(), image->get_height(), transparent, fillColor) {
  // Takes the place of the fill colour the base constructor was given. The buffers agree in size
  // because the base was built with the image's own width and height.
  mutablePixels() = image->pixels();
}

// The length argument is ignored; bytes is as long as the file, or empty when the resource is not
// found.
VirtualInputData::VirtualInputData(int) : bytes(GxAssets::resourceBytes(resourceName)) {}

}  // namespace gx::system
