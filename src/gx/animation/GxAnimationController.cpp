/*
 * Links animations to the sprite's frames. play picks the current animation, update steps it or,
 * when there is none, turns the pre-rotated one to the sprite's angle, and both come back through
 * set_frameIndex, which sets the sprite's frame and runs the callback. _live owns the animations,
 * while _animations, _curAnim and _prerotated merely point at them. Clearing moves them to
 * _retired, which is emptied only outside an update.
 */
#include "gx/animation/GxAnimationController.h"

#include <algorithm>

#include "gx/graphics/frames/GxFramesCollection.h"

namespace gx::animation {

GxAnimationController::GxAnimationController(IGxAnimatedSprite* sprite) : _sprite(sprite) {}

GxAnimationController::~GxAnimationController() = default;

void GxAnimationController::retire(GxBaseAnimation* animation) {
  auto it = std::find_if(_live.begin(), _live.end(),
                         [animation](const std::unique_ptr<GxBaseAnimation>& a) { return a.get() == animation; });
  if (it == _live.end()) return;
  _retired.push_back(std::move(*it));
  _live.erase(it);
}

void GxAnimationController::freeRetired() {
  // A callback can call update again while an animation is stepping; the depth keeps that inner
  // call from freeing it.
  if (_updateDepth == 0) _retired.clear();
}

int GxAnimationController::set_frameIndex(int index) {
  if (_sprite == nullptr) return _frameIndex;
  graphics::frames::GxFramesCollection* collection = _sprite->get_frames();
  int numFrames = _sprite->get_numFrames();
  if (collection == nullptr || numFrames <= 0) return _frameIndex;
  // The remainder keeps the sign of the index: with 8 frames, 10 becomes 2, while -3 stays -3,
  // selects no frame and is stored as 0.
  index %= numFrames;
  graphics::frames::GxFrame* frame =
      index >= 0 && index < int(collection->frames.size()) ? collection->frames[size_t(index)] : nullptr;
  _sprite->set_frame(frame);
  // A negative index shows the collection's first frame: store the index of that frame, so that
  // frameIndex always names what the sprite shows.
  _frameIndex = index < 0 ? 0 : index;
  if (callback) {
    // The name is copied because the callback may clear the animations, which empties the original
    // string.
    std::optional<std::string> name;
    if (_curAnim != nullptr) name = _curAnim->name;
    callback(name, _curAnim != nullptr ? _curAnim->get_curFrame() : _frameIndex, _frameIndex);
  }
  return _frameIndex;
}

std::optional<std::string> GxAnimationController::get_name() const {
  if (_curAnim == nullptr) return std::nullopt;
  return _curAnim->name;
}

void GxAnimationController::add(const std::string& name, const std::vector<int>& frames, int frameRate, bool looped,
                                bool flipX, bool flipY) {
  // Without a sprite the count is 0, so no index of 0 or above is kept.
  int numFrames = _sprite != nullptr ? _sprite->get_numFrames() : 0;
  std::vector<int> kept;
  kept.reserve(frames.size());
  for (int f : frames)
    if (f < numFrames) kept.push_back(f);
  if (kept.empty()) return;
  auto anim = std::make_unique<GxAnimation>(this, name, std::move(kept), frameRate, looped, flipX, flipY);
  // An animation replaced under the same name stays in _live, so _curAnim may go on pointing at it
  // until clearAnimations.
  _animations[name] = anim.get();
  _live.push_back(std::move(anim));
}

void GxAnimationController::play(const std::optional<std::string>& name, bool force, bool reversed, int frame) {
  if (!name) {
    if (_curAnim != nullptr) _curAnim->stop();
    _curAnim = nullptr;
    return;
  }
  auto it = _animations.find(*name);
  if (it == _animations.end()) return;
  // These stay false when nothing was playing or the same name is played again, so a flipped
  // animation then marks the sprite dirty on each call.
  bool oldFlipX = false, oldFlipY = false;
  if (_curAnim != nullptr && _curAnim->name != *name) {
    oldFlipX = _curAnim->flipX;
    oldFlipY = _curAnim->flipY;
    _curAnim->stop();
  }
  // Must be set before play, because set_curIndex reaches the sprite only for the current
  // animation.
  _curAnim = it->second;
  _curAnim->play(force, reversed, frame);
  // Read again after play, whose callbacks may have cleared the animations or started another.
  if (_curAnim != nullptr && (oldFlipX != _curAnim->flipX || oldFlipY != _curAnim->flipY) && _sprite != nullptr)
    _sprite->markDirty();
}

GxAnimation* GxAnimationController::getByName(const std::string& name) const {
  auto it = _animations.find(name);
  return it == _animations.end() ? nullptr : it->second;
}

void GxAnimationController::update(double elapsed) {
  if (_updateDepth == 0) freeRetired();
  ++_updateDepth;
  if (_curAnim != nullptr) {
    _curAnim->update(elapsed);
  } else if (_prerotated != nullptr && _sprite != nullptr) {
    _prerotated->set_angle(_sprite->get_angle());
  }
  --_updateDepth;
}

GxAnimationController* GxAnimationController::copyFrom(GxAnimationController* controller) {
  // The source must be another controller and not null: the animations held here are gone before
  // its own are read.
  destroyAnimations();
  for (const auto& [name, anim] : controller->_animations)
    add(anim->name, anim->frames, anim->get_frameRate(), anim->looped, anim->flipX, anim->flipY);
  if (controller->_prerotated != nullptr) createPrerotated();
  if (controller->_curAnim != nullptr && !controller->_curAnim->name.empty()) play(controller->_curAnim->name);
  set_frameIndex(controller->_frameIndex);
  return this;
}

void GxAnimationController::createPrerotated(GxAnimationController* controller) {
  clearAnimations();
  clearPrerotated();
  // Given another controller, the baked step comes from that one's sprite and the frames are shown
  // through it, but the animation is owned and updated here and follows this sprite's angle. The
  // other controller must therefore outlive it or the animation be cleared first.
  GxAnimationController* owner = controller != nullptr ? controller : this;
  double baked = owner->_sprite != nullptr ? owner->_sprite->get_bakedRotationAngle() : 0;
  auto anim = std::make_unique<GxPrerotatedAnimation>(owner, baked);
  _prerotated = anim.get();
  _live.push_back(std::move(anim));
  if (_sprite != nullptr) _prerotated->set_angle(_sprite->get_angle());
}

void GxAnimationController::clearAnimations() {
  std::map<std::string, GxAnimation*> old;
  old.swap(_animations);
  for (auto& [name, anim] : old) anim->destroy();
  _curAnim = nullptr;
  // Every plain animation, in the map or replaced there, is now unreachable.
  std::vector<GxBaseAnimation*> plain;
  for (auto& a : _live)
    if (a.get() != _prerotated) plain.push_back(a.get());
  // Done from a separate list because retire erases from _live, which would upset a loop over it.
  for (GxBaseAnimation* a : plain) retire(a);
}

void GxAnimationController::clearPrerotated() {
  if (_prerotated != nullptr) {
    _prerotated->destroy();
    retire(_prerotated);
  }
  _prerotated = nullptr;
}

void GxAnimationController::destroyAnimations() {
  clearAnimations();
  clearPrerotated();
}

void GxAnimationController::destroy() {
  clearAnimations();
  clearPrerotated();
  callback = nullptr;
  // From here on set_frameIndex returns without touching a sprite. Retired animations remain
  // allocated until a later update or the controller's deletion.
  _sprite = nullptr;
}

}  // namespace gx::animation
