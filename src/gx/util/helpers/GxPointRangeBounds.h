#pragma once

#include <optional>

#include "gx/util/IGxDestroyable.h"
#include "gx/util/helpers/GxBounds.h"

namespace gx::math {
class GxPoint;
}

namespace gx::util::helpers {

// The limits of a start point and an end point. Owns its four pooled points: takes
// them in its constructor, writes them in place in `set`, gives them back in
// `destroy`. Absent coordinates default to coordinates written before them in the
// same call.
class GxPointRangeBounds : public IGxDestroyable {
 public:
  using Opt = std::optional<double>;

  explicit GxPointRangeBounds(double startMinX, Opt startMinY = {}, Opt startMaxX = {}, Opt startMaxY = {},
                              Opt endMinX = {}, Opt endMinY = {}, Opt endMaxX = {}, Opt endMaxY = {});
  ~GxPointRangeBounds() override = default;

  GxPointRangeBounds* set(double startMinX, Opt startMinY = {}, Opt startMaxX = {}, Opt startMaxY = {},
                          Opt endMinX = {}, Opt endMinY = {}, Opt endMaxX = {}, Opt endMaxY = {});
  // Gives the four points back to the point pool; the bounds then hold none.
  void destroy() override;

  GxBounds<math::GxPoint*> start;
  GxBounds<math::GxPoint*> end;
  bool active = true;
};

}  // namespace gx::util::helpers
