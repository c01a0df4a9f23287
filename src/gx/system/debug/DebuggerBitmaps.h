#pragma once
// The small images the debugger draws its window decorations, tool buttons
// and cursors with. Each is a class of its own, bound by its `resourceName` to
// one embedded PNG; constructing one decodes that PNG anew (nothing is
// cached). The width, height and fill colour given to the constructor are
// ignored; the transparency flag is kept. An id that names no resource, or
// bytes that don't decode, leave the bitmap empty (0 x 0).

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gx/system/GxAssets.h"
#include "scene/display/BitmapData.h"
#include "value/Value.h"

namespace gx::system::debug {

using system::GxEmbeddedImage;

// Makes an embedded bitmap of a class from a list of construction values:
// width, height, transparency flag, fill colour (missing ones take the
// defaults).
using BitmapClass = scene::display::BitmapDataPtr (*)(const std::vector<value::Value>& args);

template <class Self>
class EmbeddedBitmap : public GxEmbeddedImage {
 public:
  explicit EmbeddedBitmap(int width = 0, int height = 0, bool transparent = true, uint32_t fillColor = 0xFFFFFFFF)
      : GxEmbeddedImage(Self::resourceName, transparent, fillColor) {
    (void)width;
    (void)height;
  }

  static scene::display::BitmapDataPtr createInstance(const std::vector<value::Value>& args) {
    // The four values, the missing ones null.
    std::array<value::Value, 4> given;
    std::copy_n(args.begin(), std::min(args.size(), given.size()), given.begin());
    auto number = [&](size_t i) { return given[i].isNumber() ? given[i].asNumber() : 0.0; };
    const bool transparent = given[2].isBool() ? given[2].asBool() : true;
    const uint32_t fill = given[3].isNumber() ? uint32_t(int64_t(given[3].asNumber())) : 0xFFFFFFFF;
    return std::make_shared<Self>(int(number(0)), int(number(1)), transparent, fill);
  }
};

#define GX_EMBEDDED_BITMAP(Name, id)                              \
  class Name : public ::gx::system::debug::EmbeddedBitmap<Name> { \
   public:                                                        \
    using EmbeddedBitmap::EmbeddedBitmap;                         \
    static inline std::string resourceName = id;                  \
  }

GX_EMBEDDED_BITMAP(GraphicWindowHandle, "__ASSET__:bitmap_gx_system_debug__Window_GraphicWindowHandle");
GX_EMBEDDED_BITMAP(GraphicInteractive, "__ASSET__:bitmap_gx_system_debug_GraphicInteractive");
GX_EMBEDDED_BITMAP(GraphicCloseButton, "__ASSET__:bitmap_gx_system_debug_GraphicCloseButton");
GX_EMBEDDED_BITMAP(GraphicArrowRight, "__ASSET__:bitmap_gx_system_debug_GraphicArrowRight");
GX_EMBEDDED_BITMAP(GraphicArrowLeft, "__ASSET__:bitmap_gx_system_debug_GraphicArrowLeft");
GX_EMBEDDED_BITMAP(GraphicConsole, "__ASSET__:bitmap_gx_system_debug_GraphicConsole");
GX_EMBEDDED_BITMAP(GraphicBitmapLog, "__ASSET__:bitmap_gx_system_debug_GraphicBitmapLog");
GX_EMBEDDED_BITMAP(GraphicWatch, "__ASSET__:bitmap_gx_system_debug_GraphicWatch");
GX_EMBEDDED_BITMAP(GraphicStats, "__ASSET__:bitmap_gx_system_debug_GraphicStats");
GX_EMBEDDED_BITMAP(GraphicLog, "__ASSET__:bitmap_gx_system_debug_GraphicLog");
GX_EMBEDDED_BITMAP(GraphicDrawDebug, "__ASSET__:bitmap_gx_system_debug__GxDebugger_GraphicDrawDebug");
GX_EMBEDDED_BITMAP(GraphicGx, "__ASSET__:bitmap_gx_system_debug__GxDebugger_GraphicGx");

namespace stats {
GX_EMBEDDED_BITMAP(GraphicMaximizeButton, "__ASSET__:bitmap_gx_system_debug_stats__Stats_GraphicMaximizeButton");
GX_EMBEDDED_BITMAP(GraphicMinimizeButton, "__ASSET__:bitmap_gx_system_debug_stats__Stats_GraphicMinimizeButton");
}  // namespace stats

namespace interaction::tools {
GX_EMBEDDED_BITMAP(GraphicTransformCursorRotate,
                   "__ASSET__:bitmap_gx_system_debug_interaction_tools_GraphicTransformCursorRotate");
GX_EMBEDDED_BITMAP(GraphicTransformCursorScaleXY,
                   "__ASSET__:bitmap_gx_system_debug_interaction_tools_GraphicTransformCursorScaleXY");
GX_EMBEDDED_BITMAP(GraphicTransformCursorScaleX,
                   "__ASSET__:bitmap_gx_system_debug_interaction_tools_GraphicTransformCursorScaleX");
GX_EMBEDDED_BITMAP(GraphicTransformCursorScaleY,
                   "__ASSET__:bitmap_gx_system_debug_interaction_tools_GraphicTransformCursorScaleY");
GX_EMBEDDED_BITMAP(GraphicTransformCursorDefault,
                   "__ASSET__:bitmap_gx_system_debug_interaction_tools_GraphicTransformCursorDefault");
GX_EMBEDDED_BITMAP(GraphicTransformTool, "__ASSET__:bitmap_gx_system_debug_interaction_tools_GraphicTransformTool");
GX_EMBEDDED_BITMAP(GraphicCursorCross, "__ASSET__:bitmap_gx_system_debug_interaction_tools_GraphicCursorCross");
GX_EMBEDDED_BITMAP(GraphicMoverTool, "__ASSET__:bitmap_gx_system_debug_interaction_tools_GraphicMoverTool");
GX_EMBEDDED_BITMAP(GraphicEraserTool, "__ASSET__:bitmap_gx_system_debug_interaction_tools_GraphicEraserTool");
}  // namespace interaction::tools

#undef GX_EMBEDDED_BITMAP

}  // namespace gx::system::debug
