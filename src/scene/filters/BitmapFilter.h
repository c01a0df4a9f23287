#pragma once

#include <memory>
#include <vector>

namespace scene::filters {

// A filter that display objects accept in their filter list. The renderer does not draw filters.
class BitmapFilter {
 public:
  virtual ~BitmapFilter() = default;
};

using FilterList = std::vector<std::shared_ptr<BitmapFilter>>;

}  // namespace scene::filters
