/*
 * Steers an object from node to node by velocity. `start` sets the direction and first index; each
 * `update` measures the distance to the current node, lets `advancePath` snap and move on when the
 * step would pass it, then aims the velocity afresh. The measured position travels between these
 * methods in one scratch point shared by all paths, so `fillPoint` must run before anything reads
 * it.
 */
#include "gx/util/GxPath.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "gx/GxObject.h"
#include "gx/math/GxPoint.h"
#include "gx/util/GxDestroyUtil.h"

namespace gx::util {

namespace {

// The scratch point shared by all paths.
math::GxPoint* scratch() {
  static math::GxPoint* point = math::GxPoint::get(0, 0);
  return point;
}

}  // namespace

GxPath::GxPath(std::vector<math::GxPoint*> nodes) : _nodes(std::move(nodes)) {}

GxPath* GxPath::start(GxObject* object, double speed, int mode, bool autoRotate) {
  this->object = object;
  if (object != nullptr) object->path = this;
  this->speed = std::fabs(speed);
  _mode = mode;
  _autoRotate = autoRotate;
  // The first flag present decides the mode, as in advancePath.
  const bool backward = (mode & RUN_BACKWARD) != 0 || ((mode & CYCLE_FORWARD) == 0 && (mode & CYCLE_BACKWARD) != 0);
  // With four nodes a backward mode starts at index 3 and counts down; an empty list starts at 0.
  _inc = backward ? -1 : 1;
  nodeIndex = backward ? std::max(static_cast<int>(_nodes.size()) - 1, 0) : 0;
  finished = false;
  _firstUpdate = true;
  active = true;
  return this;
}

math::GxPoint* GxPath::nodeAt(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= _nodes.size()) return nullptr;
  return _nodes[static_cast<size_t>(index)];
}

void GxPath::fillPoint() const {
  double x = object->get_x();
  double y = object->get_y();
  if (autoCenter) {
    x += object->get_width() * 0.5;
    y += object->get_height() * 0.5;
  }
  scratch()->set(x, y);
}

void GxPath::update(double elapsed) {
  if (object == nullptr) return;
  if (_firstUpdate) {
    // The flag is saved at the first update, not in `start`, and `onEnd` puts it back.
    _wasObjectImmovable = object->get_immovable();
    object->set_immovable(true);
    _firstUpdate = false;
  }

  fillPoint();
  math::GxPoint* node = nodeAt(nodeIndex);
  if (node == nullptr) return;  // nothing to steer towards
  math::GxPoint* point = scratch();
  const double dx = node->get_x() - point->get_x();
  const double dy = node->get_y() - point->get_y();
  double distance;
  if ((_mode & X_ONLY) != 0) {
    distance = std::fabs(dx);
  } else if ((_mode & Y_ONLY) != 0) {
    distance = std::fabs(dy);
  } else {
    distance = std::sqrt(dx * dx + dy * dy);
  }
  // At speed 100 and elapsed 0.1 the step is 10 pixels, so a node 8 away is reached now, while one
  // exactly 10 away is not yet.
  if (elapsed * speed > distance) node = advancePath(true);

  // The completion callback run by `advancePath` may have destroyed the path, which clears
  // `object`.
  if (object == nullptr || speed == 0) return;

  // Snapping may have moved the object, so the scratch position is taken again before aiming.
  fillPoint();
  if (node != nullptr) {
    // An object already on the node must stop here: `calculateVelocity` would treat equal
    // coordinates as "not greater" and send it off at -speed.
    if (std::fabs(point->get_x() - node->get_x()) <= 0.0000001 &&
        std::fabs(point->get_y() - node->get_y()) <= 0.0000001) {
      if (object->velocity != nullptr) object->velocity->set(0, 0);
    } else {
      calculateVelocity(node, (_mode & X_ONLY) != 0, (_mode & Y_ONLY) != 0);
    }
  }

  if (_autoRotate) {
    object->angularVelocity = 0;
    object->angularAcceleration = 0;
    object->set_angle(angle);
  }
  // Cancelling comes last so that it also clears any velocity set by the steering above.
  if (finished) cancel();
}

math::GxPoint* GxPath::advancePath(bool snap) {
  if (snap && object != nullptr) {
    if (math::GxPoint* node = nodeAt(nodeIndex)) {
      // Nodes mark the centre when `autoCenter` is set: a node at x 100 puts an object 20 wide at
      // x 90.
      if ((_mode & Y_ONLY) == 0) {
        object->set_x(node->get_x());
        if (autoCenter) object->set_x(object->get_x() - object->get_width() * 0.5);
      }
      if ((_mode & X_ONLY) == 0) {
        object->set_y(node->get_y());
        if (autoCenter) object->set_y(object->get_y() - object->get_height() * 0.5);
      }
    }
  }

  nodeIndex += _inc;
  const int n = static_cast<int>(_nodes.size());
  bool completed = false;
  if ((_mode & RUN_BACKWARD) != 0) {
    if (nodeIndex < 0) {
      nodeIndex = 0;
      onEnd();
      completed = true;
    }
  } else if ((_mode & CYCLE_FORWARD) != 0) {
    // Cycling wraps and reports completion on every lap without setting `finished`, so the path
    // keeps running.
    if (nodeIndex >= n) {
      nodeIndex = 0;
      completed = true;
    }
  } else if ((_mode & CYCLE_BACKWARD) != 0) {
    if (nodeIndex < 0) {
      nodeIndex = std::max(n - 1, 0);
      completed = true;
    }
  } else if ((_mode & BACK_AND_FORTH) != 0) {
    if (_inc > 0) {
      if (nodeIndex >= n) {
        // The end node was just visited, so the way back starts at its neighbour: with four nodes,
        // index 4 becomes 2, and later -1 becomes 1.
        nodeIndex = std::max(n - 2, 0);
        _inc = -_inc;
        completed = true;
      }
    } else if (nodeIndex < 0) {
      nodeIndex = n <= 1 ? std::max(n - 1, 0) : 1;
      _inc = -_inc;
      completed = true;
    }
  } else if (nodeIndex >= n) {
    // The index stays on the last node; with no nodes it becomes -1, which `nodeAt` answers with
    // null.
    nodeIndex = n - 1;
    onEnd();
    completed = true;
  }
  // Index and end state are settled before the call, so a callback that calls `start` again leaves
  // `finished` false and `update` does not cancel the new run.
  if (completed && onComplete) {
    auto callback = onComplete;  // the callback may destroy this path
    callback(this);
  }
  return nodeAt(nodeIndex);
}

void GxPath::calculateVelocity(math::GxPoint* node, bool xOnly, bool yOnly) {
  if (object == nullptr || object->velocity == nullptr || node == nullptr) return;
  math::GxPoint* point = scratch();
  math::GxPoint* v = object->velocity;
  // Angles count from straight up: 90 is right, 180 down and -90 left. With `xOnly` the y velocity
  // is left untouched.
  if (xOnly || point->get_y() == node->get_y()) {
    v->set_x(node->get_x() > point->get_x() ? speed : -speed);
    angle = v->get_x() < 0 ? -90 : 90;
    if (!xOnly) v->set_y(0);
  } else if (yOnly || point->get_x() == node->get_x()) {
    v->set_y(node->get_y() > point->get_y() ? speed : -speed);
    angle = v->get_y() < 0 ? 0 : 180;
    if (!yOnly) v->set_x(0);
  } else {
    angle = point->angleBetween(node);
    // A vector pointing straight up at full speed is turned by the angle, so diagonal movement
    // keeps the same speed.
    v->set(0, -speed);
    v->rotate(math::GxPoint::weak(0, 0), angle);
  }
}

void GxPath::onEnd() {
  finished = true;
  active = false;
  if (_wasObjectImmovable.has_value() && object != nullptr) object->set_immovable(*_wasObjectImmovable);
  // Emptying the saved flag keeps a second call, such as `cancel` after the end, from restoring an
  // outdated value.
  _wasObjectImmovable.reset();
}

GxPath* GxPath::cancel() {
  onEnd();
  if (object != nullptr && object->velocity != nullptr) object->velocity->set(0, 0);
  return this;
}

void GxPath::destroy() {
  GxDestroyUtil::putArray(_nodes);
  object = nullptr;
  onComplete = nullptr;
}

}  // namespace gx::util
