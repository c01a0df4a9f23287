/*
 * Keeps the ordered child list and the parent and stage pointers that go with it. Additions, moves
 * and removals come together in addChildAt and removeChild(DisplayObject*), which fix the order in
 * which list, parent and stage change. Stage changes run listeners that may edit the tree, so the
 * code around them works on copies or searches again. Drawing runs through the list forwards and
 * pointer hits backwards, so the topmost child is found first.
 */
#include "scene/display/DisplayObjectContainer.h"

#include <algorithm>
#include <stdexcept>

#include "scene/display/Stage.h"
#include "scene/gl/Renderer.h"

namespace scene::display {

// Children may outlive the container through other shared pointers, so their plain parent pointer
// must not be left dangling.
DisplayObjectContainer::~DisplayObjectContainer() {
  for (auto& c : _children) c->_parent = nullptr;
}

DisplayObjectPtr DisplayObjectContainer::addChild(DisplayObjectPtr child) {
  int index = get_numChildren();
  // A child already in the list is taken out before it is put back, so the last index is one
  // lower. With A, B, C, adding A uses index 2 and gives B, C, A.
  if (child && child->_parent == this) --index;
  return addChildAt(std::move(child), index);
}

DisplayObjectPtr DisplayObjectContainer::addChildAt(DisplayObjectPtr child, int index) {
  if (!child) throw std::invalid_argument("Parameter child must be non-null.");
  // Climbs from this container to the root. Finding child on the way would close a loop, and the
  // parent walks elsewhere would never end.
  for (DisplayObject* p = this; p; p = p->_parent)
    if (p == child.get())
      throw std::invalid_argument("An object cannot be added as a child of itself or of one of its children.");
  // A move within the same list touches neither parent nor stage, so no events are sent. The index
  // counts positions after the removal, hence 0 to numChildren - 1.
  if (child->_parent == this) {
    if (index < 0 || index >= get_numChildren()) throw std::out_of_range("The supplied index is out of bounds.");
    _children.erase(std::find(_children.begin(), _children.end(), child));
    _children.insert(_children.begin() + index, child);
    return child;
  }
  // Checked before the child leaves its old parent, so a bad index changes nothing.
  if (index < 0 || index > get_numChildren()) throw std::out_of_range("The supplied index is out of bounds.");
  if (child->_parent) child->_parent->removeChild(child);
  _children.insert(_children.begin() + index, child);
  // The parent is set before the stage so that "addedToStage" finds its path through the
  // ancestors.
  child->_parent = this;
  if (_stage) child->setStage(_stage);
  return child;
}

DisplayObjectPtr DisplayObjectContainer::removeChild(const DisplayObjectPtr& child) { return removeChild(child.get()); }

DisplayObjectPtr DisplayObjectContainer::removeChild(DisplayObject* child) {
  auto it = std::find_if(_children.begin(), _children.end(), [&](const auto& c) { return c.get() == child; });
  if (!child || it == _children.end())
    throw std::invalid_argument("The supplied DisplayObject must be a child of the caller.");
  // Holds the child once the list lets go of it, and is also what the caller gets back.
  DisplayObjectPtr keep = *it;
  // Runs while the parent pointer is still set, so "removedFromStage" still passes through the
  // ancestors.
  if (keep->_stage) keep->setStage(nullptr);
  // The listeners of "removedFromStage" may have changed the list.
  it = std::find(_children.begin(), _children.end(), keep);
  if (it != _children.end()) _children.erase(it);
  keep->_parent = nullptr;
  return keep;
}

DisplayObjectPtr DisplayObjectContainer::removeChildAt(int index) { return removeChild(getChildAt(index)); }

// Takes children from the back and tests the list anew each time, so a child added by a listener
// is removed as well.
void DisplayObjectContainer::removeChildren() {
  while (!_children.empty()) removeChild(_children.back());
}

DisplayObjectPtr DisplayObjectContainer::getChildAt(int index) const {
  if (index < 0 || index >= get_numChildren()) throw std::out_of_range("The supplied index is out of bounds.");
  return _children[index];
}

int DisplayObjectContainer::getChildIndex(const DisplayObject* child) const {
  for (size_t i = 0; i < _children.size(); ++i)
    if (_children[i].get() == child) return int(i);
  throw std::invalid_argument("The supplied DisplayObject must be a child of the caller.");
}

void DisplayObjectContainer::setChildIndex(const DisplayObjectPtr& child, int index) {
  // Called only for its exception: addChildAt would otherwise adopt an object that is not yet a
  // child.
  getChildIndex(child.get());
  addChildAt(child, index);
}

bool DisplayObjectContainer::contains(const DisplayObject* child) const {
  for (const DisplayObject* p = child; p; p = p->_parent)
    if (p == this) return true;
  return false;
}

geom::Rectangle DisplayObjectContainer::subtreeBounds() {
  geom::Rectangle r = contentBounds();
  // Content without size stays out of the union, otherwise its empty rectangle would stretch the
  // result to that point.
  bool any = !(r.width == 0 && r.height == 0);
  for (auto& c : _children) {
    geom::Rectangle cb = c->getBounds(this);
    // An empty child still reports its position. One at x 500 must not widen a container whose
    // content ends at 100.
    if (cb.width == 0 && cb.height == 0) continue;
    r = any ? r.unionWith(cb) : cb;
    any = true;
  }
  return r;
}

void DisplayObjectContainer::renderChildren(gl::RenderContext& ctx) {
  // Copy: drawing does not change the list, but keep the children alive regardless.
  for (size_t i = 0; i < _children.size(); ++i) {
    DisplayObjectPtr c = _children[i];
    c->renderTree(ctx);
  }
}

// The container gets its own event before its children. The list is copied because listeners may
// change it, and the parent test skips children that have since left.
void DisplayObjectContainer::setStage(Stage* stage) {
  if (_stage == stage) return;
  DisplayObject::setStage(stage);
  std::vector<DisplayObjectPtr> copy = _children;
  for (auto& c : copy)
    if (c->_parent == this) c->setStage(_stage);
}

// Searches from the topmost child down and returns the first hit. Invisible objects and points
// outside the scroll rectangle end the search of that branch.
DisplayObject* DisplayObjectContainer::hitTestObject(double stageX, double stageY) {
  if (!get_visible()) return nullptr;
  geom::Point p = globalToLocal({stageX, stageY});
  if (auto& sr = get_scrollRect(); sr && !geom::Rectangle(sr->x, sr->y, sr->width, sr->height).contains(p.x, p.y))
    return nullptr;
  for (auto it = _children.rbegin(); it != _children.rend(); ++it) {
    DisplayObject* c = it->get();
    if (!c->get_visible()) continue;
    DisplayObject* hit = nullptr;
    if (auto* cc = dynamic_cast<DisplayObjectContainer*>(c)) {
      hit = cc->hitTestObject(stageX, stageY);
      // With mouseChildren off, the container answers for whatever was hit inside it. If it is not
      // mouse-enabled either, the hit is dropped and the search goes on to the siblings below.
      if (hit && !cc->mouseChildren) hit = cc->mouseEnabled ? cc : nullptr;
    } else {
      auto* io = dynamic_cast<InteractiveObject*>(c);
      // A leaf that takes no pointer events still covers what lies under it: the hit goes to this
      // container.
      if (c->hitTestPoint(stageX, stageY, true)) hit = (io && io->mouseEnabled) ? c : this;
    }
    if (hit) return hit;
  }
  // Own content is drawn beneath the children, so it is tested last.
  if (hitContent(p.x, p.y)) return mouseEnabled ? this : nullptr;
  return nullptr;
}

}  // namespace scene::display
