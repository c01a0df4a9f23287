/*
 * Turns position, scale and scroll rectangle into matrices and derives bounds, sizes, pointer
 * positions, hits and drawing from them. Queries climb the _parent pointers through localMatrix,
 * while renderTree carries the accumulated matrix, opacity and clip downwards in a copied context.
 * Events follow the same parent chain, collected before the first listener runs. A container
 * overrides the bounds, child drawing and stage hooks to bring in its children.
 */
#include "scene/display/DisplayObject.h"

#include <algorithm>
#include <cmath>

#include "scene/display/DisplayObjectContainer.h"
#include "scene/display/Stage.h"
#include "scene/gl/Renderer.h"

namespace scene::display {

DisplayObject::DisplayObject() = default;
DisplayObject::~DisplayObject() = default;

// NaN needs its own test because it compares false with both limits, so the clamp would let it
// through.
double DisplayObject::set_alpha(double v) {
  if (std::isnan(v)) v = 0;
  return _alpha = std::clamp(v, 0.0, 1.0);
}

// The scroll offset comes off first, in unscaled units, then scale, then position. With scroll x
// 10, scale 2 and x 100, local 15 becomes (15 - 10) * 2 + 100 = 110.
geom::Matrix DisplayObject::localMatrix() const {
  geom::Matrix m;
  if (_scrollRect) m.translate(-_scrollRect->x, -_scrollRect->y);
  m.scale(_scaleX, _scaleY);
  m.translate(_x, _y);
  return m;
}

// Ancestors are applied from the nearest outwards. Off the stage, the topmost ancestor's parent
// space stands in for stage coordinates.
geom::Matrix DisplayObject::concatenatedMatrix() const {
  geom::Matrix m = localMatrix();
  for (const DisplayObject* p = _parent; p; p = p->_parent) m.concat(p->localMatrix());
  return m;
}

geom::Point DisplayObject::localToGlobal(const geom::Point& p) const { return concatenatedMatrix().transformPoint(p); }

geom::Point DisplayObject::globalToLocal(const geom::Point& p) const {
  geom::Matrix m = concatenatedMatrix();
  m.invert();
  return m.transformPoint(p);
}

double DisplayObject::get_mouseX() {
  Stage* s = _stage;
  geom::Point g = s ? geom::Point(s->pointerX(), s->pointerY()) : geom::Point();
  return globalToLocal(g).x;
}

double DisplayObject::get_mouseY() {
  Stage* s = _stage;
  geom::Point g = s ? geom::Point(s->pointerX(), s->pointerY()) : geom::Point();
  return globalToLocal(g).y;
}

geom::Rectangle DisplayObject::subtreeBounds() { return contentBounds(); }

// The scroll rectangle, when set, replaces the measured content, since nothing outside it is
// shown. The result goes through stage space and then back through the inverse of targetSpace.
geom::Rectangle DisplayObject::getBounds(const DisplayObject* targetSpace) {
  geom::Rectangle local = _scrollRect
                              ? geom::Rectangle(_scrollRect->x, _scrollRect->y, _scrollRect->width, _scrollRect->height)
                              : subtreeBounds();
  if (local.width <= 0 && local.height <= 0 && local.x == 0 && local.y == 0) {
    // Nothing to measure: an empty rectangle at the object's origin.
    geom::Point o =
        concatenatedMatrix().transformPoint({_scrollRect ? _scrollRect->x : 0, _scrollRect ? _scrollRect->y : 0});
    if (targetSpace) o = targetSpace->globalToLocal(o);
    return {o.x, o.y, 0, 0};
  }
  geom::Matrix m = concatenatedMatrix();
  if (targetSpace) {
    geom::Matrix inv = targetSpace->concatenatedMatrix();
    inv.invert();
    m.concat(inv);
  }
  return m.transformRect(local);
}

double DisplayObject::get_width() {
  // The absolute scale keeps the size of a mirrored object positive: 50 units at scale -2 give
  // 100.
  geom::Rectangle r = _scrollRect ? geom::Rectangle(0, 0, _scrollRect->width, _scrollRect->height) : subtreeBounds();
  return r.width * std::abs(_scaleX);
}

double DisplayObject::get_height() {
  geom::Rectangle r = _scrollRect ? geom::Rectangle(0, 0, _scrollRect->width, _scrollRect->height) : subtreeBounds();
  return r.height * std::abs(_scaleY);
}

// Divides by the unscaled width, so 50 units set to 100 give scale 2 whatever the scale was
// before. The value is returned even when a zero width leaves the scale alone.
double DisplayObject::set_width(double v) {
  double w = _scrollRect ? _scrollRect->width : subtreeBounds().width;
  if (w != 0) set_scaleX(v / w);
  return v;
}

double DisplayObject::set_height(double v) {
  double h = _scrollRect ? _scrollRect->height : subtreeBounds().height;
  if (h != 0) set_scaleY(v / h);
  return v;
}

// Without shapeFlag only the bounding box in stage space counts. With it, own content is tried
// first and then the children, which convert the same stage point for themselves. Visibility plays
// no part here.
bool DisplayObject::hitTestPoint(double stageX, double stageY, bool shapeFlag) {
  if (!shapeFlag) return getBounds(nullptr).contains(stageX, stageY);
  geom::Point p = globalToLocal({stageX, stageY});
  // Content scrolled out of view must not be hit, so this test comes before the content and the
  // children.
  if (_scrollRect &&
      !geom::Rectangle(_scrollRect->x, _scrollRect->y, _scrollRect->width, _scrollRect->height).contains(p.x, p.y))
    return false;
  if (hitContent(p.x, p.y)) return true;
  if (auto* c = dynamic_cast<DisplayObjectContainer*>(this)) {
    for (int i = 0; i < c->get_numChildren(); ++i)
      if (c->getChildAt(i)->hitTestPoint(stageX, stageY, true)) return true;
  }
  return false;
}

bool DisplayObject::dispatchEvent(events::Event& event) {
  // The path from the stage (or the topmost ancestor) down to the parent, kept alive while the
  // listeners run.
  // Objects not owned by a shared_ptr (a stage or sprite held by value) are not kept alive.
  std::vector<DisplayObject*> path;
  std::vector<std::shared_ptr<DisplayObject>> keep;
  for (DisplayObject* p = _parent; p; p = p->_parent) {
    path.push_back(p);
    if (auto k = p->weak_from_this().lock()) keep.push_back(std::move(k));
  }
  // Holds this object too, so a listener that drops the last outside reference cannot destroy it
  // in mid-dispatch.
  std::shared_ptr<DisplayObject> self = weak_from_this().lock();

  setTarget(event, this);
  // The path was gathered parent first, so reading it backwards runs from the top of the tree
  // down. Listeners that move objects do not alter the route.
  for (auto it = path.rbegin(); it != path.rend() && !event.propagationStopped(); ++it)
    (*it)->invokeListeners(event, events::EventPhase::CAPTURING_PHASE);
  if (!event.propagationStopped()) invokeListeners(event, events::EventPhase::AT_TARGET);
  if (event.get_bubbles()) {
    for (auto& p : path) {
      if (event.propagationStopped()) break;
      p->invokeListeners(event, events::EventPhase::BUBBLING_PHASE);
    }
  }
  return !event.isDefaultPrevented();
}

// "removedFromStage" goes out while _stage still holds the old stage, and "addedToStage" once the
// new one is set, so listeners of both can reach the stage concerned. An unchanged stage sends
// nothing.
void DisplayObject::setStage(Stage* stage) {
  if (_stage == stage) return;
  if (_stage) {
    events::Event e(events::Event::REMOVED_FROM_STAGE);
    dispatchEvent(e);
  }
  _stage = stage;
  if (_stage) {
    events::Event e(events::Event::ADDED_TO_STAGE);
    dispatchEvent(e);
  }
}

void DisplayObject::renderTree(gl::RenderContext& parent) {
  if (!_visible) return;
  gl::RenderContext ctx = parent;
  geom::Matrix local = localMatrix();
  local.concat(parent.matrix);
  ctx.matrix = local;
  ctx.alpha = parent.alpha * _alpha;
  if (!_colorTransform.isIdentity()) {
    geom::ColorTransform ct = parent.colorTransform;
    ct.concat(_colorTransform);
    ctx.colorTransform = ct;
  }
  // NORMAL leaves the blend mode copied from the parent in force, so a subtree inherits it.
  if (_blendMode != BlendMode::NORMAL) ctx.blend = _blendMode;
  if (_scrollRect) {
    // Leaves out the scroll offset that localMatrix applies, because the window itself stays at
    // the object's origin. A rectangle (30, 0, 100, 50) on an object at x 10 covers 10 to 110.
    geom::Matrix m;
    m.scale(_scaleX, _scaleY);
    m.translate(_x, _y);
    m.concat(parent.matrix);
    geom::Rectangle r = m.transformRect({0, 0, _scrollRect->width, _scrollRect->height});
    gl::Clip c;
    c.enabled = true;
    c.x = int(std::lround(r.x));
    c.y = int(std::lround(r.y));
    // Rounds both edges instead of the width, so clips that share an edge meet. From 0.4 to 10.6
    // gives 0 to 11, a width of 11, though the width 10.2 alone would round to 10.
    c.width = std::max(0, int(std::lround(r.x + r.width)) - c.x);
    c.height = std::max(0, int(std::lround(r.y + r.height)) - c.y);
    ctx.clip = parent.clip.intersect(c);
    if (ctx.clip.width == 0 || ctx.clip.height == 0) return;
  }
  renderContent(ctx);
  renderChildren(ctx);
}

}  // namespace scene::display
