#pragma once
// The base of the interaction window's tools: a name, an optional toggle
// button with a tooltip for the "Tools" window, an optional cursor image and a
// reference to the interaction window (the tool's brain). Tools act when they
// are added, when their button is clicked, when the window activates or
// deactivates them, and after every game draw (draw).

#include <memory>
#include <optional>
#include <string>

#include "gx/system/debug/DebuggerBitmaps.h"
#include "gx/util/IGxDestroyable.h"
#include "scene/display/Sprite.h"

namespace gx::system::ui {
class GxSystemButton;
}

namespace gx::system::debug::interaction {
class Interaction;
}

namespace gx::system::debug::interaction::tools {

class Tool : public scene::display::Sprite, public util::IGxDestroyable {
 public:
  Tool();
  ~Tool() override;

  std::shared_ptr<ui::GxSystemButton> button;
  scene::display::BitmapDataPtr cursor;
  // The registered cursor the tool wants shown; empty: the one under its name.
  std::string cursorInUse;

  virtual Tool* init(Interaction* brain);
  virtual void draw() {}
  virtual void activate() {}
  virtual void deactivate() {}
  void destroy() override {}
  // The brain's active tool is this one and the brain window is shown.
  bool isActive() const;
  // Makes the tool's toggle button (dimmed until the tool is active) with the
  // image of the class and a tooltip of the name and the shortcut.
  void setButton(BitmapClass icon);
  void setCursor(scene::display::BitmapDataPtr icon);
  void onButtonClicked();
  const std::string& getName() const { return _name; }

 protected:
  std::string _name;
  std::optional<std::string> _shortcut;
  Interaction* _brain = nullptr;
};

}  // namespace gx::system::debug::interaction::tools
