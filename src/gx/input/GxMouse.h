#pragma once
// The engine's mouse (GxG::mouse): the pointer position in game pixels, the left
// button, the wheel, and the cursor, either the platform's or the engine's own
// bitmap moved with the pointer inside a display container.

#include <memory>
#include <string>
#include <type_traits>

#include "gx/input/GxMouseButton.h"
#include "gx/input/GxPointer.h"
#include "gx/input/IGxInputManager.h"
#include "gx/util/GxListener.h"
#include "scene/display/Sprite.h"
#include "scene/events/EventDispatcher.h"

namespace scene::display {
class Bitmap;
class BitmapData;
class DisplayObjectContainer;
}  // namespace scene::display

namespace gx::input {

class GxMouse : public GxPointer, public IGxInputManager {
 public:
  // cursorContainer: where the engine's cursor lives (the game object's input
  // container); not owned, made transparent to the pointer.
  explicit GxMouse(scene::display::DisplayObjectContainer* cursorContainer = nullptr);
  ~GxMouse() override;
  GxMouse(const GxMouse&) = delete;
  GxMouse& operator=(const GxMouse&) = delete;

  // While false, button and wheel events are ignored.
  bool enabled = true;
  // The delta of the latest wheel event, for one step.
  int wheel = 0;
  scene::display::DisplayObjectContainer* cursorContainer = nullptr;

  // Whether a cursor is shown; false hides every cursor, the system one included.
  bool get_visible() const { return _visible; }
  bool set_visible(bool value);
  // Whether the platform's cursor is used instead of the engine's bitmap.
  bool get_useSystemCursor() const { return _useSystemCursor; }
  bool set_useSystemCursor(bool value);

  bool get_justMoved() const { return x != _prevX || y != _prevY; }
  bool get_pressed() const { return _leftButton.get_pressed(); }
  bool get_justPressed() const { return _leftButton.get_justPressed(); }
  bool get_justReleased() const { return _leftButton.get_justReleased(); }
  int get_justPressedTimeInTicks() const { return _leftButton.justPressedTimeInTicks; }
  const GxMouseButton& leftButton() const { return _leftButton; }

  void showCursor();
  void hideCursor();
  void showSystemCursor();
  void hideSystemCursor();
  // The engine's cursor: a bitmap (null: the default arrow) or the asset at a
  // path (an unknown path shows an empty cursor), scaled and offset.
  void load(std::shared_ptr<scene::display::BitmapData> graphic = nullptr, double scale = 1, double xOffset = 0,
            double yOffset = 0);
  void load(const std::string& assetPath, double scale = 1, double xOffset = 0, double yOffset = 0);
  // The engine's cursor: a new instance of a cursor class, a bitmap display
  // object made with no arguments (mouse->load<MyCursor>()).
  template <class CursorClass>
  void load(double scale = 1, double xOffset = 0, double yOffset = 0) {
    static_assert(std::is_base_of_v<scene::display::Bitmap, CursorClass>, "a cursor is a bitmap display object");
    setCursor(std::make_shared<CursorClass>(), scale, xOffset, yOffset);
  }

  void onMouseWheel(int delta);
  void onGameStart();

  void update() override;
  void reset() override { _leftButton.reset(); }
  void onFocus() override;
  void onFocusLost() override;
  // Stops listening to the stage and the game-start signal and lets go of the cursor.
  void destroy() override;

  // The default cursor: a 24 x 32 arrow with its tip at the top-left pixel.
  static std::shared_ptr<scene::display::BitmapData> graphicCursor();

 private:
  void setCursor(std::shared_ptr<scene::display::Bitmap> cursor, double scale, double xOffset, double yOffset);

  GxMouseButton _leftButton{-1, this};
  std::shared_ptr<scene::display::Bitmap> _cursor;
  bool _visible = true;
  bool _useSystemCursor = false;
  bool _wheelUsed = false;
  bool _visibleWhenFocusLost = true;
  int _prevX = 0;
  int _prevY = 0;
  std::weak_ptr<scene::events::EventDispatcher> _stage;
  scene::events::ListenerId _downId = 0, _upId = 0, _wheelId = 0;
  bool _listeningToGameStart = false;
};

}  // namespace gx::input
