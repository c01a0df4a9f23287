// The renderer's submission: the programs its ops draw with (its own, the kit's standard and the
// shaders', each compiled once), the frame's one upload of its stream, the draws run in order
// (overlay ops through a layer), the coverage count, and the frame read back.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "scene/display/Shader.h"
#include "scene/gl/RendererParts.h"

namespace scene::gl {

namespace {

// Counts the program builds of the whole process, whichever renderer asks. A cache hit adds
// nothing, and a build that then fails has already been counted. Relaxed order is enough, since no
// other data is read on the strength of this number.
std::atomic<long> programsCompiled{0};

// The size of the enabled and want arrays; drawOp passes over an attribute whose location is 16 or
// more.
constexpr int kMaxAttribs = 16;

// The sources carry no version line, since compile puts one in front to suit the context.
const char* const kSolidVertex =
    "attribute vec4 scene_Position;\n"
    "attribute vec4 scene_Color;\n"
    "uniform mat4 scene_Matrix;\n"
    "varying vec4 scene_Colorv;\n"
    "void main(void) {\n"
    "  scene_Colorv = scene_Color;\n"
    "  gl_Position = scene_Matrix * scene_Position;\n"
    "}\n";
// The colour goes out unscaled, so the vertices must bring it premultiplied, as fillTriangles
// writes it.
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
// Ignores alpha and colour transform, so the recording picks this program only at full alpha with
// an identity transform.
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
// All four channels are scaled together, which keeps the result premultiplied: a texel (0.5, 0, 0,
// 0.5) at alpha 0.5 becomes (0.25, 0, 0, 0.25).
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
// The rule works on straight colours, so both inputs are divided by their alpha first, with black
// standing in where alpha is zero. The backdrop picks the formula per channel: a layer of 0.5 over
// 0.25 gives 2 * 0.5 * 0.25 = 0.25, and 0.8 over 0.75 gives 1 - 2 * 0.2 * 0.25 = 0.9. Only where
// both are present does the blended colour count; elsewhere the one that is there shows.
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

}  // namespace

long Renderer::compileCount() { return programsCompiled.load(std::memory_order_relaxed); }

// Returns the cached program for these two texts, or builds, links and caches it. Needs the GL
// context current. Throws std::runtime_error with the driver's log when compiling or linking
// fails; nothing is cached then, so the next call tries again. The renderer keeps ownership of the
// returned program.
Renderer::Program* Renderer::compile(const std::string& vertex, const std::string& fragment) {
  // The separator keeps different pairs apart: without it "ab" with "c" and "a" with "bc" would
  // share a key.
  std::string key = vertex + '\x01' + fragment;
  auto found = _programs.find(key);
  if (found != _programs.end()) return found->second.get();
  bool desktop = epoxy_is_desktop_gl();
  // The version must come before any other code. Both versions accept attribute, varying and
  // texture2D; the ES one also needs a default float precision, which its fragment shaders lack.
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
  // Counted after the cache lookup and before the build, so compileCount shows attempts and not
  // calls.
  programsCompiled.fetch_add(1, std::memory_order_relaxed);
  GLuint vs = build(GL_VERTEX_SHADER, vertex);
  GLuint fs = build(GL_FRAGMENT_SHADER, fragment);
  auto p = std::make_unique<Program>();
  p->id = glCreateProgram();
  glAttachShader(p->id, vs);
  glAttachShader(p->id, fs);
  // A bound location takes effect at the next link, so this has to stand before glLinkProgram.
  // Position gets 0 because compatibility contexts of desktop GL may draw nothing while array 0 is
  // disabled.
  glBindAttribLocation(p->id, 0, "scene_Position");
  glLinkProgram(p->id);
  // GL keeps an attached shader until its program lets go of it, so the handles can be dropped
  // here.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p->id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {0};
    glGetProgramInfoLog(p->id, sizeof log, nullptr, log);
    throw std::runtime_error(std::string("Shader link error: ") + log);
  }
  // A name the program does not use, or that the linker removed, gives -1. The recording copies
  // these locations into its ops as they are, and drawOp leaves out the negative ones.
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
  // The program's active attributes, then its active uniforms, by name.
  for (const bool attributes : {true, false}) {
    GLint count = 0;
    char name[256];
    glGetProgramiv(p->id, attributes ? GL_ACTIVE_ATTRIBUTES : GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
      GLint size;
      GLenum type;
      if (attributes)
        glGetActiveAttrib(p->id, GLuint(i), sizeof name, nullptr, &size, &type, name);
      else
        glGetActiveUniform(p->id, GLuint(i), sizeof name, nullptr, &size, &type, name);
      // The components and type fields keep their defaults: recordShaderParams takes the GLSL type
      // from the shader's parameter and only the location from here.
      Program::Param pr;
      pr.location = attributes ? glGetAttribLocation(p->id, name) : glGetUniformLocation(p->id, name);
      pr.attribute = attributes;
      p->params[name] = pr;
    }
  }
  // The plain pointer is taken before the move. It stays good when the map grows, since the map
  // moves its unique_ptrs and not the programs.
  Program* raw = p.get();
  _programs[key] = std::move(p);
  return raw;
}

// Compiled on first use, then kept by number: 0 solid, 1 the kit's standard, 2 overlay, 3 plain
// texels, 4 texels times alpha. The number must be one of these, as it indexes the array directly.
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

// Falls back to the standard program when either source is absent.
Renderer::Program* Renderer::programFor(const ShaderSnapshot& s) {
  if (!s.vertexSource || !s.fragmentSource) return builtin(1);
  // A shader hands down the same texts (the same strings) every frame: found by their addresses,
  // without joining them into a key. The entries hold the texts, so an address is never reused.
  for (const ProgramTexts& t : _programTexts)
    if (t.vertex == s.vertexSource && t.fragment == s.fragmentSource) return t.program;
  Program* program = compile(*s.vertexSource, *s.fragmentSource);
  // The oldest entry makes room. Its program stays in _programs, so a shader that returns costs
  // one lookup by text in compile and no new build.
  if (_programTexts.size() >= kProgramTexts) _programTexts.erase(_programTexts.begin());
  _programTexts.push_back({s.vertexSource, s.fragmentSource, program});
  return program;
}

// Leaves the shared index buffer bound and holding at least this many quads. The binding matters
// even when nothing grows, because drawOp passes glDrawElements an offset into whatever index
// buffer is bound.
void Renderer::ensureQuadIndices(size_t quads) {
  if (!_ibo) glGenBuffers(1, &_ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
  if (quads <= _iboQuads) return;
  // At least doubling keeps slowly growing frames from rebuilding the buffer each time: with room
  // for 100 quads, a request for 101 makes 200.
  size_t n = std::max(quads, _iboQuads * 2);
  std::vector<GLuint> idx(n * 6);
  for (size_t q = 0; q < n; ++q) {
    // Four vertices but six indices a quad: quad 1 gets 4, 5, 6, 5, 7, 6. Counting starts at 0 for
    // every op, since drawOp points the attributes at the op's own first float.
    GLuint b = GLuint(q * 4);
    for (int k = 0; k < 6; ++k) idx[q * 6 + size_t(k)] = b + GLuint(kQuadCorners[k]);
  }
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(GLuint)), idx.data(), GL_STATIC_DRAW);
  _iboQuads = n;
}

// Makes the layer and the backdrop copy ready at the frame's size. False means that the context
// has no framebuffer objects or refuses this one; endFrame then draws the op straight into the
// frame with drawOp's normal blending.
bool Renderer::ensureLayer() {
  // epoxy reports versions as ten times the major number plus the minor: 20 is 2.0 and 30 is 3.0.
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
      // Widened before multiplying, so the product is made in 64 bits: 1280 x 720 gives 3,686,400
      // bytes.
      noteTextureBytes(t, std::int64_t(_width) * _height * 4);
      // The textures have no mipmaps, and GL's default minifying filter would make them
      // incomplete. Nearest suffices, as texels and frame pixels match one to one.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      // ES 2.0 samples textures whose sides are not powers of two only with clamped edges.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, _layerFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _layerTexture, 0);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The size is recorded only after success, so the next overlay op tries again.
    if (!complete) return false;
    _layerWidth = _width;
    _layerHeight = _height;
  }
  return true;
}

// Submits the recorded frame; without a beginFrame before it, it does nothing. The order matters:
// hiding comes first because clearFrame looks for the first op that still shows, and both read the
// stream before uploadStream appends to it and sends it.
void Renderer::endFrame() {
  if (!_inFrame) return;
  _inFrame = false;
  const auto started = std::chrono::steady_clock::now();
  hideCovered();
  Op* cleared = clearFrame();
  uploadStream();

  // Mirrors which attribute arrays GL has enabled, so each draw switches only what differs. It may
  // start all false because the end of this method disables whatever is left on.
  bool enabled[kMaxAttribs] = {false};
  const bool counting = _countCoverage;
  // The query opens after the clear and spans the draws; countCoverage closes it, so the two must
  // stay paired.
  if (counting) {
    if (!_coverageQuery) glGenQueries(1, &_coverageQuery);
    glBeginQuery(GL_SAMPLES_PASSED, _coverageQuery);
  }
  for (auto& op : _ops) {
    if (!op.shows()) continue;
    // The op whose first rectangle the clear took has normal blending, so it needs no overlay
    // path.
    if (&op == cleared)
      drawPastClear(op, enabled);
    else if (op.blend != display::BlendMode::OVERLAY || !ensureLayer())
      drawOp(op, enabled);
    else
      drawOverlay(op, enabled);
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
  // This is the time spent in the call. GL may carry out the draws later, so it is no measure of
  // the GPU's work.
  _endFrameSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

// Clears the frame and returns the op whose first rectangle the clear replaced, or null when the
// background colour was used.
Renderer::Op* Renderer::clearFrame() {
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_STENCIL_TEST);
  // A scissor left on would confine glClear to its rectangle.
  glDisable(GL_SCISSOR_TEST);
  // A frame that starts with an opaque rectangle of one colour and covers the rest with opaque
  // rectangles shows that colour wherever the clear shows: the clear takes it, and the rectangle
  // is not drawn (a software rasteriser clears for less than it fills).
  Op* cleared = clearedFill();
  const float* clearColor = _clearColor.data();
  // A solid vertex is x, y and then four colour floats, so the colour starts two floats in. The
  // pointer reaches into the stream and must be used before the stream grows.
  if (cleared != nullptr) clearColor = &_stream[cleared->firstFloat + 2];
  glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_BLEND);
  return cleared;
}

void Renderer::uploadStream() {
  // Overlay ops end with a full-frame quad; its corners go into the stream too.
  for (auto& op : _ops) {
    if (op.blend != display::BlendMode::OVERLAY) continue;
    // Taken before the insertion, as an offset in floats; drawOverlay turns it into bytes.
    op.overlayFirstFloat = _stream.size();
    // Six corners in clip coordinates, from -1 to 1, because the overlay program applies no
    // matrix.
    _stream.insert(_stream.end(), {-1, -1, 1, -1, -1, 1, 1, -1, 1, 1, -1, 1});
  }
  if (!_vbo) glGenBuffers(1, &_vbo);
  glBindBuffer(GL_ARRAY_BUFFER, _vbo);
  // The frame's one upload.
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(_stream.size() * sizeof(float)), _stream.empty() ? nullptr : _stream.data(),
               GL_STREAM_DRAW);
  size_t maxQuads = 0;
  // The ops share one index buffer, so it needs room for the largest op and not for their sum.
  for (auto& op : _ops) maxQuads = std::max(maxQuads, size_t(op.quads));
  if (maxQuads) ensureQuadIndices(maxQuads);
}

// Shifts the op past its first six vertices for one draw and then restores it, because
// countCoverage may draw it again in full. With stride 6 the shift is 36 floats; an op of 12
// vertices draws its last 6, and one of 6 draws nothing.
void Renderer::drawPastClear(Op& op, bool enabled[]) {
  // Its first rectangle is the clear's; the rest as recorded.
  op.firstFloat += 6 * size_t(op.stride);
  op.vertexCount -= 6;
  if (op.vertexCount > 0) drawOp(op, enabled);
  op.firstFloat -= 6 * size_t(op.stride);
  op.vertexCount += 6;
}

// Requires that ensureLayer has just succeeded, so that both textures have the frame's size.
void Renderer::drawOverlay(Op& op, bool enabled[]) {
  // Copy of the frame so far, then the object alone in the layer, then both combined.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, _backdropTexture);
  // Reads the framebuffer now bound, so it must come before the layer is bound.
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, _width, _height);
  glActiveTexture(GL_TEXTURE0);
  glBindFramebuffer(GL_FRAMEBUFFER, _layerFbo);
  // A previous op's clip would leave old pixels in parts of the layer.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  // The op's overlay mode has no blend function of its own in drawOp: it lands in the cleared
  // layer with normal premultiplied blending.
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
  // The other arrays still point at the object's vertices, which this quad does not use. The
  // mirror is updated along with GL, or the next drawOp would assume them on.
  for (int i = 0; i < kMaxAttribs; ++i)
    if (enabled[i] && i != p->aPosition) {
      glDisableVertexAttribArray(GLuint(i));
      enabled[i] = false;
    }
  glVertexAttribPointer(GLuint(p->aPosition), 2, GL_FLOAT, GL_FALSE, 0,
                        reinterpret_cast<const void*>(op.overlayFirstFloat * sizeof(float)));
  if (!enabled[p->aPosition]) glEnableVertexAttribArray(GLuint(p->aPosition));
  enabled[p->aPosition] = true;
  // The shader has already combined layer and backdrop; blending would add the frame a second
  // time. The scissor set by drawOp still holds, so pixels outside the clip keep their values.
  glDisable(GL_BLEND);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  glEnable(GL_BLEND);
  ++_drawCalls;
}

// Closes the query opened by endFrame and stores two figures: the fragments drawn, where
// overlapping draws count repeatedly, and the distinct pixels covered, or -1 without a stencil
// buffer. Reading a result waits for the GPU, so counting slows the frame.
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
  // The scissor would limit the stencil clear as well, leaving old marks outside it.
  glDisable(GL_SCISSOR_TEST);
  glClearStencil(0);
  glClear(GL_STENCIL_BUFFER_BIT);
  glEnable(GL_STENCIL_TEST);
  // A pixel passes while its stencil is 0 and is then raised to 1, so later draws over it fail and
  // are not counted. With the depth test off, the third operation applies to whatever passes the
  // stencil.
  glStencilFunc(GL_EQUAL, 0, 0xFF);
  glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
  glBeginQuery(GL_SAMPLES_PASSED, _coverageQuery);
  // The showing ops are replayed whole, including the rectangle the clear took, and overlay ops
  // without their full-frame quad. These replays also add to _drawCalls.
  for (auto& op : _ops)
    if (op.shows()) drawOp(op, enabled);
  glEndQuery(GL_SAMPLES_PASSED);
  glGetQueryObjectuiv(_coverageQuery, GL_QUERY_RESULT, &fragments);
  _coverage.pixels = long(fragments);
  glDisable(GL_STENCIL_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// Draws one op from the uploaded stream into the bound framebuffer. The stream's buffer must be
// bound, as glVertexAttribPointer records it, and so must the index buffer for ops with quads. The
// enabled array must match GL's state on entry, and does again on return.
void Renderer::drawOp(Op& op, bool enabled[]) {
  Program* p = op.program;
  glUseProgram(p->id);
  if (p->uMatrix >= 0) {
    // Stage pixels to clip coordinates, stored column by column, with y turned over: x becomes 2x
    // / width - 1 and y becomes 1 - 2y / height. In an 800 x 600 frame (400, 150) lands on (0,
    // 0.5).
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
    // The size uniform describes the first texture the op holds, whatever its name.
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
        // Values are held as floats whatever the kind, so integers and booleans are converted
        // here.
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
        // Here count is the matrix's side. The floats go over untransposed, so they must be in
        // column order.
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
    // GL wants bytes where the op counts floats: firstFloat 100 with offset 2 starts at byte 408,
    // and a stride of 4 floats is 16 bytes.
    glVertexAttribPointer(GLuint(a.location), a.components, GL_FLOAT, GL_FALSE, GLsizei(op.stride * sizeof(float)),
                          reinterpret_cast<const void*>((op.firstFloat + size_t(a.offset)) * sizeof(float)));
  }
  // Arrays an earlier draw left on are switched off, since an attribute takes its constant value
  // only while its array is disabled.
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
  // Screen adds the source to what it leaves of the destination: 0.5 over 0.5 gives 0.5 + 0.5 * (1
  // - 0.5) = 0.75. Alpha accumulates as in normal blending.
  if (op.blend == display::BlendMode::SCREEN)
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_COLOR, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  else
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // A clip that holds the whole frame clips nothing: drawn without the scissor test.
  const bool clips = op.clip.enabled && (op.clip.x > 0 || op.clip.y > 0 || op.clip.x + op.clip.width < _width ||
                                         op.clip.y + op.clip.height < _height);
  if (clips) {
    glEnable(GL_SCISSOR_TEST);
    // Clips count from the top, GL's scissor from the bottom: in a frame 600 high, a clip at y 50
    // and 100 high starts at 600 - 150 = 450.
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

// Reads a rectangle, given from the frame's top-left corner, out of the bound framebuffer into a
// new bitmap. Negative sizes count as zero, and an empty rectangle skips the GL read.
display::BitmapDataPtr Renderer::readPixels(int x, int y, int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  std::vector<uint8_t> rows(size_t(width) * height * 4);
  if (width > 0 && height > 0) {
    // Rows must follow one another without padding, as the buffer is sized for exactly that.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, _height - (y + height), width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  }
  // GL rows run bottom-up.
  std::vector<uint8_t> flipped(rows.size());
  size_t stride = size_t(width) * 4;
  // With three rows, row 0 goes to place 2, row 1 stays and row 2 goes to place 0.
  for (int r = 0; r < height; ++r)
    std::copy(rows.begin() + r * stride, rows.begin() + (r + 1) * stride, flipped.begin() + (height - 1 - r) * stride);
  return display::BitmapData::fromPremultiplied(width, height, std::move(flipped), true);
}

}  // namespace scene::gl
