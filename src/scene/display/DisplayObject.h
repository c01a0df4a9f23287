#pragma once

#include <memory>
#include <optional>
#include <string>

#include "scene/display/BlendMode.h"
#include "scene/events/EventDispatcher.h"
#include "scene/filters/BitmapFilter.h"
#include "scene/geom/ColorTransform.h"
#include "scene/geom/Matrix.h"
#include "scene/geom/Point.h"
#include "scene/geom/Rectangle.h"

namespace scene::gl {
struct RenderContext;
}

namespace scene::display {

class DisplayObjectContainer;
class Stage;

// A node of the display tree: position, scale, opacity, visibility, clipping, colour transform and
// blend mode. Owned through std::shared_ptr; a container holds its children, a child knows its parent
// by plain pointer. Events dispatched on a display object go from the stage down to it (capture) and,
// when they bubble, back up.
class DisplayObject : public events::EventDispatcher, public std::enable_shared_from_this<DisplayObject> {
 public:
  DisplayObject();
  ~DisplayObject() override;

  double get_x() const { return _x; }
  virtual double set_x(double v) { return _x = v; }
  double get_y() const { return _y; }
  virtual double set_y(double v) { return _y = v; }
  double get_scaleX() const { return _scaleX; }
  virtual double set_scaleX(double v) { return _scaleX = v; }
  double get_scaleY() const { return _scaleY; }
  virtual double set_scaleY(double v) { return _scaleY = v; }
  // Opacity, kept within 0 to 1.
  double get_alpha() const { return _alpha; }
  virtual double set_alpha(double v);
  bool get_visible() const { return _visible; }
  virtual bool set_visible(bool v) { return _visible = v; }
  const std::string& get_name() const { return _name; }
  void set_name(std::string n) { _name = std::move(n); }

  // Width and height of the object and its children in the parent's coordinates. Setting one
  // changes the scale so that the unscaled size fits; an object with no size keeps its scale.
  virtual double get_width();
  virtual double set_width(double v);
  virtual double get_height();
  virtual double set_height(double v);

  // When set, the object shows only this rectangle of its own coordinates, moved to its origin.
  const std::optional<geom::Rectangle>& get_scrollRect() const { return _scrollRect; }
  void set_scrollRect(std::optional<geom::Rectangle> r) { _scrollRect = r; }

  const geom::ColorTransform& get_colorTransform() const { return _colorTransform; }
  void set_colorTransform(const geom::ColorTransform& ct) { _colorTransform = ct; }

  // Accepted and kept; not drawn.
  const filters::FilterList& get_filters() const { return _filters; }
  void set_filters(filters::FilterList f) { _filters = std::move(f); }

  BlendMode get_blendMode() const { return _blendMode; }
  void set_blendMode(BlendMode m) { _blendMode = m; }

  DisplayObjectContainer* get_parent() const { return _parent; }
  Stage* get_stage() const { return _stage; }

  // The pointer position in this object's coordinates.
  double get_mouseX();
  double get_mouseY();

  // Position and scale (and the scroll rectangle's offset) as a matrix into the parent's space.
  geom::Matrix localMatrix() const;
  // From this object's coordinates to the stage's.
  geom::Matrix concatenatedMatrix() const;
  geom::Point localToGlobal(const geom::Point& p) const;
  geom::Point globalToLocal(const geom::Point& p) const;
  // Bounds of the object and its children in targetSpace's coordinates (null: the stage's).
  geom::Rectangle getBounds(const DisplayObject* targetSpace);
  // Whether the stage point lies within the object's bounds (or on its content, with shapeFlag).
  bool hitTestPoint(double stageX, double stageY, bool shapeFlag = false);

  bool dispatchEvent(events::Event& event) override;

  // Drawing, called by the renderer: the object and its subtree.
  void renderTree(gl::RenderContext& ctx);

 protected:
  friend class DisplayObjectContainer;
  friend class Stage;

  // Bounds of the object's own content (not its children) in its coordinates; empty when none.
  virtual geom::Rectangle contentBounds() { return {}; }
  // Bounds of the content and children in this object's coordinates, before the scroll rectangle.
  virtual geom::Rectangle subtreeBounds();
  // Whether a point in this object's coordinates touches its own content.
  virtual bool hitContent(double localX, double localY) { return contentBounds().contains(localX, localY); }
  // Draws the object's own content with the context's transform.
  virtual void renderContent(gl::RenderContext& ctx) {}
  // Draws the children; containers override.
  virtual void renderChildren(gl::RenderContext& ctx) {}
  // Sets the stage of this object and its subtree, sending "addedToStage" / "removedFromStage".
  virtual void setStage(Stage* stage);

  DisplayObjectContainer* _parent = nullptr;
  Stage* _stage = nullptr;

 private:
  double _x = 0, _y = 0, _scaleX = 1, _scaleY = 1, _alpha = 1;
  bool _visible = true;
  std::string _name;
  std::optional<geom::Rectangle> _scrollRect;
  geom::ColorTransform _colorTransform;
  filters::FilterList _filters;
  BlendMode _blendMode = BlendMode::NORMAL;
};

using DisplayObjectPtr = std::shared_ptr<DisplayObject>;

// A display object that can receive pointer events.
class InteractiveObject : public DisplayObject {
 public:
  bool mouseEnabled = true;
};

}  // namespace scene::display
