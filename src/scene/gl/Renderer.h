#pragma once
// The renderer of the display tree: what the tree hands down while it is drawn (a context, its
// clip, shaders' values copied when they draw) and the Renderer that turns it into GL work. Its
// code is in three files: RendererRecording.cpp records the frame's ops and hides the covered ones,
// RendererTextures.cpp uploads textures and makes them ready, RendererDraws.cpp compiles the
// programs and submits the draws; RendererParts.h holds what they share.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "scene/display/BitmapData.h"
#include "scene/display/BlendMode.h"
#include "scene/geom/ColorTransform.h"
#include "scene/geom/Matrix.h"

namespace scene::display {
class Shader;
}

namespace scene::gl {

// An allocator that leaves the numbers of a vector grown by resize as they are (no fill): the
// renderer's stream is grown, then written over.
template <class T>
struct UnfilledAllocator : std::allocator<T> {
  UnfilledAllocator() = default;
  template <class U>
  UnfilledAllocator(const UnfilledAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
static_assert(
    std::is_same_v<std::allocator_traits<UnfilledAllocator<float>>::rebind_alloc<float>, UnfilledAllocator<float>>,
    "a vector keeps the allocator that does not fill");

// A clip rectangle in whole stage pixels, top-left origin; disabled clips nothing.
struct Clip {
  bool enabled = false;
  int x = 0, y = 0, width = 0, height = 0;
  Clip intersect(const Clip& o) const;
};

// Values of one shader parameter, copied when a drawing command is issued: into values, or into a
// list that the snapshots of one drawing share (a canvas's, handed to the renderer with them), of
// which they take the stretch from sharedFirst on, values staying empty.
struct ParamSnapshot {
  static constexpr std::size_t kOwnValues = std::size_t(-1);
  std::string name;
  bool attribute = false;
  std::string glslType;
  std::vector<float> values;
  std::size_t sharedFirst = kOwnValues, sharedCount = 0;

  std::span<const float> numbers(std::span<const float> shared) const {
    if (sharedFirst == kOwnValues) return values;
    return sharedFirst + sharedCount <= shared.size() ? shared.subspan(sharedFirst, sharedCount)
                                                      : std::span<const float>();
  }
};
struct TextureSnapshot {
  std::string name;
  display::BitmapDataPtr bitmap;
  bool linear = false;
  bool repeat = false;
};
struct ShaderSnapshot {
  // The program texts; each distinct pair is compiled once per renderer.
  std::shared_ptr<const std::string> vertexSource;
  std::shared_ptr<const std::string> fragmentSource;
  std::vector<ParamSnapshot> params;
  std::vector<TextureSnapshot> textures;
  // At full alpha and without a colour transform, the program writes the texel of its "bitmap"
  // texture as it is: the renderer may draw the quads with its own plain texture program instead
  // (the same pixels, less work per pixel), and without blending where the texture is opaque.
  bool plainTexture = false;
  // Without a colour transform, the program writes that texel times the context's alpha and times
  // its per-vertex attribute "alpha" (1 where it has none): the renderer may draw the quads with its
  // own program that does only that (the same pixels, less work per pixel).
  bool alphaTexture = false;
};

// What the display tree hands down while it is drawn.
struct RenderContext {
  class Renderer* renderer = nullptr;
  geom::Matrix matrix;                  // object space to stage pixels
  double alpha = 1;                     // combined opacity
  geom::ColorTransform colorTransform;  // combined colour transform (alpha multiplier kept at 1)
  Clip clip;
  display::BlendMode blend = display::BlendMode::NORMAL;
};

// Turns drawing requests into GL work. During a frame every request adds vertices to one CPU-side
// stream and one recorded draw; endFrame() uploads the stream into a single vertex buffer and runs the
// draws in order. Needs a current GL 2.1 (GLSL 1.20) or GLES 2 context from beginFrame to endFrame.
class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Starts a frame of width x height pixels, cleared to the opaque background (0xRRGGBB) or to
  // transparent black when there is none.
  void beginFrame(int width, int height, std::optional<uint32_t> background);
  // Uploads the stream and runs the recorded draws.
  void endFrame();

  // Triangles of one colour: xy holds 2 floats per vertex in stage pixels; argb is unpremultiplied.
  // A colour with no opacity left draws nothing.
  void fillTriangles(const std::vector<float>& xy, uint32_t argb, double alpha, const RenderContext& ctx);
  // Triangles sampling a bitmap with the kit's standard program: 4 floats per vertex (x, y, u, v).
  void bitmapTriangles(std::span<const float> xyuv, const display::BitmapDataPtr& bitmap, bool smooth, bool repeat,
                       const RenderContext& ctx);
  // The whole bitmap at its own size from the origin, through the context matrix (two triangles).
  void bitmapQuad(const display::BitmapDataPtr& bitmap, bool smooth, const RenderContext& ctx);
  // Quads through a shader: quad i takes the source rectangle rects[4i..4i+3] of the shader's
  // texture (pixels) through matrices[6i..6i+5] and then the context matrix. Vertices per quad are
  // top-left, top-right, bottom-left, bottom-right; per-vertex attribute values are read in that order.
  // sharedValues: the list that the snapshot's parameters kept in a shared list are in.
  void shaderQuads(const ShaderSnapshot& shader, std::span<const double> rects, std::span<const double> matrices,
                   const RenderContext& ctx, std::span<const float> sharedValues = {});

  // Room for frames of up to that many quads, with that many per-vertex values of their shaders'
  // attributes in all beside each vertex's position and texture coordinate, in up to that many
  // draws, taken by each renderer at the start of its next frame (the quad index buffer filled
  // then): later frames that keep within it record and draw without growing a list. Main thread
  // only.
  static void reserveFrames(std::size_t quads, std::size_t vertexValues, std::size_t draws);

  // Reads back pixels of the frame just drawn (premultiplied, top row first).
  display::BitmapDataPtr readPixels(int x, int y, int width, int height);

  // GL draw calls made by the last endFrame().
  int drawCalls() const { return _drawCalls; }
  // The time the last endFrame() took on its thread, for measuring tools: the upload and the GL
  // calls (a software GL does its vertex work and binning in them).
  double endFrameSeconds() const { return _endFrameSeconds; }

  // What the last frame's draws rasterised, counted when asked for (measuring tools): every fragment,
  // and the pixels they cover each counted once (-1 without a stencil buffer). The count draws the
  // frame's geometry a second time into the stencil buffer only; the picture stays as drawn.
  struct Coverage {
    long fragments = 0;
    long pixels = 0;
  };
  void setCountCoverage(bool count) { _countCoverage = count; }
  const Coverage& coverage() const { return _coverage; }
  int width() const { return _width; }
  int height() const { return _height; }

  // The renderer that is drawing now, if any.
  static Renderer* active();

  // Makes a texture ready before it is first drawn, so that drawing it later neither uploads it nor
  // has the GL driver compile for it: the next frames of the active renderer upload it (its pixels
  // decoded first when they were let go; some PREPARE_BYTES_PER_FRAME of uploads a frame) and draw
  // it once with each program that draws bitmaps, smoothed and not, onto a pixel that the frame's
  // own drawing covers. A bitmap whose texture is up to date costs nothing. Nothing is asked while
  // no renderer draws (nothing would draw the bitmap either). Main thread only.
  static void prepare(const display::BitmapDataPtr& bitmap);
  // Bitmaps given to prepare that are not ready yet.
  static std::size_t pendingPreparations();
  // Uploads those now, outside a frame, into the active renderer's GL context (current on the main
  // thread), however many bytes they take; they are not drawn. Main thread only.
  static void finishPreparations();
  static constexpr std::int64_t PREPARE_BYTES_PER_FRAME = 4 << 20;

  // Work since the program started, for tests and measuring tools: textures given pixels, textures
  // deleted, programs compiled.
  static long uploadCount();
  static long textureDeletionCount();
  static long compileCount();

 private:
  struct Program;
  struct Op;
  // Recording (RendererRecording.cpp).
  // Quads of shaderQuads, filled with one premultiplied colour.
  void oneColorQuads(const uint8_t rgba[4], std::span<const double> rects, std::span<const double> matrices,
                     size_t quads, const RenderContext& ctx);
  // The shader's parameters that program p takes, into op o: uniforms, constant attributes, and
  // the per-vertex ones (into _perVertex, placed after position and texture coordinate). Returns
  // the floats per vertex.
  int recordShaderParams(Op& o, const ShaderSnapshot& shader, const Program& p, size_t quads,
                         std::span<const float> sharedValues);
  // The room reserveFrames asked for, when this renderer has less.
  void takeReservedRoom();
  // The values of _perVertex into vertices written from out on, stride floats apart.
  void writePerVertexParams(float* out, int stride, size_t vertices) const;
  // Marks the ops whose every pixel a later opaque rectangle draws over: they are not drawn.
  void hideCovered();
  // The frame's first op when its first rectangle can be the clear instead (endFrame), else null.
  Op* clearedFill();
  // Textures (RendererTextures.cpp).
  void uploadTexture(display::BitmapData& bitmap, bool linear, bool repeat);
  void recordPreparations();
  // Programs and draws (RendererDraws.cpp).
  Program* programFor(const ShaderSnapshot& shader);
  Program* builtin(int which);
  Program* compile(const std::string& vertex, const std::string& fragment);
  // Clears the frame, to the colour of clearedFill's op where there is one: returns that op.
  Op* clearFrame();
  // The frame's stream into the vertex buffer, with the overlay ops' full-frame quads.
  void uploadStream();
  void ensureQuadIndices(size_t quads);
  bool ensureLayer();
  // The op the clear drew the first rectangle of: the rest of it.
  void drawPastClear(Op& op, bool enabled[]);
  // An overlay op, through the layer (ensureLayer) laid over a copy of the frame.
  void drawOverlay(Op& op, bool enabled[]);
  void drawOp(Op& op, bool enabled[]);
  void countCoverage(bool enabled[]);

  std::vector<float, UnfilledAllocator<float>> _stream;
  std::vector<Op> _ops;
  std::vector<Op> _spareOps;
  // The frame's first ops, which make textures ready: drawn even where covered.
  size_t _preparationOps = 0;
  // The colour beginFrame asked the frame to be cleared to (premultiplied RGBA).
  std::array<float, 4> _clearColor{};
  Op takeOp();
  // The last op when it fills in flat colours with ctx's blend and clip, else a new such op.
  Op* solidOp(const RenderContext& ctx);
  std::unordered_map<std::string, std::unique_ptr<Program>> _programs;
  // The programs of the shader texts met lately, by the texts' addresses.
  struct ProgramTexts {
    std::shared_ptr<const std::string> vertex, fragment;
    Program* program;
  };
  static constexpr size_t kProgramTexts = 32;
  std::vector<ProgramTexts> _programTexts;
  // Per-vertex shader parameters of the quads being recorded (kept to spare an allocation per call).
  struct VertexParam {
    const float* values;
    int components;
    int offset;
  };
  std::vector<VertexParam> _perVertex;
  // The solid, the kit's standard, the overlay, the plain texture and the alpha texture programs.
  Program* _builtins[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
  // Overlay blending: the object is drawn into a layer, then laid over a copy of the frame.
  unsigned _layerFbo = 0, _layerTexture = 0, _backdropTexture = 0;
  int _layerWidth = 0, _layerHeight = 0;
  unsigned _vbo = 0;
  unsigned _ibo = 0;
  size_t _iboQuads = 0;
  // The room of reserveFrames taken so far: quads, per-vertex values and draws.
  size_t _roomQuads = 0, _roomValues = 0, _roomDraws = 0;
  int _width = 0, _height = 0;
  int _drawCalls = 0;
  double _endFrameSeconds = 0;
  bool _inFrame = false;
  bool _countCoverage = false;
  Coverage _coverage;
  unsigned _coverageQuery = 0;
};

}  // namespace scene::gl
