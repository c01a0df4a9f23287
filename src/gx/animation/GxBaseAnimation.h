#pragma once

#include <string>

#include "gx/util/IGxDestroyable.h"

namespace gx::animation {

class GxAnimationController;

class GxBaseAnimation : public util::IGxDestroyable {
 public:
  GxBaseAnimation(GxAnimationController* parent, std::string name) : parent(parent), name(std::move(name)) {}
  ~GxBaseAnimation() override = default;
  GxBaseAnimation(const GxBaseAnimation&) = delete;
  GxBaseAnimation& operator=(const GxBaseAnimation&) = delete;

  GxAnimationController* parent = nullptr;
  std::string name;

  int get_curIndex() const { return _curIndex; }
  // Stores the frame index; the current animation also shows it on the sprite.
  virtual int set_curIndex(int value);
  void destroy() override;

 protected:
  int _curIndex = 0;
};

}  // namespace gx::animation
