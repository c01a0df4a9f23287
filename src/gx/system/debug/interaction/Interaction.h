#pragma once
// The debugger's "Tools" window: one toggle button per tool, the four built-in
// tools, the active tool, the group of game objects the tools work on, the
// mouse in world coordinates, the held keys, and the swap between the system
// cursor and the tools' own cursor images. After every game draw, while the
// debugger and the window are shown, each tool draws its overlay and the
// selected objects are outlined in red.
//
// Make it with std::make_shared; the container is the sprite that holds the
// debugger's display objects. destroy() takes every listener off.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gx/GxObject.h"
#include "gx/group/GxTypedGroup.h"
#include "gx/input/GxPointer.h"
#include "gx/math/GxPoint.h"
#include "gx/system/debug/Window.h"
#include "scene/display/Graphics.h"

namespace gx::system::debug::interaction {

namespace tools {
class Tool;
}

class Interaction : public Window {
 public:
  explicit Interaction(std::shared_ptr<scene::display::Sprite> container);
  ~Interaction() override;

  tools::Tool* activeTool = nullptr;
  // The game objects the tools act on (not owned); slots may be null.
  std::unique_ptr<group::GxTypedGroup<GxObject>> selectedItems;
  // The mouse in the world, plus half the active cursor image.
  std::unique_ptr<math::GxPoint> gxPointer;
  bool pointerJustPressed = false;
  bool pointerJustReleased = false;
  bool pointerPressed = false;
  bool shouldDrawItemsSelection = true;

  void handleDebuggerVisibilityChanged();
  void updateMouse(scene::events::Event& event);
  void handleMouseClick(scene::events::Event& event);
  static bool belongsToDebugger(const scene::display::DisplayObject* object);
  void handleMouseInDebugger(scene::events::Event& event);
  void handleKeyEvent(scene::events::Event& event);
  int countToolsWithUIButton() const;
  // Initialises the tool, keeps it and lays its button out in the window.
  void addTool(std::shared_ptr<tools::Tool> tool);
  void destroy() override;
  // The debugger and this window are both shown.
  bool isActive() const;
  void postDraw();
  // The engine's scratch vector surface, cleared, while the engine renders by
  // blitting; null otherwise.
  scene::display::Graphics* getDebugGraphics();
  // Copies the scratch surface into the default camera's buffer (blitting
  // only).
  static void copyDebugGraphicsToCamera();
  void drawItemsSelection();
  void registerCustomCursor(const std::string& name, scene::display::BitmapDataPtr icon);
  void updateCustomCursors();
  void saveSystemCursorInfo();
  void restoreSystemCursor();
  // Activates the tool; the active tool again (or null) switches it off.
  void setActiveTool(tools::Tool* tool);
  void setSystemCursorVisibility(bool value);
  void setToolsCursorVisibility(bool value);
  bool keyPressed(int keyCode) const;

  const std::vector<std::shared_ptr<tools::Tool>>& get_tools() const { return _tools; }
  const std::shared_ptr<scene::display::Sprite>& get_customCursor() const { return _customCursor; }
  const input::GxPointer& get_pointer() const { return _gxPointer; }
  bool get_debuggerInteraction() const { return _debuggerInteraction; }

 private:
  std::shared_ptr<scene::display::Sprite> _container;
  std::shared_ptr<scene::display::Sprite> _customCursor;
  std::vector<std::shared_ptr<tools::Tool>> _tools;
  int _turn = 2;
  std::unique_ptr<std::map<int, bool>> _keysDown;
  std::unique_ptr<std::map<int, int>> _keysUp;
  bool _wasMouseVisible = false;
  bool _wasUsingSystemCursor = false;
  bool _debuggerInteraction = false;
  input::GxPointer _gxPointer;

  struct StageListener {
    const char* type;
    scene::events::ListenerId id;
  };
  std::weak_ptr<scene::display::DisplayObject> _stage;
  std::vector<StageListener> _stageListeners;
  scene::events::ListenerId _containerOver = 0, _containerOut = 0;
  bool _signalsAdded = false;
};

}  // namespace gx::system::debug::interaction
