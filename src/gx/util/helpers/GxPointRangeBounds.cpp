/*
 * Fills four pooled points from one to eight coordinates, each absent one copying a coordinate
 * written earlier. The constructor takes the points at zero and leaves their values to set, so
 * both follow the same defaults.
 */
#include "gx/util/helpers/GxPointRangeBounds.h"

#include "gx/math/GxPoint.h"
#include "gx/util/GxDestroyUtil.h"

namespace gx::util::helpers {

using math::GxPoint;

GxPointRangeBounds::GxPointRangeBounds(double startMinX, Opt startMinY, Opt startMaxX, Opt startMaxY, Opt endMinX,
                                       Opt endMinY, Opt endMaxX, Opt endMaxY)
    : start(GxPoint::get(0, 0), GxPoint::get(0, 0)), end(GxPoint::get(0, 0), GxPoint::get(0, 0)) {
  set(startMinX, startMinY, startMaxX, startMaxY, endMinX, endMinY, endMaxX, endMaxY);
}

GxPointRangeBounds* GxPointRangeBounds::set(double startMinX, Opt startMinY, Opt startMaxX, Opt startMaxY, Opt endMinX,
                                            Opt endMinY, Opt endMaxX, Opt endMaxY) {
  // After destroy there are no points to write to, and the call changes nothing.
  if (start.min == nullptr || start.max == nullptr || end.min == nullptr || end.max == nullptr) return this;
  start.min->set_x(startMinX);
  // The order of these writes matters, since later defaults read earlier results: a lone startMinX
  // of 3 sets all eight coordinates to 3.
  start.min->set_y(startMinY.value_or(start.min->get_x()));
  start.max->set_x(startMaxX.value_or(start.min->get_x()));
  start.max->set_y(startMaxY.value_or(start.min->get_y()));
  end.min->set_x(endMinX.value_or(start.min->get_x()));
  end.min->set_y(endMinY.value_or(start.min->get_y()));
  // With startMaxX 5 and endMinX 7, an absent endMaxX becomes 7; without endMinX it becomes 5.
  end.max->set_x(endMaxX.value_or(endMinX ? end.min->get_x() : start.max->get_x()));
  end.max->set_y(endMaxY.value_or(endMinY ? end.min->get_y() : start.max->get_y()));
  return this;
}

void GxPointRangeBounds::destroy() {
  start.min = GxDestroyUtil::put(start.min);
  start.max = GxDestroyUtil::put(start.max);
  end.min = GxDestroyUtil::put(end.min);
  end.max = GxDestroyUtil::put(end.max);
}

}  // namespace gx::util::helpers
