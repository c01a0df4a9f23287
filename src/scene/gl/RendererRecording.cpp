// The renderer's recording: a frame begun, each drawing request turned into vertices in the
// frame's stream and into an op (merged into the last one where they draw alike), and, before the
// frame is drawn, the ops that later opaque rectangles cover hidden and the frame's first fill
// found that the clear can take. The class is described in Renderer.h.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "hostkit/memory/Growth.h"
#include "scene/gl/RendererParts.h"

namespace scene::gl {

namespace {

Renderer* activeRenderer = nullptr;

// The room that reserveFrames asked for.
std::size_t reservedQuads = 0, reservedValues = 0, reservedDraws = 0;
// The floats of a quad's four vertices in the stream beside their per-vertex values: a position and
// a texture coordinate, or a one-colour fill's six vertices of a position and a colour.
constexpr std::size_t kFloatsPerQuad = std::max(4 * 4, 6 * 6);
// The room an op's lists take when it is made for the reserved frames: more than a draw of the
// engine's shader fills.
constexpr std::size_t kOpAttribs = 8, kOpConsts = 8, kOpUniforms = 8, kOpTextures = 2;

// A GLSL type by its name: the floats it takes, how a uniform of it is set, and whether it is one.
struct GlslType {
  int components = 1;
  UniformKind kind = UniformKind::Float;
  int count = 1;
  bool known = false;
};
GlslType glslType(const std::string& name) {
  using K = UniformKind;
  struct Entry {
    const char* name;
    GlslType type;
  };
  static const Entry kTypes[] = {
      {"float", {1, K::Float, 1, true}}, {"vec2", {2, K::Float, 2, true}},  {"vec3", {3, K::Float, 3, true}},
      {"vec4", {4, K::Float, 4, true}},  {"bool", {1, K::Int, 1, true}},    {"int", {1, K::Int, 1, true}},
      {"bvec2", {2, K::Int, 2, true}},   {"bvec3", {3, K::Int, 3, true}},   {"bvec4", {4, K::Int, 4, true}},
      {"ivec2", {2, K::Int, 2, true}},   {"ivec3", {3, K::Int, 3, true}},   {"ivec4", {4, K::Int, 4, true}},
      {"mat2", {4, K::Matrix, 2, true}}, {"mat3", {9, K::Matrix, 3, true}}, {"mat4", {16, K::Matrix, 4, true}}};
  for (const Entry& e : kTypes)
    if (name == e.name) return e.type;
  return {};
}

// Whether the bitmap's texture, up to date, holds only fully opaque pixels (not known before the
// first upload: such a draw blends, which gives the same pixels).
bool opaqueTexture(const display::BitmapData& bitmap) {
  return bitmap.textureOpaque && bitmap.textureName != 0 && bitmap.textureVersion == bitmap.version();
}

// Whether the bitmap's texture, up to date, holds one colour throughout (not known before the first
// upload: such a draw samples the texture, which gives the same pixels).
bool oneColorTexture(const display::BitmapData& bitmap) {
  return bitmap.textureOneColor && bitmap.textureName != 0 && bitmap.textureVersion == bitmap.version();
}

// A rectangle of whole pixels of the frame, [x0, x1) by [y0, y1), top row first.
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
  bool contains(const PixelRect& o) const { return o.x0 >= x0 && o.y0 >= y0 && o.x1 <= x1 && o.y1 <= y1; }
  long area() const { return empty() ? 0 : long(x1 - x0) * long(y1 - y0); }
  PixelRect intersect(const PixelRect& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  }
};

// Whether the two triangles (a, b, c) and (d, e, f), each corner 2 floats, fill one axis-aligned
// rectangle exactly (each triangle half of it, on either side of the same diagonal): its bounds then.
bool rectangleOfTriangles(const float* const corners[6], float bounds[4]) {
  const float x0 = std::min({corners[0][0], corners[1][0], corners[2][0], corners[3][0], corners[4][0], corners[5][0]});
  const float x1 = std::max({corners[0][0], corners[1][0], corners[2][0], corners[3][0], corners[4][0], corners[5][0]});
  const float y0 = std::min({corners[0][1], corners[1][1], corners[2][1], corners[3][1], corners[4][1], corners[5][1]});
  const float y1 = std::max({corners[0][1], corners[1][1], corners[2][1], corners[3][1], corners[4][1], corners[5][1]});
  if (!(x0 < x1 && y0 < y1)) return false;
  // Corners numbered 0 to 3: bit 0 the right edge, bit 1 the bottom edge.
  int missing[2];
  for (int t = 0; t < 2; ++t) {
    int seen = 0;
    for (int k = 0; k < 3; ++k) {
      const float* v = corners[3 * t + k];
      if ((v[0] != x0 && v[0] != x1) || (v[1] != y0 && v[1] != y1)) return false;
      seen |= 1 << ((v[0] == x1 ? 1 : 0) | (v[1] == y1 ? 2 : 0));
    }
    // Three distinct corners: the triangle is half the rectangle, cut off at the missing corner.
    if (std::popcount(unsigned(seen)) != 3) return false;
    missing[t] = std::countr_zero(unsigned(seen ^ 0xF));
  }
  // Both halves cut by the same diagonal, on its two sides: the missing corners are opposite.
  if ((missing[0] ^ missing[1]) != 3) return false;
  bounds[0] = x0;
  bounds[1] = y0;
  bounds[2] = x1;
  bounds[3] = y1;
  return true;
}

// The pixels that two triangles of an op set whatever was drawn before, when they fill an
// axis-aligned rectangle: those whose centres lie inside it, within the clip and the frame (none
// otherwise). The triangles are the group-th quad of vertices stride floats apart: four vertices
// through the shared quad index buffer when indexed, else six of their own.
PixelRect rectanglePixels(const float* vertices, int stride, bool indexed, int group, const Clip& clip,
                          const PixelRect& frame) {
  const float* corners[6];
  for (int k = 0; k < 6; ++k) {
    const int vertex = indexed ? 4 * group + kQuadCorners[k] : 6 * group + k;
    corners[k] = vertices + size_t(vertex) * size_t(stride);
  }
  float b[4];
  if (!rectangleOfTriangles(corners, b) || !std::isfinite(b[0] + b[1] + b[2] + b[3])) return {};
  // Pixel i is drawn when its centre i + 0.5 lies inside: every pixel from ceil(x0) to floor(x1) is.
  auto whole = [](float f) { return int(std::clamp(f, -1e6f, 1e6f)); };
  PixelRect r = frame.intersect(
      {whole(std::ceil(b[0])), whole(std::ceil(b[1])), whole(std::floor(b[2])), whole(std::floor(b[3]))});
  if (clip.enabled) r = r.intersect({clip.x, clip.y, clip.x + clip.width, clip.y + clip.height});
  return r;
}

// Whether the rectangles together hold every pixel of the frame: band by band between their top
// and bottom edges, the spans of those crossing the band must reach from the left edge to the right.
bool coverFrame(const std::vector<PixelRect>& rects, const PixelRect& frame) {
  // Main thread only: scratch kept from frame to frame.
  static std::vector<int> rows;
  static std::vector<std::pair<int, int>> spans;
  rows.assign({frame.y0, frame.y1});
  for (const PixelRect& r : rects) rows.insert(rows.end(), {r.y0, r.y1});
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  for (size_t i = 0; i + 1 < rows.size(); ++i) {
    const int top = rows[i], bottom = rows[i + 1];
    if (top < frame.y0 || bottom > frame.y1) continue;
    spans.clear();
    for (const PixelRect& r : rects)
      if (r.y0 <= top && r.y1 >= bottom && !r.empty()) spans.emplace_back(r.x0, r.x1);
    std::sort(spans.begin(), spans.end());
    int reached = frame.x0;
    for (const auto& [x0, x1] : spans) {
      if (x0 > reached) break;
      reached = std::max(reached, x1);
    }
    if (reached < frame.x1) return false;
  }
  return true;
}

// The texture whose size a shader's quad rectangles are measured in: "bitmap", else the first input.
const TextureSnapshot* measuringTexture(const ShaderSnapshot& shader) {
  const TextureSnapshot* main = nullptr;
  for (auto& t : shader.textures)
    if (t.name == "bitmap") main = &t;
  if (!main && !shader.textures.empty()) main = &shader.textures[0];
  return main;
}

// Writes the place and texture coordinate of each quad's four corners, vertices stride floats
// apart from out on: quad q takes the source rectangle rects[4q..4q+3] of a tw x th texture
// through matrices[6q..6q+5] and then cm. Returns their bounds (kept apart from the op while the
// stream is written: a store of a vertex may, for all the compiler knows, change the op's).
VertexBounds writeQuadCorners(float* out, int stride, std::span<const double> rects, std::span<const double> matrices,
                              size_t quads, const geom::Matrix& cm, double tw, double th) {
  VertexBounds bounds;
  for (size_t q = 0; q < quads; ++q) {
    const double* r = &rects[4 * q];
    const double* m = &matrices[6 * q];
    // Quad matrix followed by the context matrix.
    double a = m[0] * cm.a + m[1] * cm.c, b = m[0] * cm.b + m[1] * cm.d;
    double c = m[2] * cm.a + m[3] * cm.c, d = m[2] * cm.b + m[3] * cm.d;
    double tx = m[4] * cm.a + m[5] * cm.c + cm.tx, ty = m[4] * cm.b + m[5] * cm.d + cm.ty;
    double w = r[2], h = r[3];
    const double cx[4] = {0, w, 0, w}, cy[4] = {0, 0, h, h};
    // The texture coordinates of the rectangle's two columns and two rows.
    const float u[2] = {float(r[0] / tw), float((r[0] + w) / tw)};
    const float t[2] = {float(r[1] / th), float((r[1] + h) / th)};
    for (int k = 0; k < 4; ++k) {
      float* v = out + (q * 4 + k) * size_t(stride);
      v[0] = float(a * cx[k] + c * cy[k] + tx);
      v[1] = float(b * cx[k] + d * cy[k] + ty);
      v[2] = u[k & 1];
      v[3] = t[k >> 1];
      bounds.include(v[0], v[1]);
    }
  }
  return bounds;
}

}  // namespace

Clip Clip::intersect(const Clip& o) const {
  if (!enabled) return o;
  if (!o.enabled) return *this;
  Clip c;
  c.enabled = true;
  c.x = std::max(x, o.x);
  c.y = std::max(y, o.y);
  c.width = std::max(0, std::min(x + width, o.x + o.width) - c.x);
  c.height = std::max(0, std::min(y + height, o.y + o.height) - c.y);
  return c;
}

Renderer::Renderer() = default;

// Programs and buffers are freed with the GL context; the renderer may outlive it.
Renderer::~Renderer() {
  if (activeRenderer == this) {
    activeRenderer = nullptr;
    dropPreparations();
  }
}

Renderer* Renderer::active() { return activeRenderer; }

void Renderer::beginFrame(int width, int height, std::optional<uint32_t> background) {
  activeRenderer = this;
  _inFrame = true;
  _width = std::max(1, width);
  _height = std::max(1, height);
  _stream.clear();
  _ops.clear();
  _drawCalls = 0;
  deleteReleasedTextures();
  takeReservedRoom();
  // The first program a process compiles costs the driver's compiler its own start as well (many
  // milliseconds with a software rasteriser). The program's first frames draw little and leave
  // time before the next one is due: the solid program, which fills (cameras, fades) nearly every
  // frame, is compiled in the first, so that start is not left to a busy frame.
  if (_programs.empty()) builtin(0);
  glViewport(0, 0, _width, _height);
  glDisable(GL_SCISSOR_TEST);
  // The clear waits for the frame's draws: they may leave its colour nowhere to show (endFrame).
  if (background) {
    uint32_t c = *background;
    _clearColor = {((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f, 1.0f};
  } else {
    _clearColor = {0, 0, 0, 0};
  }
  recordPreparations();
  _preparationOps = _ops.size();
}

void Renderer::reserveFrames(std::size_t quads, std::size_t vertexValues, std::size_t draws) {
  reservedQuads = std::max(reservedQuads, quads);
  reservedValues = std::max(reservedValues, vertexValues);
  reservedDraws = std::max(reservedDraws, draws);
}

void Renderer::takeReservedRoom() {
  if (_roomQuads >= reservedQuads && _roomValues >= reservedValues && _roomDraws >= reservedDraws) return;
  _roomQuads = reservedQuads;
  _roomValues = reservedValues;
  _roomDraws = reservedDraws;
  _stream.reserve(_roomQuads * kFloatsPerQuad + _roomValues);
  if (_roomQuads > 0) ensureQuadIndices(_roomQuads);
  // The frame's ops come from the spare ones (the last frame's), each with room in its lists.
  _ops.reserve(_roomDraws);
  _spareOps.reserve(_roomDraws);
  while (_spareOps.size() < _roomDraws) _spareOps.emplace_back();
  for (Op& o : _spareOps) {
    o.attribs.reserve(kOpAttribs);
    o.consts.reserve(kOpConsts);
    o.uniforms.reserve(kOpUniforms);
    o.textures.reserve(kOpTextures);
  }
}

Renderer::Op Renderer::takeOp() {
  Op o;
  if (!_spareOps.empty()) {
    o = std::move(_spareOps.back());
    _spareOps.pop_back();
    o.attribs.clear();
    o.consts.clear();
    o.uniforms.clear();
    o.textures.clear();
  }
  o.program = nullptr;
  o.kind = Op::Kind::Solid;
  o.firstFloat = 0;
  o.stride = 0;
  o.vertexCount = 0;
  o.quads = 0;
  o.hasColorTransform = false;
  o.opaque = false;
  o.hidden = false;
  o.bounds = VertexBounds();
  o.overlayFirstFloat = 0;
  o.blend = display::BlendMode::NORMAL;
  o.clip = Clip();
  o.alpha = 1;
  o.colorTransform = geom::ColorTransform();
  return o;
}

Renderer::Op* Renderer::solidOp(const RenderContext& ctx) {
  Op* op = _ops.empty() ? nullptr : &_ops.back();
  const bool merge = op && op->kind == Op::Kind::Solid && op->blend == ctx.blend &&
                     op->clip.enabled == ctx.clip.enabled &&
                     (!ctx.clip.enabled || (op->clip.x == ctx.clip.x && op->clip.y == ctx.clip.y &&
                                            op->clip.width == ctx.clip.width && op->clip.height == ctx.clip.height));
  if (merge) return op;
  Op o = takeOp();
  o.kind = Op::Kind::Solid;
  o.program = builtin(0);
  o.firstFloat = _stream.size();
  o.stride = 6;
  o.attribs = {{o.program->aPosition, 2, 0}, {o.program->aColor, 4, 2}};
  o.blend = ctx.blend;
  o.clip = ctx.clip;
  o.opaque = ctx.blend == display::BlendMode::NORMAL;
  _ops.push_back(std::move(o));
  return &_ops.back();
}

void Renderer::fillTriangles(const std::vector<float>& xy, uint32_t argb, double alpha, const RenderContext& ctx) {
  if (xy.size() < 6) return;
  uint32_t c = ctx.colorTransform.isIdentity() ? argb : ctx.colorTransform.apply(argb);
  float a = float(((c >> 24) & 0xFF) / 255.0 * std::clamp(alpha, 0.0, 1.0));
  // No opacity: every blend mode leaves the frame as it is, so nothing is drawn (a camera's clear
  // background fills its view every frame).
  if (a <= 0) return;
  float rgba[4] = {float(((c >> 16) & 0xFF) / 255.0) * a, float(((c >> 8) & 0xFF) / 255.0) * a,
                   float((c & 0xFF) / 255.0) * a, a};
  Op* op = solidOp(ctx);
  if (a < 1) op->opaque = false;
  size_t n = xy.size() / 2;
  hostkit::memory::reserveGrowing(_stream, _stream.size() + n * 6);
  for (size_t i = 0; i < n; ++i) {
    _stream.insert(_stream.end(), {xy[2 * i], xy[2 * i + 1], rgba[0], rgba[1], rgba[2], rgba[3]});
    op->bounds.include(xy[2 * i], xy[2 * i + 1]);
  }
  op->vertexCount += int(n);
}

void Renderer::bitmapQuad(const display::BitmapDataPtr& bitmap, bool smooth, const RenderContext& ctx) {
  if (!bitmap || bitmap->get_width() == 0 || bitmap->get_height() == 0) return;
  const double w = bitmap->get_width(), h = bitmap->get_height();
  const geom::Point c[4] = {ctx.matrix.transformPoint({0, 0}), ctx.matrix.transformPoint({w, 0}),
                            ctx.matrix.transformPoint({0, h}), ctx.matrix.transformPoint({w, h})};
  const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  // Two triangles, 4 floats per vertex, on the stack: a frame draws many.
  float xyuv[24];
  float* out = xyuv;
  for (int k : kQuadCorners) {
    *out++ = float(c[k].x);
    *out++ = float(c[k].y);
    *out++ = uv[k][0];
    *out++ = uv[k][1];
  }
  bitmapTriangles(xyuv, bitmap, smooth, false, ctx);
}

void Renderer::bitmapTriangles(std::span<const float> xyuv, const display::BitmapDataPtr& bitmap, bool smooth,
                               bool repeat, const RenderContext& ctx) {
  if (!bitmap || bitmap->get_width() == 0 || bitmap->get_height() == 0 || xyuv.size() < 12) return;
  float alpha = float(std::clamp(ctx.alpha, 0.0, 1.0));
  Op* op = _ops.empty() ? nullptr : &_ops.back();
  bool merge = op && op->kind == Op::Kind::Bitmap && op->textures.size() == 1 && op->textures[0].bitmap == bitmap &&
               op->textures[0].linear == smooth && op->textures[0].repeat == repeat && op->alpha == alpha &&
               op->colorTransform == ctx.colorTransform && op->blend == ctx.blend &&
               op->clip.enabled == ctx.clip.enabled &&
               (!ctx.clip.enabled || (op->clip.x == ctx.clip.x && op->clip.y == ctx.clip.y &&
                                      op->clip.width == ctx.clip.width && op->clip.height == ctx.clip.height));
  if (!merge) {
    Op o = takeOp();
    o.kind = Op::Kind::Bitmap;
    const bool plain = alpha >= 1 && ctx.colorTransform.isIdentity();
    Program* p = o.program = builtin(plain ? 3 : ctx.colorTransform.isIdentity() ? 4 : 1);
    o.firstFloat = _stream.size();
    o.stride = 4;
    o.attribs = {{p->aPosition, 2, 0}, {p->aTexCoord, 2, 2}};
    const geom::ColorTransform& ct = ctx.colorTransform;
    o.hasColorTransform = !ct.isIdentity();
    o.consts = {
        {p->aVertexAlpha, {1, 0, 0, 0}},
        {p->aAlpha, {alpha, 0, 0, 0}},
        {p->aColorMultiplier,
         {float(ct.redMultiplier), float(ct.greenMultiplier), float(ct.blueMultiplier), float(ct.alphaMultiplier)}},
        {p->aColorOffset, {float(ct.redOffset), float(ct.greenOffset), float(ct.blueOffset), float(ct.alphaOffset)}}};
    auto it = p->params.find("bitmap");
    o.textures.push_back({it == p->params.end() ? -1 : it->second.location, bitmap, smooth, repeat});
    o.alpha = alpha;
    o.colorTransform = ct;
    o.blend = ctx.blend;
    o.clip = ctx.clip;
    o.opaque = plain && ctx.blend == display::BlendMode::NORMAL && opaqueTexture(*bitmap);
    _ops.push_back(std::move(o));
    op = &_ops.back();
  }
  size_t n = xyuv.size() / 4;
  _stream.insert(_stream.end(), xyuv.begin(), xyuv.begin() + n * 4);
  op->bounds.include(xyuv.data(), n, 4);
  op->vertexCount += int(n);
}

void Renderer::shaderQuads(const ShaderSnapshot& shader, std::span<const double> rects,
                           std::span<const double> matrices, const RenderContext& ctx,
                           std::span<const float> sharedValues) {
  size_t quads = std::min(rects.size() / 4, matrices.size() / 6);
  if (quads == 0) return;
  const TextureSnapshot* main = measuringTexture(shader);
  double tw = 1, th = 1;
  if (main && main->bitmap && main->bitmap->get_width() > 0 && main->bitmap->get_height() > 0) {
    tw = main->bitmap->get_width();
    th = main->bitmap->get_height();
  }
  // Texels as they are, or times the alpha: the renderer's plain or alpha program draws the same pixels.
  const bool texels = main != nullptr && main->name == "bitmap" && main->bitmap && ctx.colorTransform.isIdentity();
  const bool plain = texels && shader.plainTexture && ctx.alpha >= 1;
  const bool alphaOnly = texels && !plain && shader.alphaTexture;
  // Texels as they are, all of one colour: the quads are filled with that colour (the same pixels,
  // whatever the filter, without sampling).
  if (plain && oneColorTexture(*main->bitmap)) {
    oneColorQuads(main->bitmap->textureColor, rects, matrices, quads, ctx);
    return;
  }
  Op o = takeOp();
  o.kind = Op::Kind::ShaderQuads;
  Program* p = o.program = plain ? builtin(3) : alphaOnly ? builtin(4) : programFor(shader);
  o.firstFloat = _stream.size();
  o.attribs = {{p->aPosition, 2, 0}, {p->aTexCoord, 2, 2}};
  // The alpha program's per-vertex alpha where the shader gives none (given, it is set below).
  if (alphaOnly) o.consts.push_back({p->aVertexAlpha, {1, 0, 0, 0}});
  const int stride = recordShaderParams(o, shader, *p, quads, sharedValues);
  for (auto& t : shader.textures) {
    auto it = p->params.find(t.name);
    if (it == p->params.end() || !t.bitmap || t.bitmap->get_width() == 0) continue;
    o.textures.push_back({it->second.location, t.bitmap, t.linear, t.repeat});
  }
  o.stride = stride;
  const geom::ColorTransform& ct = ctx.colorTransform;
  o.hasColorTransform = !ct.isIdentity();
  o.consts.push_back({p->aAlpha, {float(std::clamp(ctx.alpha, 0.0, 1.0)), 0, 0, 0}});
  o.consts.push_back(
      {p->aColorMultiplier,
       {float(ct.redMultiplier), float(ct.greenMultiplier), float(ct.blueMultiplier), float(ct.alphaMultiplier)}});
  o.consts.push_back(
      {p->aColorOffset, {float(ct.redOffset), float(ct.greenOffset), float(ct.blueOffset), float(ct.alphaOffset)}});
  o.blend = ctx.blend;
  o.clip = ctx.clip;
  o.opaque = plain && ctx.blend == display::BlendMode::NORMAL && opaqueTexture(*main->bitmap);
  o.quads = int(quads);
  o.vertexCount = int(quads * 4);

  size_t base = _stream.size();
  _stream.resize(base + quads * 4 * size_t(stride));
  float* out = _stream.data() + base;
  o.bounds = writeQuadCorners(out, stride, rects, matrices, quads, ctx.matrix, tw, th);
  writePerVertexParams(out, stride, quads * 4);
  _ops.push_back(std::move(o));
}

int Renderer::recordShaderParams(Op& o, const ShaderSnapshot& shader, const Program& p, size_t quads,
                                 std::span<const float> sharedValues) {
  int stride = 4;
  // Per-vertex shader attributes follow position and texture coordinate.
  std::vector<VertexParam>& perVertex = _perVertex;
  perVertex.clear();
  for (auto& ps : shader.params) {
    auto it = p.params.find(ps.name);
    if (it == p.params.end() || it->second.location < 0) continue;
    const GlslType type = glslType(ps.glslType);
    const int comps = type.components;
    const std::span<const float> values = ps.numbers(sharedValues);
    if (ps.attribute) {
      size_t needed = quads * 4 * size_t(comps);
      if (comps <= 4 && values.size() >= needed) {
        perVertex.push_back({values.data(), comps, stride});
        o.attribs.push_back({it->second.location, comps, stride});
        stride += comps;
      } else {
        // Too few values for every vertex: one value for all vertices (zeros when absent).
        Op::ConstAttrib c{it->second.location, {0, 0, 0, 0}};
        for (int k = 0; k < std::min(comps, 4) && size_t(k) < values.size(); ++k) c.v[k] = values[k];
        o.consts.push_back(c);
      }
    } else if (type.known) {
      Op::Uniform u{it->second.location, type.kind, type.count, {}};
      std::copy_n(values.begin(), std::min(values.size(), size_t(comps)), u.values);
      o.uniforms.push_back(u);
    }
  }
  return stride;
}

void Renderer::writePerVertexParams(float* out, int stride, size_t vertices) const {
  // One parameter after the other, each vertex's values into its place.
  for (const VertexParam& pv : _perVertex) {
    const float* src = pv.values;
    float* v = out + pv.offset;
    switch (pv.components) {
      case 1:
        for (size_t i = 0; i < vertices; ++i, v += stride) v[0] = src[i];
        break;
      case 4:
        for (size_t i = 0; i < vertices; ++i, v += stride, src += 4) std::copy_n(src, 4, v);
        break;
      default:
        for (size_t i = 0; i < vertices; ++i, v += stride, src += pv.components) std::copy_n(src, pv.components, v);
    }
  }
}

void Renderer::oneColorQuads(const uint8_t rgba[4], std::span<const double> rects, std::span<const double> matrices,
                             size_t quads, const RenderContext& ctx) {
  if (rgba[3] == 0 && ctx.blend == display::BlendMode::NORMAL) return;  // draws nothing
  const float color[4] = {float(rgba[0]) / 255.0f, float(rgba[1]) / 255.0f, float(rgba[2]) / 255.0f,
                          float(rgba[3]) / 255.0f};
  Op* op = solidOp(ctx);
  if (rgba[3] < 0xFF) op->opaque = false;
  const geom::Matrix& cm = ctx.matrix;
  hostkit::memory::reserveGrowing(_stream, _stream.size() + quads * 6 * 6);
  for (size_t q = 0; q < quads; ++q) {
    const double* r = &rects[4 * q];
    const double* m = &matrices[6 * q];
    // The corners as the textured quads place them: the quad matrix, then the context matrix.
    const double a = m[0] * cm.a + m[1] * cm.c, b = m[0] * cm.b + m[1] * cm.d;
    const double c = m[2] * cm.a + m[3] * cm.c, d = m[2] * cm.b + m[3] * cm.d;
    const double tx = m[4] * cm.a + m[5] * cm.c + cm.tx, ty = m[4] * cm.b + m[5] * cm.d + cm.ty;
    const double cx[4] = {0, r[2], 0, r[2]}, cy[4] = {0, 0, r[3], r[3]};
    float corner[4][2];
    for (int k = 0; k < 4; ++k) {
      corner[k][0] = float(a * cx[k] + c * cy[k] + tx);
      corner[k][1] = float(b * cx[k] + d * cy[k] + ty);
    }
    // The two triangles of the shared quad index buffer.
    for (int k : kQuadCorners) {
      _stream.insert(_stream.end(), {corner[k][0], corner[k][1], color[0], color[1], color[2], color[3]});
      op->bounds.include(corner[k][0], corner[k][1]);
    }
  }
  op->vertexCount += int(quads * 6);
}

void Renderer::hideCovered() {
  const PixelRect frame{0, 0, _width, _height};
  // The pixels an op may change: its vertices' bounds, out to whole pixels, within its clip.
  auto reach = [&](const Op& op) {
    const float x0 = op.bounds.x0, y0 = op.bounds.y0, x1 = op.bounds.x1, y1 = op.bounds.y1;
    if (!(x0 <= x1 && y0 <= y1) || !std::isfinite(x0 + y0 + x1 + y1)) return frame;
    auto whole = [](float f) { return int(std::clamp(f, -1e6f, 1e6f)); };
    PixelRect r =
        frame.intersect({whole(std::floor(x0)), whole(std::floor(y0)), whole(std::ceil(x1)), whole(std::ceil(y1))});
    if (op.clip.enabled) r = r.intersect({op.clip.x, op.clip.y, op.clip.x + op.clip.width, op.clip.y + op.clip.height});
    return r;
  };
  // The pixels an opaque op sets whatever was drawn before: those whose centres lie within the one
  // axis-aligned rectangle it draws, within its clip (none where it draws anything else).
  auto cover = [&](const Op& op) {
    const bool oneQuad = op.kind == Op::Kind::ShaderQuads ? op.quads == 1 : op.vertexCount == 6;
    if (!op.opaque || op.blend != display::BlendMode::NORMAL || !oneQuad) return PixelRect{};
    return rectanglePixels(&_stream[op.firstFloat], op.stride, op.quads > 0, 0, op.clip, frame);
  };
  // From the last op back, against the largest opaque rectangles drawn after it. The ops that make
  // textures ready are drawn whatever covers them.
  constexpr int kCovers = 4;
  PixelRect covers[kCovers];
  int count = 0;
  for (size_t i = _ops.size(); i-- > _preparationOps;) {
    Op& op = _ops[i];
    if (op.vertexCount == 0) continue;
    const PixelRect touched = reach(op);
    op.hidden = touched.empty();
    for (int c = 0; c < count && !op.hidden; ++c) op.hidden = covers[c].contains(touched);
    if (op.hidden) continue;
    const PixelRect sets = cover(op);
    if (sets.empty()) continue;
    if (count < kCovers) {
      covers[count++] = sets;
      continue;
    }
    PixelRect* smallest = std::min_element(covers, covers + kCovers,
                                           [](const PixelRect& a, const PixelRect& b) { return a.area() < b.area(); });
    if (smallest->area() < sets.area()) *smallest = sets;
  }
}

Renderer::Op* Renderer::clearedFill() {
  // The first op drawn: one colour, opaque, its first two triangles a rectangle of one colour.
  Op* first = nullptr;
  for (Op& op : _ops)
    if (op.shows()) {
      first = &op;
      break;
    }
  if (first == nullptr || first->kind != Op::Kind::Solid || !first->opaque ||
      first->blend != display::BlendMode::NORMAL || first->vertexCount < 6)
    return nullptr;
  const PixelRect frame{0, 0, _width, _height};
  // The pixels an opaque op's rectangles (pairs of triangles, or quads) set, within its clip.
  static std::vector<PixelRect> rects;  // main thread only
  rects.clear();
  auto addRectangles = [&](const Op& op) {
    const int groups = op.quads > 0 ? op.quads : op.vertexCount / 6;
    for (int g = 0; g < groups; ++g) {
      const PixelRect r = rectanglePixels(&_stream[op.firstFloat], op.stride, op.quads > 0, g, op.clip, frame);
      // A rectangle within the first one adds nothing.
      if (!r.empty() && (rects.empty() || !rects.front().contains(r))) rects.push_back(r);
    }
  };
  // The first rectangle, of one colour throughout.
  const float* v = &_stream[first->firstFloat];
  for (int k = 1; k < 6; ++k)
    if (!std::equal(v + 2, v + 6, v + size_t(k) * size_t(first->stride) + 2)) return nullptr;
  if (v[5] != 1.0f) return nullptr;
  const PixelRect own = rectanglePixels(v, first->stride, false, 0, first->clip, frame);
  if (own.empty()) return nullptr;
  rects.push_back(own);
  for (const Op& op : _ops)
    if (op.shows() && op.opaque && op.blend == display::BlendMode::NORMAL) addRectangles(op);
  return coverFrame(rects, frame) ? first : nullptr;
}

}  // namespace scene::gl
