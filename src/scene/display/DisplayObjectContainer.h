#pragma once

#include <vector>

#include "scene/display/DisplayObject.h"

namespace scene::display {

// A display object with an ordered list of children; later children are drawn above earlier ones.
class DisplayObjectContainer : public InteractiveObject {
 public:
  ~DisplayObjectContainer() override;

  // Adds child on top (moving it from its old parent, or to the top when it is already a child).
  // Errors: adding the container itself or one of its ancestors (std::invalid_argument).
  DisplayObjectPtr addChild(DisplayObjectPtr child);
  // Adds child at index 0..numChildren (std::out_of_range otherwise).
  DisplayObjectPtr addChildAt(DisplayObjectPtr child, int index);
  // Removes a child (std::invalid_argument when it is not one).
  DisplayObjectPtr removeChild(const DisplayObjectPtr& child);
  DisplayObjectPtr removeChild(DisplayObject* child);
  DisplayObjectPtr removeChildAt(int index);
  void removeChildren();
  DisplayObjectPtr getChildAt(int index) const;
  // Index of a child (std::invalid_argument when it is not one).
  int getChildIndex(const DisplayObject* child) const;
  void setChildIndex(const DisplayObjectPtr& child, int index);
  // True for the container itself and everything below it.
  bool contains(const DisplayObject* child) const;
  int get_numChildren() const { return int(_children.size()); }

  bool mouseChildren = true;

  // The deepest visible, mouse-enabled object under the stage point, or null.
  virtual DisplayObject* hitTestObject(double stageX, double stageY);

 protected:
  geom::Rectangle subtreeBounds() override;
  void renderChildren(gl::RenderContext& ctx) override;
  void setStage(Stage* stage) override;

  std::vector<DisplayObjectPtr> _children;
};

}  // namespace scene::display
