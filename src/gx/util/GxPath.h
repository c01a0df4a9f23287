#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "gx/util/IGxDestroyable.h"

namespace gx {
class GxObject;
namespace math {
class GxPoint;
}
}  // namespace gx

namespace gx::util {

// Moves one engine object along a list of nodes by setting its velocity towards the
// current node at every step (the object's own update calls `update` while the path
// is active) and snapping it onto a node when the node is reached. The path owns its
// nodes (ordinary pooled points) and gives them back in `destroy`.
class GxPath : public IGxDestroyable {
 public:
  // How the node index runs; the first flag present decides. 0 runs forward once.
  static constexpr int RUN_FORWARD = 0;
  static constexpr int RUN_BACKWARD = 0x1;
  static constexpr int CYCLE_FORWARD = 0x10;
  static constexpr int CYCLE_BACKWARD = 0x100;
  static constexpr int BACK_AND_FORTH = 0x1000;
  // Move and measure along one axis only; combine with any of the above.
  static constexpr int X_ONLY = 0x10000;
  static constexpr int Y_ONLY = 0x100000;

  explicit GxPath(std::vector<math::GxPoint*> nodes = {});
  ~GxPath() override = default;

  // Arms the path: the object follows it at `speed` pixels per second in `mode`,
  // starting from the first node (the last one for the backward modes), held
  // immovable while it runs. Sets the object's `path` to this path.
  GxPath* start(GxObject* object, double speed, int mode = RUN_FORWARD, bool autoRotate = false);

  // One step of steering; elapsed in seconds.
  void update(double elapsed);
  // Moves on to the next node (snapping the object onto the current one first) and
  // returns it, or null when the index names no node.
  math::GxPoint* advancePath(bool snap = true);
  // Sets the object's velocity and `angle` towards the node.
  void calculateVelocity(math::GxPoint* node, bool xOnly, bool yOnly);
  // Ends the path and restores the object's immovable flag.
  void onEnd();
  // Ends the path and stops the object.
  GxPath* cancel();
  // Gives the nodes back to their pool and drops the references.
  void destroy() override;

  const std::vector<math::GxPoint*>& nodes() const { return _nodes; }

  double speed = 0;
  double angle = 0;
  bool autoCenter = true;
  bool active = false;
  std::function<void(GxPath*)> onComplete;
  int nodeIndex = 0;
  bool finished = false;
  int _mode = RUN_FORWARD;
  int _inc = 1;
  GxObject* object = nullptr;

 private:
  math::GxPoint* nodeAt(int index) const;
  // The steered position (the object's position or centre) into the scratch point.
  void fillPoint() const;

  bool _autoRotate = false;
  std::optional<bool> _wasObjectImmovable;
  bool _firstUpdate = false;
  std::vector<math::GxPoint*> _nodes;
};

}  // namespace gx::util
