/*
 * Styles the debugger's text fields: createTextField only supplies a fresh field, while
 * initTextField does all the setup and returns the field it was given.
 */
#include "gx/system/debug/DebuggerUtil.h"

#include "gx/system/GxAssets.h"

namespace gx::system::debug {

using scene::text::TextField;

std::shared_ptr<TextField> DebuggerUtil::createTextField(double x, double y, uint32_t color, int size) {
  return initTextField(std::make_shared<TextField>(), x, y, color, size);
}

std::shared_ptr<TextField> DebuggerUtil::initTextField(std::shared_ptr<TextField> field, double x, double y,
                                                       uint32_t color, int size) {
  field->set_x(x);
  field->set_y(y);
  field->set_multiline(false);
  field->set_wordWrap(false);
  field->set_embedFonts(true);
  field->set_selectable(false);
  field->set_defaultTextFormat(scene::text::TextFormat(GxAssets::FONT_DEBUGGER, size, color & 0xFFFFFF));
  // The top byte of the colour becomes the opacity: 0x80FFFFFF gives 128 / 255, about 0.5.
  field->set_alpha(double(color >> 24) / 255.0);
  field->set_autoSize(scene::text::TextFieldAutoSize::LEFT);
  return field;
}

}  // namespace gx::system::debug
