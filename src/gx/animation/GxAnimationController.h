#pragma once
// Chooses the frame a sprite shows: directly by index, through named frame animations, or through a
// pre-rotated animation that follows the sprite's angle.
//
// Animations are owned by the controller. One that is destroyed stays allocated until the next
// top-level update or the controller's deletion, so a callback may clear animations while one of
// them is stepping.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gx/animation/GxAnimation.h"
#include "gx/animation/GxPrerotatedAnimation.h"
#include "gx/animation/IGxAnimatedSprite.h"
#include "gx/util/IGxDestroyable.h"

namespace gx::animation {

class GxAnimationController : public util::IGxDestroyable {
 public:
  // Called after every frame change: the current animation's name (none without one), its position
  // (or the frame index without one) and the frame index.
  using FrameCallback = std::function<void(const std::optional<std::string>& name, int frameNumber, int frameIndex)>;
  using FinishCallback = std::function<void(const std::string& name)>;

  explicit GxAnimationController(IGxAnimatedSprite* sprite);
  ~GxAnimationController() override;
  GxAnimationController(const GxAnimationController&) = delete;
  GxAnimationController& operator=(const GxAnimationController&) = delete;

  // What an update that changes the frame reads comes first: the sprite, the
  // animations, the depth and retired list, the frame index and the callbacks.
  IGxAnimatedSprite* _sprite = nullptr;
  GxAnimation* _curAnim = nullptr;
  GxPrerotatedAnimation* _prerotated = nullptr;

 private:
  int _frameIndex = -1;
  int _updateDepth = 0;
  std::vector<std::unique_ptr<GxBaseAnimation>> _retired;

 public:
  FrameCallback callback;
  FinishCallback finishCallback;

  int get_frameIndex() const { return _frameIndex; }
  // Shows frame index modulo the frame count and stores the index of the frame shown; without
  // frames nothing changes. Returns the frame index.
  int set_frameIndex(int index);

  // The current animation's name, or none.
  std::optional<std::string> get_name() const;
  void set_name(const std::optional<std::string>& name) { play(name); }

  // Frame indices at or above the sprite's frame count are left out; nothing is added when none is
  // left. An animation of the same name is replaced in the map.
  void add(const std::string& name, const std::vector<int>& frames, int frameRate = 30, bool looped = true,
           bool flipX = false, bool flipY = false);
  // None stops the current animation; an unknown name does nothing.
  void play(const std::optional<std::string>& name, bool force = false, bool reversed = false, int frame = 0);
  GxAnimation* getByName(const std::string& name) const;
  const std::map<std::string, GxAnimation*>& animations() const { return _animations; }

  void update(double elapsed);
  GxAnimationController* copyFrom(GxAnimationController* controller);
  void createPrerotated(GxAnimationController* controller = nullptr);
  void clearAnimations();
  void clearPrerotated();
  void destroyAnimations();
  void destroy() override;

 private:
  void retire(GxBaseAnimation* animation);
  void freeRetired();

  std::map<std::string, GxAnimation*> _animations;
  std::vector<std::unique_ptr<GxBaseAnimation>> _live;
};

}  // namespace gx::animation
