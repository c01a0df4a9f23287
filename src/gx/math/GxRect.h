#pragma once
// The engine's pooled axis-aligned rectangle: a plain record with pooling like
// GxPoint (get, weak, put) and one geometric operation, intersection.

#include "gx/util/GxPropertyTable.h"
#include "gx/util/IGxPooled.h"
#include "hostkit/memory/GxPool.h"

namespace gx::math {

class GxRect : public util::IGxPooled, public util::IGxPropertyHost {
 public:
  explicit GxRect(double x = 0, double y = 0, double width = 0, double height = 0)
      : x(x), y(y), width(width), height(height) {}
  GxRect(const GxRect&) = delete;
  GxRect& operator=(const GxRect&) = delete;
  ~GxRect() override = default;

  static GxRect* get(double x = 0, double y = 0, double width = 0, double height = 0);
  static GxRect* weak(double x = 0, double y = 0, double width = 0, double height = 0);
  static hostkit::memory::GxPool<GxRect>& get_pool();

  double x;
  double y;
  double width;
  double height;
  // Members by name: x, y, width and height.
  static const util::GxPropertyTable& classProperties();
  const util::GxPropertyTable& propertyTable() const override { return classProperties(); }

  bool _weak = false;
  bool _inPool = false;

  double get_left() const { return x; }
  double get_right() const { return x + width; }
  double get_top() const { return y; }
  double get_bottom() const { return y + height; }

  // Back to the pool; nothing when already there.
  void put() override;
  void destroy() override;

  // The overlap of this rectangle and rect written into result (a new pooled
  // rectangle when null); without overlap result keeps its values.
  GxRect* intersection(GxRect* rect, GxRect* result = nullptr);

  static void putWeak(GxRect* rect) {
    if (rect != nullptr && rect->_weak) rect->put();
  }
};

}  // namespace gx::math
