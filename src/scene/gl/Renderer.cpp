#include "scene/gl/Renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include "hostkit/system/MemoryLedger.h"
#include "scene/display/Shader.h"
#include "scene/gl/TextureRelease.h"

namespace scene::gl {

namespace {

struct Released {
  std::mutex mutex;
  std::vector<unsigned> names;
};
// Never destroyed: bitmaps freed while the program's statics go (the effects' sprites, held by
// statics) still hand their textures in.
Released& releasedTextures() {
  static Released* const r = new Released;
  return *r;
}

// Bitmaps to make ready before they are drawn (main thread only), oldest first.
std::deque<display::BitmapDataPtr>& preparations() {
  static std::deque<display::BitmapDataPtr> pending;
  return pending;
}

std::atomic<long> uploadsMade{0};
std::atomic<long> texturesDeleted{0};
std::atomic<long> programsCompiled{0};

Renderer* activeRenderer = nullptr;

// The freed pixels of an image at least this large go back to the system after the frame.
constexpr std::int64_t RETURN_FREED_BYTES = 1 << 20;

constexpr int kMaxAttribs = 16;

const char* const kSolidVertex =
    "attribute vec4 scene_Position;\n"
    "attribute vec4 scene_Color;\n"
    "uniform mat4 scene_Matrix;\n"
    "varying vec4 scene_Colorv;\n"
    "void main(void) {\n"
    "  scene_Colorv = scene_Color;\n"
    "  gl_Position = scene_Matrix * scene_Position;\n"
    "}\n";
const char* const kSolidFragment =
    "varying vec4 scene_Colorv;\n"
    "void main(void) {\n"
    "  gl_FragColor = scene_Colorv;\n"
    "}\n";

// Texels as they are: what the kit's and the engine's programs draw at full alpha without a
// colour transform, with less work per pixel.
const char* const kPlainVertex =
    "attribute vec4 scene_Position;\n"
    "attribute vec2 scene_TextureCoord;\n"
    "uniform mat4 scene_Matrix;\n"
    "varying vec2 scene_TextureCoordv;\n"
    "void main(void) {\n"
    "  scene_TextureCoordv = scene_TextureCoord;\n"
    "  gl_Position = scene_Matrix * scene_Position;\n"
    "}\n";
const char* const kPlainFragment =
    "uniform sampler2D bitmap;\n"
    "varying vec2 scene_TextureCoordv;\n"
    "void main(void) {\n"
    "  gl_FragColor = texture2D(bitmap, scene_TextureCoordv);\n"
    "}\n";

// Texels times an alpha, per vertex ("alpha") and for the whole draw: what the kit's and the
// engine's programs draw without a colour transform, with less work per pixel. The texels are
// premultiplied: one of no alpha is no colour either.
const char* const kAlphaVertex =
    "attribute vec4 scene_Position;\n"
    "attribute vec2 scene_TextureCoord;\n"
    "attribute float scene_Alpha;\n"
    "attribute float alpha;\n"
    "uniform mat4 scene_Matrix;\n"
    "varying vec2 scene_TextureCoordv;\n"
    "varying float scene_Alphav;\n"
    "void main(void) {\n"
    "  scene_TextureCoordv = scene_TextureCoord;\n"
    "  scene_Alphav = scene_Alpha * alpha;\n"
    "  gl_Position = scene_Matrix * scene_Position;\n"
    "}\n";
const char* const kAlphaFragment =
    "uniform sampler2D bitmap;\n"
    "varying vec2 scene_TextureCoordv;\n"
    "varying float scene_Alphav;\n"
    "void main(void) {\n"
    "  gl_FragColor = texture2D(bitmap, scene_TextureCoordv) * scene_Alphav;\n"
    "}\n";

// Lays a layer over a copy of the frame by the overlay rule, on premultiplied colours.
const char* const kOverlayVertex =
    "attribute vec4 scene_Position;\n"
    "varying vec2 scene_TextureCoordv;\n"
    "void main(void) {\n"
    "  scene_TextureCoordv = scene_Position.xy * 0.5 + 0.5;\n"
    "  gl_Position = scene_Position;\n"
    "}\n";
const char* const kOverlayFragment =
    "uniform sampler2D layer;\n"
    "uniform sampler2D backdrop;\n"
    "varying vec2 scene_TextureCoordv;\n"
    "void main(void) {\n"
    "  vec4 s = texture2D(layer, scene_TextureCoordv);\n"
    "  vec4 d = texture2D(backdrop, scene_TextureCoordv);\n"
    "  vec3 sc = s.a > 0.0 ? s.rgb / s.a : vec3(0.0);\n"
    "  vec3 dc = d.a > 0.0 ? d.rgb / d.a : vec3(0.0);\n"
    "  vec3 b = mix(2.0 * sc * dc, 1.0 - 2.0 * (1.0 - sc) * (1.0 - dc), step(0.5, dc));\n"
    "  gl_FragColor = vec4(s.rgb * (1.0 - d.a) + d.rgb * (1.0 - s.a) + b * s.a * d.a, s.a + d.a - s.a * d.a);\n"
    "}\n";

// How a uniform is set: glUniform{n}i, glUniform{n}fv, or an n x n matrix.
enum class UniformKind : uint8_t { Int, Float, Matrix };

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

}  // namespace

namespace {

// The bytes of each texture the renderer uploaded, for the memory ledger: the
// driver's copy of the pixels. Main thread only.
void noteTextureBytes(unsigned name, std::int64_t bytes) {
  static std::unordered_map<unsigned, std::int64_t> held;
  std::int64_t& entry = held[name];
  hostkit::system::MemoryLedger::add(hostkit::system::MemoryLedger::TEXTURES, bytes - entry);
  entry = bytes;
  if (bytes == 0) held.erase(name);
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

// The bounds of vertices in stage pixels; a vertex whose place is not a number is left out.
struct VertexBounds {
  float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  void include(float x, float y) {
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
  // count vertices from vertices on, stride floats apart, each starting with its place.
  void include(const float* vertices, size_t count, int stride) {
    for (size_t v = 0; v < count; ++v, vertices += stride) include(vertices[0], vertices[1]);
  }
};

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

// A quad's two triangles by its corners (top-left, top-right, bottom-left, bottom-right): the order
// of the shared quad index buffer and of quads written as six vertices.
constexpr int kQuadCorners[6] = {0, 1, 2, 1, 3, 2};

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

}  // namespace

void releaseTexture(unsigned name) {
  if (!name) return;
  auto& r = releasedTextures();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.names.push_back(name);
}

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

struct Renderer::Program {
  GLuint id = 0;
  GLint aPosition = -1, aTexCoord = -1, aAlpha = -1, aColorMultiplier = -1, aColorOffset = -1, aColor = -1;
  GLint aVertexAlpha = -1;  // "alpha": the alpha program's per-vertex factor
  GLint uMatrix = -1, uHasColorTransform = -1, uTextureSize = -1;
  struct Param {
    GLint location = -1;
    bool attribute = false;
    int components = 1;
    std::string type;
  };
  std::unordered_map<std::string, Param> params;
};

struct Renderer::Op {
  Program* program = nullptr;
  // What the operation draws: solid triangles, triangles of one bitmap, or quads of a shader.
  enum class Kind { Solid, Bitmap, ShaderQuads };
  Kind kind = Kind::Solid;
  size_t firstFloat = 0;
  int stride = 0;
  int vertexCount = 0;
  int quads = 0;  // > 0: drawn with the shared quad index buffer
  struct AttribPtr {
    GLint location;
    int components;
    int offset;
  };
  std::vector<AttribPtr> attribs;
  struct ConstAttrib {
    GLint location;
    float v[4];
  };
  std::vector<ConstAttrib> consts;
  // A uniform's value, held in the op itself.
  struct Uniform {
    GLint location;
    UniformKind kind;
    int count;
    float values[16];
  };
  std::vector<Uniform> uniforms;
  struct Tex {
    GLint location;
    display::BitmapDataPtr bitmap;
    bool linear, repeat;
  };
  std::vector<Tex> textures;
  bool hasColorTransform = false;
  // Every fragment is fully opaque and drawn with normal blending: drawn without blending instead
  // (the same pixels; the rasteriser reads no destination and may drop what the op covers).
  bool opaque = false;
  // Every pixel the op could change is drawn over later by an opaque rectangle: not drawn.
  bool hidden = false;
  // The bounds of the op's vertices, kept as they are recorded: what hiding reads of an op that
  // covers nothing.
  VertexBounds bounds;
  size_t overlayFirstFloat = 0;  // the full-frame quad of an overlay op
  display::BlendMode blend = display::BlendMode::NORMAL;
  Clip clip;
  // For merging consecutive bitmap draws.
  float alpha = 1;
  geom::ColorTransform colorTransform;

  // Whether the op draws anything this frame.
  bool shows() const { return vertexCount > 0 && !hidden && !(clip.enabled && (clip.width <= 0 || clip.height <= 0)); }
};

Renderer::Renderer() = default;

// Programs and buffers are freed with the GL context; the renderer may outlive it.
Renderer::~Renderer() {
  if (activeRenderer == this) {
    activeRenderer = nullptr;
    preparations().clear();
  }
}

Renderer* Renderer::active() { return activeRenderer; }

void Renderer::prepare(const display::BitmapDataPtr& bitmap) {
  if (activeRenderer == nullptr || !bitmap || bitmap->get_width() == 0 || bitmap->get_height() == 0) return;
  preparations().push_back(bitmap);
}

std::size_t Renderer::pendingPreparations() { return preparations().size(); }

void Renderer::finishPreparations() {
  auto& pending = preparations();
  while (activeRenderer != nullptr && !pending.empty()) {
    const display::BitmapDataPtr bitmap = std::move(pending.front());
    pending.pop_front();
    if (!bitmap->isDisposed() && bitmap->get_width() != 0) activeRenderer->uploadTexture(*bitmap, false, false);
  }
  pending.clear();
}

long Renderer::uploadCount() { return uploadsMade.load(std::memory_order_relaxed); }
long Renderer::textureDeletionCount() { return texturesDeleted.load(std::memory_order_relaxed); }
long Renderer::compileCount() { return programsCompiled.load(std::memory_order_relaxed); }

void Renderer::recordPreparations() {
  auto& pending = preparations();
  if (pending.empty()) return;
  // One pixel in the middle of the frame, which the frame's drawing (a camera's background, at
  // the least) covers, showing the bitmap's top-left texel.
  std::int64_t uploading = 0;
  while (!pending.empty() && uploading < PREPARE_BYTES_PER_FRAME) {
    const display::BitmapDataPtr bitmap = std::move(pending.front());
    pending.pop_front();
    if (bitmap->isDisposed() || bitmap->get_width() == 0) continue;
    if (bitmap->textureName == 0 || bitmap->textureVersion != bitmap->version())
      uploading += std::int64_t(bitmap->get_width()) * bitmap->get_height() * 4;
    const float x = float(_width / 2), y = float(_height / 2);
    const float u = 0.5f / float(bitmap->get_width()), v = 0.5f / float(bitmap->get_height());
    const float quad[] = {x,     y, u, v, x + 1, y,     u, v, x, y + 1, u, v,
                          x + 1, y, u, v, x + 1, y + 1, u, v, x, y + 1, u, v};
    // As it is, at an alpha, and through a colour transform: each program that draws bitmaps.
    RenderContext ctx;
    ctx.renderer = this;
    for (int way = 0; way < 3; ++way) {
      ctx.alpha = way == 1 ? 0.5 : 1.0;
      ctx.colorTransform.redMultiplier = way == 2 ? 0.5 : 1.0;
      for (const bool smooth : {false, true}) bitmapTriangles(quad, bitmap, smooth, false, ctx);
    }
  }
}

Renderer::Program* Renderer::compile(const std::string& vertex, const std::string& fragment) {
  std::string key = vertex + '\x01' + fragment;
  auto found = _programs.find(key);
  if (found != _programs.end()) return found->second.get();
  bool desktop = epoxy_is_desktop_gl();
  std::string header = desktop ? "#version 120\n" : "#version 100\nprecision mediump float;\n";
  auto build = [&](GLenum type, const std::string& text) {
    GLuint s = glCreateShader(type);
    std::string full = header + text;
    const char* src = full.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char log[2048] = {0};
      glGetShaderInfoLog(s, sizeof log, nullptr, log);
      glDeleteShader(s);
      throw std::runtime_error(std::string("Shader compile error: ") + log);
    }
    return s;
  };
  programsCompiled.fetch_add(1, std::memory_order_relaxed);
  GLuint vs = build(GL_VERTEX_SHADER, vertex);
  GLuint fs = build(GL_FRAGMENT_SHADER, fragment);
  auto p = std::make_unique<Program>();
  p->id = glCreateProgram();
  glAttachShader(p->id, vs);
  glAttachShader(p->id, fs);
  glBindAttribLocation(p->id, 0, "scene_Position");
  glLinkProgram(p->id);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p->id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {0};
    glGetProgramInfoLog(p->id, sizeof log, nullptr, log);
    throw std::runtime_error(std::string("Shader link error: ") + log);
  }
  p->aPosition = glGetAttribLocation(p->id, "scene_Position");
  p->aTexCoord = glGetAttribLocation(p->id, "scene_TextureCoord");
  p->aAlpha = glGetAttribLocation(p->id, "scene_Alpha");
  p->aColorMultiplier = glGetAttribLocation(p->id, "scene_ColorMultiplier");
  p->aColorOffset = glGetAttribLocation(p->id, "scene_ColorOffset");
  p->aColor = glGetAttribLocation(p->id, "scene_Color");
  p->aVertexAlpha = glGetAttribLocation(p->id, "alpha");
  p->uMatrix = glGetUniformLocation(p->id, "scene_Matrix");
  p->uHasColorTransform = glGetUniformLocation(p->id, "scene_HasColorTransform");
  p->uTextureSize = glGetUniformLocation(p->id, "scene_TextureSize");
  GLint count = 0;
  char name[256];
  glGetProgramiv(p->id, GL_ACTIVE_ATTRIBUTES, &count);
  for (GLint i = 0; i < count; ++i) {
    GLint size;
    GLenum type;
    glGetActiveAttrib(p->id, i, sizeof name, nullptr, &size, &type, name);
    Program::Param pr;
    pr.location = glGetAttribLocation(p->id, name);
    pr.attribute = true;
    p->params[name] = pr;
  }
  glGetProgramiv(p->id, GL_ACTIVE_UNIFORMS, &count);
  for (GLint i = 0; i < count; ++i) {
    GLint size;
    GLenum type;
    glGetActiveUniform(p->id, i, sizeof name, nullptr, &size, &type, name);
    Program::Param pr;
    pr.location = glGetUniformLocation(p->id, name);
    p->params[name] = pr;
  }
  Program* raw = p.get();
  _programs[key] = std::move(p);
  return raw;
}

Renderer::Program* Renderer::builtin(int which) {
  if (!_builtins[which]) {
    if (which == 0)
      _builtins[0] = compile(kSolidVertex, kSolidFragment);
    else if (which == 2)
      _builtins[2] = compile(kOverlayVertex, kOverlayFragment);
    else if (which == 3)
      _builtins[3] = compile(kPlainVertex, kPlainFragment);
    else if (which == 4)
      _builtins[4] = compile(kAlphaVertex, kAlphaFragment);
    else
      _builtins[1] =
          compile(display::GraphicsShader::standardVertexSource(), display::GraphicsShader::standardFragmentSource());
  }
  return _builtins[which];
}

Renderer::Program* Renderer::programFor(const ShaderSnapshot& s) {
  if (!s.vertexSource || !s.fragmentSource) return builtin(1);
  // A shader hands down the same texts (the same strings) every frame: found by their addresses,
  // without joining them into a key. The entries hold the texts, so an address is never reused.
  for (const ProgramTexts& t : _programTexts)
    if (t.vertex == s.vertexSource && t.fragment == s.fragmentSource) return t.program;
  Program* program = compile(*s.vertexSource, *s.fragmentSource);
  if (_programTexts.size() >= kProgramTexts) _programTexts.erase(_programTexts.begin());
  _programTexts.push_back({s.vertexSource, s.fragmentSource, program});
  return program;
}

void Renderer::beginFrame(int width, int height, std::optional<uint32_t> background) {
  activeRenderer = this;
  _inFrame = true;
  _width = std::max(1, width);
  _height = std::max(1, height);
  _stream.clear();
  _ops.clear();
  _drawCalls = 0;
  {
    auto& r = releasedTextures();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (!r.names.empty()) {
      for (unsigned name : r.names) noteTextureBytes(name, 0);
      glDeleteTextures(GLsizei(r.names.size()), r.names.data());
      texturesDeleted.fetch_add(long(r.names.size()), std::memory_order_relaxed);
      r.names.clear();
    }
  }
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
  _stream.reserve(_stream.size() + n * 6);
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

void Renderer::shaderQuads(const ShaderSnapshot& shader, const std::vector<double>& rects,
                           const std::vector<double>& matrices, const RenderContext& ctx) {
  size_t quads = std::min(rects.size() / 4, matrices.size() / 6);
  if (quads == 0) return;
  // The texture whose size the rectangles are measured in: "bitmap", else the first input.
  const TextureSnapshot* main = nullptr;
  for (auto& t : shader.textures)
    if (t.name == "bitmap") main = &t;
  if (!main && !shader.textures.empty()) main = &shader.textures[0];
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
  int stride = 4;
  // Per-vertex shader attributes follow position and texture coordinate.
  std::vector<VertexParam>& perVertex = _perVertex;
  perVertex.clear();
  for (auto& ps : shader.params) {
    auto it = p->params.find(ps.name);
    if (it == p->params.end() || it->second.location < 0) continue;
    const GlslType type = glslType(ps.glslType);
    const int comps = type.components;
    if (ps.attribute) {
      size_t needed = quads * 4 * size_t(comps);
      if (comps <= 4 && ps.values.size() >= needed) {
        perVertex.push_back({&ps, comps, stride});
        o.attribs.push_back({it->second.location, comps, stride});
        stride += comps;
      } else {
        // Too few values for every vertex: one value for all vertices (zeros when absent).
        Op::ConstAttrib c{it->second.location, {0, 0, 0, 0}};
        for (int k = 0; k < std::min(comps, 4) && size_t(k) < ps.values.size(); ++k) c.v[k] = ps.values[k];
        o.consts.push_back(c);
      }
    } else if (type.known) {
      Op::Uniform u{it->second.location, type.kind, type.count, {}};
      std::copy_n(ps.values.begin(), std::min(ps.values.size(), size_t(comps)), u.values);
      o.uniforms.push_back(u);
    }
  }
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
  const geom::Matrix& cm = ctx.matrix;
  // The bounds kept apart from the op while the stream is written (a store of a vertex may, for all
  // the compiler knows, change the op's).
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
  o.bounds = bounds;
  // The per-vertex values, one parameter after the other, each vertex's into its place.
  const size_t vertices = quads * 4;
  for (const VertexParam& pv : perVertex) {
    const float* src = pv.param->values.data();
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
  _ops.push_back(std::move(o));
}

void Renderer::oneColorQuads(const uint8_t rgba[4], const std::vector<double>& rects,
                             const std::vector<double>& matrices, size_t quads, const RenderContext& ctx) {
  if (rgba[3] == 0 && ctx.blend == display::BlendMode::NORMAL) return;  // draws nothing
  const float color[4] = {float(rgba[0]) / 255.0f, float(rgba[1]) / 255.0f, float(rgba[2]) / 255.0f,
                          float(rgba[3]) / 255.0f};
  Op* op = solidOp(ctx);
  if (rgba[3] < 0xFF) op->opaque = false;
  const geom::Matrix& cm = ctx.matrix;
  _stream.reserve(_stream.size() + quads * 6 * 6);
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

void Renderer::ensureQuadIndices(size_t quads) {
  if (!_ibo) glGenBuffers(1, &_ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
  if (quads <= _iboQuads) return;
  size_t n = std::max(quads, _iboQuads * 2);
  std::vector<GLuint> idx(n * 6);
  for (size_t q = 0; q < n; ++q) {
    GLuint b = GLuint(q * 4);
    for (int k = 0; k < 6; ++k) idx[q * 6 + size_t(k)] = b + GLuint(kQuadCorners[k]);
  }
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(GLuint)), idx.data(), GL_STATIC_DRAW);
  _iboQuads = n;
}

void Renderer::uploadTexture(display::BitmapData& bd, bool linear, bool repeat) {
  if (!bd.textureName) glGenTextures(1, &bd.textureName);
  glBindTexture(GL_TEXTURE_2D, bd.textureName);
  if (bd.textureVersion != bd.version()) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const std::vector<uint8_t>& pixels = bd.pixels();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, bd.get_width(), bd.get_height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());
    bd.textureVersion = bd.version();
    uint8_t alpha = 0xFF;
    if (bd.get_transparent())
      for (size_t i = 3; i < pixels.size(); i += 4) alpha &= pixels[i];
    bd.textureOpaque = alpha == 0xFF && !pixels.empty();
    // One colour throughout: most images differ within their first pixels.
    bd.textureOneColor = pixels.size() >= 4;
    for (size_t i = 4; i < pixels.size() && bd.textureOneColor; i += 4)
      bd.textureOneColor =
          std::equal(pixels.begin() + std::ptrdiff_t(i), pixels.begin() + std::ptrdiff_t(i + 4), pixels.begin());
    if (bd.textureOneColor) std::copy_n(pixels.begin(), 4, bd.textureColor);
    const std::int64_t bytes = std::int64_t(bd.get_width()) * bd.get_height() * 4;
    noteTextureBytes(bd.textureName, bytes);
    // The texture holds the pixels now; an image that can be decoded again lets its own copy go.
    const bool released = !bd.pixelsReleased();
    bd.releasePixels();
    // The decoded pixels (and the decoder's buffers before them) of a large image were just freed:
    // megabytes the heap would otherwise keep, split up by the small blocks made meanwhile. They
    // go back to the system once the frame is out.
    if (released && bd.pixelsReleased() && bytes >= RETURN_FREED_BYTES)
      hostkit::system::MemoryLedger::returnFreeMemoryAfterFrame();
    uploadsMade.fetch_add(1, std::memory_order_relaxed);
  }
  GLint f = linear ? GL_LINEAR : GL_NEAREST;
  GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

bool Renderer::ensureLayer() {
  if (!epoxy_is_desktop_gl() && epoxy_gl_version() < 20) return false;
  if (epoxy_is_desktop_gl() && epoxy_gl_version() < 30 && !epoxy_has_gl_extension("GL_ARB_framebuffer_object"))
    return false;
  if (!_layerFbo) {
    glGenFramebuffers(1, &_layerFbo);
    glGenTextures(1, &_layerTexture);
    glGenTextures(1, &_backdropTexture);
  }
  if (_layerWidth != _width || _layerHeight != _height) {
    for (GLuint t : {_layerTexture, _backdropTexture}) {
      glBindTexture(GL_TEXTURE_2D, t);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, _width, _height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
      noteTextureBytes(t, std::int64_t(_width) * _height * 4);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, _layerFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _layerTexture, 0);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) return false;
    _layerWidth = _width;
    _layerHeight = _height;
  }
  return true;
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

void Renderer::endFrame() {
  if (!_inFrame) return;
  _inFrame = false;
  const auto started = std::chrono::steady_clock::now();
  hideCovered();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_SCISSOR_TEST);
  // A frame that starts with an opaque rectangle of one colour and covers the rest with opaque
  // rectangles shows that colour wherever the clear shows: the clear takes it, and the rectangle
  // is not drawn (a software rasteriser clears for less than it fills).
  Op* cleared = clearedFill();
  const float* clearColor = _clearColor.data();
  if (cleared != nullptr) clearColor = &_stream[cleared->firstFloat + 2];
  glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_BLEND);
  // Overlay ops end with a full-frame quad; its corners go into the stream too.
  for (auto& op : _ops) {
    if (op.blend != display::BlendMode::OVERLAY) continue;
    op.overlayFirstFloat = _stream.size();
    _stream.insert(_stream.end(), {-1, -1, 1, -1, -1, 1, 1, -1, 1, 1, -1, 1});
  }
  if (!_vbo) glGenBuffers(1, &_vbo);
  glBindBuffer(GL_ARRAY_BUFFER, _vbo);
  // The frame's one upload.
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(_stream.size() * sizeof(float)), _stream.empty() ? nullptr : _stream.data(),
               GL_STREAM_DRAW);
  size_t maxQuads = 0;
  for (auto& op : _ops) maxQuads = std::max(maxQuads, size_t(op.quads));
  if (maxQuads) ensureQuadIndices(maxQuads);

  bool enabled[kMaxAttribs] = {false};
  const bool counting = _countCoverage;
  if (counting) {
    if (!_coverageQuery) glGenQueries(1, &_coverageQuery);
    glBeginQuery(GL_SAMPLES_PASSED, _coverageQuery);
  }
  for (auto& op : _ops) {
    if (!op.shows()) continue;
    if (&op == cleared) {
      // Its first rectangle is the clear's; the rest as recorded.
      op.firstFloat += 6 * size_t(op.stride);
      op.vertexCount -= 6;
      if (op.vertexCount > 0) drawOp(op, enabled);
      op.firstFloat -= 6 * size_t(op.stride);
      op.vertexCount += 6;
      continue;
    }
    if (op.blend != display::BlendMode::OVERLAY || !ensureLayer()) {
      drawOp(op, enabled);
      continue;
    }
    // Copy of the frame so far, then the object alone in the layer, then both combined.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, _backdropTexture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, _width, _height);
    glActiveTexture(GL_TEXTURE0);
    glBindFramebuffer(GL_FRAMEBUFFER, _layerFbo);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    drawOp(op, enabled);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    Program* p = builtin(2);
    glUseProgram(p->id);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _layerTexture);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, _backdropTexture);
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(p->params["layer"].location, 0);
    glUniform1i(p->params["backdrop"].location, 1);
    for (int i = 0; i < kMaxAttribs; ++i)
      if (enabled[i] && i != p->aPosition) {
        glDisableVertexAttribArray(GLuint(i));
        enabled[i] = false;
      }
    glVertexAttribPointer(GLuint(p->aPosition), 2, GL_FLOAT, GL_FALSE, 0,
                          reinterpret_cast<const void*>(op.overlayFirstFloat * sizeof(float)));
    if (!enabled[p->aPosition]) glEnableVertexAttribArray(GLuint(p->aPosition));
    enabled[p->aPosition] = true;
    glDisable(GL_BLEND);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glEnable(GL_BLEND);
    ++_drawCalls;
  }
  if (counting) countCoverage(enabled);
  for (int i = 0; i < kMaxAttribs; ++i)
    if (enabled[i]) glDisableVertexAttribArray(GLuint(i));
  glDisable(GL_SCISSOR_TEST);
  glUseProgram(0);
  // Drop the frame's references to bitmaps; keep the ops' storage for the next frame.
  for (auto& op : _ops) {
    for (auto& t : op.textures) t.bitmap.reset();
    _spareOps.push_back(std::move(op));
  }
  _ops.clear();
  _endFrameSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

void Renderer::countCoverage(bool enabled[]) {
  glEndQuery(GL_SAMPLES_PASSED);
  GLuint fragments = 0;
  glGetQueryObjectuiv(_coverageQuery, GL_QUERY_RESULT, &fragments);
  _coverage.fragments = long(fragments);
  _coverage.pixels = -1;
  GLint stencilBits = 0;
  glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
  if (stencilBits <= 0) return;
  // The frame's geometry again, into the stencil only: a pixel passes the first time it is covered.
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDisable(GL_SCISSOR_TEST);
  glClearStencil(0);
  glClear(GL_STENCIL_BUFFER_BIT);
  glEnable(GL_STENCIL_TEST);
  glStencilFunc(GL_EQUAL, 0, 0xFF);
  glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
  glBeginQuery(GL_SAMPLES_PASSED, _coverageQuery);
  for (auto& op : _ops)
    if (op.shows()) drawOp(op, enabled);
  glEndQuery(GL_SAMPLES_PASSED);
  glGetQueryObjectuiv(_coverageQuery, GL_QUERY_RESULT, &fragments);
  _coverage.pixels = long(fragments);
  glDisable(GL_STENCIL_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void Renderer::drawOp(Op& op, bool enabled[]) {
  Program* p = op.program;
  glUseProgram(p->id);
  if (p->uMatrix >= 0) {
    const float proj[16] = {2.0f / _width, 0, 0, 0, 0, -2.0f / _height, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
    glUniformMatrix4fv(p->uMatrix, 1, GL_FALSE, proj);
  }
  if (p->uHasColorTransform >= 0) glUniform1i(p->uHasColorTransform, op.hasColorTransform ? 1 : 0);
  // Textures.
  for (size_t unit = 0; unit < op.textures.size(); ++unit) {
    auto& t = op.textures[unit];
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    uploadTexture(*t.bitmap, t.linear, t.repeat);
    if (t.location >= 0) glUniform1i(t.location, GLint(unit));
    if (unit == 0 && p->uTextureSize >= 0)
      glUniform2f(p->uTextureSize, float(t.bitmap->get_width()), float(t.bitmap->get_height()));
  }
  glActiveTexture(GL_TEXTURE0);
  // Uniform parameters.
  for (auto& u : op.uniforms) {
    if (u.location < 0) continue;
    const float* v = u.values;
    switch (u.kind) {
      case UniformKind::Int:
        if (u.count == 1)
          glUniform1i(u.location, GLint(v[0]));
        else if (u.count == 2)
          glUniform2i(u.location, GLint(v[0]), GLint(v[1]));
        else if (u.count == 3)
          glUniform3i(u.location, GLint(v[0]), GLint(v[1]), GLint(v[2]));
        else
          glUniform4i(u.location, GLint(v[0]), GLint(v[1]), GLint(v[2]), GLint(v[3]));
        break;
      case UniformKind::Float:
        if (u.count == 1)
          glUniform1f(u.location, v[0]);
        else if (u.count == 2)
          glUniform2fv(u.location, 1, v);
        else if (u.count == 3)
          glUniform3fv(u.location, 1, v);
        else
          glUniform4fv(u.location, 1, v);
        break;
      case UniformKind::Matrix:
        if (u.count == 2)
          glUniformMatrix2fv(u.location, 1, GL_FALSE, v);
        else if (u.count == 3)
          glUniformMatrix3fv(u.location, 1, GL_FALSE, v);
        else
          glUniformMatrix4fv(u.location, 1, GL_FALSE, v);
        break;
    }
  }
  // Attributes: arrays from the stream, constants for the rest.
  bool want[kMaxAttribs] = {false};
  for (auto& a : op.attribs) {
    if (a.location < 0 || a.location >= kMaxAttribs) continue;
    want[a.location] = true;
    glVertexAttribPointer(GLuint(a.location), a.components, GL_FLOAT, GL_FALSE, GLsizei(op.stride * sizeof(float)),
                          reinterpret_cast<const void*>((op.firstFloat + size_t(a.offset)) * sizeof(float)));
  }
  for (int i = 0; i < kMaxAttribs; ++i) {
    if (want[i] && !enabled[i]) glEnableVertexAttribArray(GLuint(i));
    if (!want[i] && enabled[i]) glDisableVertexAttribArray(GLuint(i));
    enabled[i] = want[i];
  }
  for (auto& c : op.consts)
    if (c.location >= 0 && c.location < kMaxAttribs && !want[c.location]) glVertexAttrib4fv(GLuint(c.location), c.v);
  // Blending: colours are premultiplied.
  if (op.opaque)
    glDisable(GL_BLEND);
  else
    glEnable(GL_BLEND);
  if (op.blend == display::BlendMode::SCREEN)
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_COLOR, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  else
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // A clip that holds the whole frame clips nothing: drawn without the scissor test.
  const bool clips = op.clip.enabled && (op.clip.x > 0 || op.clip.y > 0 || op.clip.x + op.clip.width < _width ||
                                         op.clip.y + op.clip.height < _height);
  if (clips) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(op.clip.x, _height - (op.clip.y + op.clip.height), op.clip.width, op.clip.height);
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
  if (op.quads > 0)
    glDrawElements(GL_TRIANGLES, op.quads * 6, GL_UNSIGNED_INT, nullptr);
  else
    glDrawArrays(GL_TRIANGLES, 0, op.vertexCount);
  ++_drawCalls;
}

display::BitmapDataPtr Renderer::readPixels(int x, int y, int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  std::vector<uint8_t> rows(size_t(width) * height * 4);
  if (width > 0 && height > 0) {
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, _height - (y + height), width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  }
  // GL rows run bottom-up.
  std::vector<uint8_t> flipped(rows.size());
  size_t stride = size_t(width) * 4;
  for (int r = 0; r < height; ++r)
    std::copy(rows.begin() + r * stride, rows.begin() + (r + 1) * stride, flipped.begin() + (height - 1 - r) * stride);
  return display::BitmapData::fromPremultiplied(width, height, std::move(flipped), true);
}

}  // namespace scene::gl
