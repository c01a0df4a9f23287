#pragma once
// A small icon button on the display list, with an optional toggle mode that
// shows its state by its alpha. Hovering dims it a little; a press released on
// it calls upHandler.

#include <functional>
#include <memory>

#include "scene/display/BitmapData.h"
#include "scene/display/Sprite.h"
#include "scene/events/EventDispatcher.h"

namespace gx::system::ui {

class GxSystemButton : public scene::display::Sprite {
 public:
  using Handler = std::function<void()>;

  explicit GxSystemButton(scene::display::BitmapDataPtr icon = nullptr, Handler upHandler = nullptr,
                          bool toggleMode = false);
  ~GxSystemButton() override;

  Handler upHandler;
  // When false the button neither reacts to hovering nor completes clicks.
  bool enabled = true;
  bool toggleMode = false;

  bool get_toggled() const { return _toggled; }
  bool set_toggled(bool value);
  void changeIcon(scene::display::BitmapDataPtr icon);
  void onMouseUp(scene::events::Event* event = nullptr);
  void onMouseDown(scene::events::Event* event = nullptr);
  void onMouseOver(scene::events::Event* event = nullptr);
  void onMouseOut(scene::events::Event* event = nullptr);
  // Removes the listeners and drops the icon and handler.
  void destroy();

  const std::shared_ptr<scene::display::Bitmap>& icon() const { return _icon; }

 private:
  bool _toggled = false;
  std::shared_ptr<scene::display::Bitmap> _icon;
  bool _mouseDown = false;
  scene::events::ListenerId _listeners[4] = {0, 0, 0, 0};
};

}  // namespace gx::system::ui
