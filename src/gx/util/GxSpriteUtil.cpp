/*
 * Creates the shared sprite on first use and returns the same one afterwards.
 */
#include "gx/util/GxSpriteUtil.h"

namespace gx::util {

const std::shared_ptr<scene::display::Sprite>& GxSpriteUtil::flashGfxSprite() {
  static const std::shared_ptr<scene::display::Sprite> sprite = std::make_shared<scene::display::Sprite>();
  return sprite;
}

}  // namespace gx::util
