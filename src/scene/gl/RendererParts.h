#pragma once
// What the renderer's three files share, and no file outside src/scene/gl includes: the recorded
// op and the compiled program it draws with, and the few helpers one file offers the others.
// RendererRecording.cpp records the ops and hides the covered ones, RendererTextures.cpp uploads
// textures and makes them ready, RendererDraws.cpp compiles the programs and submits the draws.

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "scene/gl/Renderer.h"

namespace scene::gl {

// How a uniform is set: glUniform{n}i, glUniform{n}fv, or an n x n matrix.
enum class UniformKind : uint8_t { Int, Float, Matrix };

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

// A quad's two triangles by its corners (top-left, top-right, bottom-left, bottom-right): the order
// of the shared quad index buffer and of quads written as six vertices.
inline constexpr int kQuadCorners[6] = {0, 1, 2, 1, 3, 2};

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

// Helpers of the textures' file (RendererTextures.cpp) that the others call.
// The bytes of each texture the renderer uploaded, for the memory ledger: the
// driver's copy of the pixels. Main thread only.
void noteTextureBytes(unsigned name, std::int64_t bytes);
// Deletes the textures handed to releaseTexture; at the start of a frame, the context current.
void deleteReleasedTextures();
// Forgets the bitmaps given to prepare: the renderer that was to draw them is gone.
void dropPreparations();

}  // namespace scene::gl
