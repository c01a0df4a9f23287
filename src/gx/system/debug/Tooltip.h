#pragma once
// Tooltips of the debugger's buttons. A TooltipOverlay is a dark box with a
// shadow line and a wrapped text, shown next to the pointer while the pointer
// is over its owner and kept on the stage. Tooltip is the registry that makes
// the boxes and puts them into one shared container.

#include <memory>
#include <string>
#include <vector>

#include "scene/display/Sprite.h"
#include "scene/geom/Point.h"
#include "scene/text/TextField.h"

namespace gx::system::debug {

class TooltipOverlay : public scene::display::Sprite {
 public:
  // A positive width or height fixes that side of the box at the value plus 8;
  // otherwise the box fits its text. The box starts hidden.
  TooltipOverlay(scene::display::Sprite* owner, const std::string& text, double width = 0, double height = 0);
  ~TooltipOverlay() override;

  std::shared_ptr<scene::text::TextField> textField;
  // Not owned; the box listens to its pointer-over and pointer-out.
  scene::display::Sprite* owner = nullptr;
  scene::geom::Point maxSize;

  // Sizes the box for the requested size or the text (a later text change
  // needs another call).
  void updateSize();
  // Shows or hides the box; a shown box comes on top of its siblings and is
  // kept on the stage.
  void setVisible(bool visible);
  void ensureOnScreen();
  void handleMouseEvents(scene::events::Event& event);

  int get_boxWidth() const { return _width; }
  int get_boxHeight() const { return _height; }

 private:
  int _width = 0;
  int _height = 0;
  std::shared_ptr<scene::display::Bitmap> _background;
  std::shared_ptr<scene::display::Bitmap> _shadow;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

class Tooltip {
 public:
  // Makes a box for target (may be null) with the text, puts it into the
  // container (made on first use when none was given) and keeps it.
  static std::shared_ptr<TooltipOverlay> add(scene::display::Sprite* target, const std::string& text);

  static inline std::vector<std::shared_ptr<TooltipOverlay>> _tooltips;
  static inline std::shared_ptr<scene::display::Sprite> _container;
};

}  // namespace gx::system::debug
