#pragma once
// The transforming tool. When it becomes active it takes as its target the
// first selected object that is on screen, when that object is a sprite, and
// switches the red selection outlines off; while it stays active it draws a
// magenta outline through its four markers and the markers themselves after
// every game draw. It keeps the state of a rotate or scale action (flag,
// marker held, feedback tooltip, four action cursors); stopAction resets it.

#include <memory>
#include <vector>

#include "gx/math/GxPoint.h"
#include "gx/system/debug/interaction/tools/Tool.h"
#include "scene/display/Graphics.h"

namespace gx {
class GxSprite;
}

namespace gx::system::debug {
class TooltipOverlay;
}

namespace gx::system::debug::interaction::tools {

class Transform : public Tool {
 public:
  // 0xFFFF00FF as a signed 32-bit value.
  static constexpr uint32_t OUTLINE_COLOR = 0xFFFF00FF;

  Transform();
  ~Transform() override;

  Tool* init(Interaction* brain) override;
  void stopAction();
  void drawTargetAreaOutline(scene::display::Graphics& gfx);
  void drawMarkers(scene::display::Graphics& gfx);
  void draw() override;
  void activate() override;
  void deactivate() override;

  bool _actionHappening = false;
  int _actionMarker = -1;
  std::shared_ptr<TooltipOverlay> _tooltip;
  std::vector<std::unique_ptr<math::GxPoint>> _markers;
  GxSprite* _target = nullptr;

 private:
  void setLineStyle(scene::display::Graphics& gfx);
};

}  // namespace gx::system::debug::interaction::tools
