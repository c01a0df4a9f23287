#include "gx/util/GxDestroyUtil.h"

#include <cmath>

#include "scene/display/BitmapData.h"
#include "scene/display/DisplayObjectContainer.h"

namespace gx::util {

std::nullptr_t GxDestroyUtil::dispose(const std::shared_ptr<scene::display::BitmapData>& bitmap) {
  if (bitmap) bitmap->dispose();
  return nullptr;
}

std::shared_ptr<scene::display::BitmapData> GxDestroyUtil::disposeIfNotEqual(
    const std::shared_ptr<scene::display::BitmapData>& bitmap, double width, double height) {
  if (!bitmap) return nullptr;
  // Compared as floating-point numbers: a NaN size counts as different.
  if (!(static_cast<double>(bitmap->get_width()) == width) || !(static_cast<double>(bitmap->get_height()) == height)) {
    bitmap->dispose();
    return nullptr;
  }
  return bitmap;
}

std::nullptr_t GxDestroyUtil::removeChild(scene::display::DisplayObjectContainer* parent,
                                          scene::display::DisplayObject* child) {
  // Only a direct child can be taken out of the parent's own list; a deeper one is
  // left where it is.
  if (parent != nullptr && child != nullptr && parent->contains(child) && child->get_parent() == parent) {
    parent->removeChild(child);
  }
  return nullptr;
}

}  // namespace gx::util
