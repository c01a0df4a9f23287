#pragma once
// One look for every text of the debugger: a single-line, non-editable text
// field in the debugger font that grows to the right to fit its text, its
// colour and opacity taken from one ARGB value.

#include <cstdint>
#include <memory>

#include "scene/display/BitmapData.h"
#include "scene/text/TextField.h"

namespace gx::system::debug {

class DebuggerUtil {
 public:
  static std::shared_ptr<scene::text::TextField> createTextField(double x = 0, double y = 0,
                                                                 uint32_t color = 0xFFFFFFFF, int size = 12);
  static std::shared_ptr<scene::text::TextField> initTextField(std::shared_ptr<scene::text::TextField> field,
                                                               double x = 0, double y = 0, uint32_t color = 0xFFFFFFFF,
                                                               int size = 12);
  static scene::display::BitmapDataPtr fixSize(scene::display::BitmapDataPtr bitmapData) { return bitmapData; }
};

}  // namespace gx::system::debug
