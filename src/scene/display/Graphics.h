#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "scene/display/BitmapData.h"
#include "scene/display/Shader.h"
#include "scene/geom/Matrix.h"
#include "scene/geom/Point.h"
#include "scene/geom/Rectangle.h"
#include "scene/gl/Renderer.h"

namespace scene::display {

enum class TriangleCulling { NONE, POSITIVE, NEGATIVE };

// A vector drawing surface: fills of one colour, of a bitmap or of a shader, and lines. Commands are
// turned into triangles (or shader quads) in the owner's coordinates when they are issued; the
// drawing is shown every frame until clear(). Fills are simple polygons; each subpath of a fill
// (started by moveTo, drawRect or drawCircle) is filled on its own.
class Graphics {
 public:
  Graphics() = default;

  void clear();
  void beginFill(uint32_t color = 0, double alpha = 1);
  // The bitmap is mapped through matrix (bitmap pixels to local coordinates; null: identity).
  void beginBitmapFill(BitmapDataPtr bitmap, const geom::Matrix* matrix = nullptr, bool repeat = true,
                       bool smooth = false);
  // Fills with the shader; drawQuads copies its parameter values when it is called. The shader must
  // stay alive until the fill ends.
  void beginShaderFill(Shader* shader, const geom::Matrix* matrix = nullptr);
  // Lines drawn by lineTo from now on; a thickness of NaN (the default) draws no lines.
  void lineStyle(double thickness = std::nan(""), uint32_t color = 0, double alpha = 1);
  void moveTo(double x, double y);
  void lineTo(double x, double y);
  void drawRect(double x, double y, double width, double height);
  void drawCircle(double x, double y, double radius);
  // Triangles of (x, y) pairs; indices name three vertices per triangle (null: consecutive);
  // uvtData gives (u, v) or (u, v, t) per vertex for a bitmap fill.
  void drawTriangles(const std::vector<double>& vertices, const std::vector<int>* indices = nullptr,
                     const std::vector<double>* uvtData = nullptr, TriangleCulling culling = TriangleCulling::NONE);
  // Quads: rects holds (x, y, width, height) source rectangles in the fill's bitmap; quad i uses
  // rectangle indices[i] (null: rectangle i) through transforms (6 numbers a, b, c, d, tx, ty per
  // quad, or 2 numbers tx, ty per quad; null: identity).
  void drawQuads(const std::vector<double>& rects, const std::vector<int>* indices = nullptr,
                 const std::vector<double>* transforms = nullptr);
  // The same with the numbers read where they are; empty transforms draw through the identity.
  void drawQuads(std::span<const double> rects, const std::vector<int>* indices, std::span<const double> transforms);
  void endFill();

  // Room for drawings of up to that many quads with that many per-vertex values of their shaders'
  // attributes in all, in up to that many fills, each fill's snapshot in the room that one of
  // shader takes (its parameters and texts; null: none is taken): a drawing that keeps within it,
  // cleared and drawn again every frame, grows no list.
  void reserveQuads(std::size_t quads, std::size_t vertexValues, std::size_t fills, const Shader* shader = nullptr);

  // Bounds of everything drawn, in the owner's coordinates; empty when nothing is drawn.
  geom::Rectangle bounds() const;
  bool empty() const { return _items.empty() && _pending.empty(); }
  bool hitTest(double x, double y) const;
  void render(const gl::RenderContext& ctx);
  // Lays the solid fills and lines over target's pixels, without the GPU: a pixel is covered when
  // its centre lies inside a triangle (left and top edges included). Bitmap and shader fills are
  // not drawn.
  void drawInto(BitmapData& target) const;

 private:
  enum class FillKind { NONE, SOLID, BITMAP, SHADER };
  struct Item {
    enum Kind { SOLID, BITMAP_TRIS, SHADER_QUADS } kind = SOLID;
    std::vector<float> xy;  // SOLID: 2 per vertex; BITMAP_TRIS: 4 per vertex (x, y, u, v)
    uint32_t color = 0;     // SOLID: 0xAARRGGBB
    BitmapDataPtr bitmap;   // BITMAP_TRIS
    bool smooth = false, repeat = false;
    gl::ShaderSnapshot shader;  // SHADER_QUADS
    // SHADER_QUADS: its quads' stretch of the drawing's quad numbers.
    std::size_t firstQuad = 0, quads = 0;
  };

  // A cleared item of that kind, reusing the storage of an item dropped by clear(), the one taken
  // last: a drawing made like the one before gives each item the storage its place had then.
  Item takeItem(Item::Kind kind);
  void flushFill();
  // drawQuads' general case: each quad's rectangle (by index where given) and matrix (whole, a
  // translation or none) written one by one at the end of the quad numbers.
  void quadsOneByOne(std::span<const double> rects, const std::vector<int>* indices, std::span<const double> transforms,
                     size_t count, bool full, bool translateOnly);
  std::span<const double> rectsOf(const Item& it) const {
    return std::span<const double>(_quadRects).subspan(it.firstQuad * 4, it.quads * 4);
  }
  std::span<const double> matricesOf(const Item& it) const {
    return std::span<const double>(_quadMatrices).subspan(it.firstQuad * 6, it.quads * 6);
  }
  // The quads of it drawn with the fill: through its shader, the bitmap's standard one, or as
  // triangles of its colour.
  void finishQuads(Item&& it);
  // A new, empty subpath of the open fill.
  std::vector<geom::Point>& openSubpath();
  // Ends every open subpath, keeping its storage.
  void dropPending();
  void addSubpathPoint(double x, double y);
  void include(double x, double y);
  void fillPolygon(const std::vector<geom::Point>& poly, std::vector<Item>& out);
  void strokeSegment(double x0, double y0, double x1, double y1);
  static uint32_t argb(uint32_t rgb, double alpha);

  std::vector<Item> _items;
  std::vector<Item> _spare;
  // The numbers of the drawing's shader quads, each item's after the one before (4 for a quad's
  // rectangle, 6 for its matrix), and the per-vertex values of their snapshots' attributes: storage
  // of the whole drawing, which does not depend on how its quads fall into items.
  std::vector<double> _quadRects, _quadMatrices;
  std::vector<float> _attributeValues;
  // Subpaths of the open fill; emptied subpaths keep their storage for the next ones.
  std::vector<std::vector<geom::Point>> _pending;
  std::vector<std::vector<geom::Point>> _pendingSpare;
  // Working storage of the triangulation of a fill.
  struct Scratch {
    std::vector<geom::Point> triangles, points;
    std::vector<size_t> indices;
  } _scratch;
  // The vertices of an item in stage pixels while it is rendered (kept to spare an allocation per frame).
  std::vector<float> _renderVertices;
  FillKind _fill = FillKind::NONE;
  uint32_t _fillColor = 0;
  BitmapDataPtr _fillBitmap;
  geom::Matrix _fillMatrix;
  bool _fillRepeat = true, _fillSmooth = false;
  Shader* _fillShader = nullptr;
  double _lineThickness = std::nan("");
  uint32_t _lineColor = 0;
  geom::Point _pen;
  bool _hasBounds = false;
  double _minX = 0, _minY = 0, _maxX = 0, _maxY = 0;
};

}  // namespace scene::display
