/*
 * Ties a tool to its interaction window and builds its button, tooltip and cursor. A subclass runs
 * the base init and sets its name before setButton and setCursor, because both read the name at
 * the moment they are called.
 */
#include "gx/system/debug/interaction/tools/Tool.h"

#include "gx/system/debug/Tooltip.h"
#include "gx/system/debug/interaction/Interaction.h"
#include "gx/system/ui/GxSystemButton.h"

namespace gx::system::debug::interaction::tools {

Tool::Tool() : _name("(Unknown tool)") {}

Tool::~Tool() = default;

Tool* Tool::init(Interaction* brain) {
  _brain = brain;
  return this;
}

bool Tool::isActive() const { return _brain != nullptr && _brain->activeTool == this && _brain->get_visible(); }

void Tool::setButton(BitmapClass icon) {
  scene::display::BitmapDataPtr image = icon({value::Value(0), value::Value(0)});
  button = std::make_shared<ui::GxSystemButton>(
      image, [this] { onButtonClicked(); }, true);
  button->set_toggled(true);
  std::string text = _name;
  if (_shortcut) text += " (" + *_shortcut + ")";
  Tooltip::add(button.get(), text);
}

void Tool::setCursor(scene::display::BitmapDataPtr icon) {
  cursor = icon;
  // Registration goes under the current name; without a brain the image is only kept in cursor.
  if (_brain != nullptr) _brain->registerCustomCursor(_name, std::move(icon));
}

void Tool::onButtonClicked() {
  if (_brain != nullptr) _brain->setActiveTool(this);
}

}  // namespace gx::system::debug::interaction::tools
