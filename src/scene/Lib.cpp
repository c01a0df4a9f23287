/*
 * Keeps one stage and its root clip in a function-local static, so both getters return null until
 * attach() fills it and again after detach(). detach() drops these references only; the clip stays
 * a child of its stage.
 */
#include "scene/Lib.h"

#include <chrono>

namespace scene {

namespace {

const auto kStart = std::chrono::steady_clock::now();

struct Root {
  std::shared_ptr<display::Stage> stage;
  std::shared_ptr<display::MovieClip> current;
};

Root& root() {
  static Root r;
  return r;
}

}  // namespace

int Lib::getTimer() {
  return int(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - kStart).count());
}

std::shared_ptr<display::MovieClip> Lib::get_current() { return root().current; }

std::shared_ptr<display::Stage> Lib::get_stage() { return root().stage; }

std::shared_ptr<display::MovieClip> Lib::attach(const std::shared_ptr<display::Stage>& stage) {
  auto clip = std::make_shared<display::MovieClip>();
  // Index 0 puts the clip before children the stage already has.
  stage->addChildAt(clip, 0);
  root().stage = stage;
  root().current = clip;
  return clip;
}

void Lib::detach() {
  root().current.reset();
  root().stage.reset();
}

}  // namespace scene
