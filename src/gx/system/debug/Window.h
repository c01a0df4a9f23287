#pragma once
// The base of the debugger's floating panels: a translucent grey body under a
// dark title bar with a title (and an optional icon), a two-pixel black line
// under the body, and, by the construction flags, a resize handle in the
// bottom-right corner and a close button in the title bar. Dragging the title
// bar moves the window (kept inside the bounds when there are any), dragging
// the handle resizes it (kept between minSize and maxSize). Windows that
// cannot be closed are numbered; their initial visibility is kept in the
// engine's save slot under "windowSettings".
//
// Make windows with std::make_shared. The pointer listeners go on once the
// window is on a stage and come off in destroy; the owner removes a destroyed
// window from the display list.

#include <memory>
#include <optional>
#include <string>

#include "scene/display/BitmapData.h"
#include "scene/display/Sprite.h"
#include "scene/geom/Point.h"
#include "scene/geom/Rectangle.h"
#include "scene/text/TextField.h"

namespace gx::system::ui {
class GxSystemButton;
}

namespace gx::system::debug {

class Window : public scene::display::Sprite {
 public:
  // Number of windows that cannot be closed made so far; the next one takes it
  // as its id.
  static inline int WINDOW_AMOUNT = 0;
  // Windows whose visibility the saved list covers.
  static constexpr int SAVED_WINDOWS = 10;

  Window(const std::string& title, scene::display::BitmapDataPtr icon = nullptr, double width = 0, double height = 0,
         bool resizable = true, std::optional<scene::geom::Rectangle> bounds = std::nullopt, bool closable = false);
  ~Window() override;

  std::optional<scene::geom::Point> minSize;
  std::optional<scene::geom::Point> maxSize;

  // Moves the window, then keeps it inside the bounds.
  void reposition(double x, double y);
  // New size (absolute values, truncated), clamped to the limits; the position
  // is not bounded again.
  void resize(double width, double height);
  // New bounds (none allowed); maxSize follows them. The size is not applied
  // again.
  void updateBounds(std::optional<scene::geom::Rectangle> bounds);
  // Keeps the window inside the bounds, the lower limits first.
  void bound();
  // Clamps the size and lays the parts out for it.
  void updateSize();
  // Attaches the pointer listeners once the window is on a stage.
  void init(scene::events::Event* event = nullptr);
  void onMouseDown(scene::events::Event& event);
  void onMouseMove(scene::events::Event& event);
  void onMouseUp(scene::events::Event& event);
  void loadSaveData();
  void initSaveData();
  // Releases the parts and every listener; the icon and the close button stay
  // children, and the window stays in its parent.
  virtual void destroy();
  // The close button's handler.
  void close();

  int get_windowWidth() const { return _width; }
  int get_windowHeight() const { return _height; }
  int get_id() const { return _id; }

 protected:
  int _width = 0;
  int _height = 0;
  std::optional<scene::geom::Rectangle> _bounds;
  std::shared_ptr<scene::display::Bitmap> _background;
  std::shared_ptr<scene::display::Bitmap> _header;
  std::shared_ptr<scene::display::Bitmap> _shadow;
  std::shared_ptr<scene::text::TextField> _title;
  std::shared_ptr<scene::display::Bitmap> _handle;
  std::shared_ptr<ui::GxSystemButton> _closeButton;
  bool _overHeader = false;
  bool _overHandle = false;
  std::optional<scene::geom::Point> _drag;
  bool _dragging = false;
  bool _resizing = false;
  bool _resizable = true;
  bool _closable = false;
  int _id = 0;

  std::shared_ptr<scene::display::Bitmap> _icon;

 private:
  void bringToFront();

  scene::events::ListenerId _enterFrameListener = 0;
  scene::events::ListenerId _mouseDownListener = 0;
  scene::events::ListenerId _stageMoveListener = 0;
  scene::events::ListenerId _stageUpListener = 0;
  std::weak_ptr<scene::display::DisplayObject> _listenedStage;
};

}  // namespace gx::system::debug
