// Quads drawn through a shader fill with an engine-style shader: the kit's standard declarations and
// body plus per-vertex alpha, colour multipliers and offsets of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "render_support.h"
#include "scene/display/Graphics.h"
#include "scene/display/Shader.h"
#include "scene/display/Sprite.h"
#include "scene/display/Stage.h"

using namespace scene::display;
using scene_test::near;
using scene_test::px;
using scene_test::Rgba;

namespace {

class QuadShader : public GraphicsShader {
 public:
  QuadShader() : GraphicsShader(vertexText(), fragmentText()) {
    alpha = floatParameter("alpha");
    colorMultiplier = floatParameter("colorMultiplier");
    colorOffset = floatParameter("colorOffset");
    hasColorTransform = boolParameter("hasColorTransform");
    hasTransform = boolParameter("hasTransform");
  }
  ShaderParameter<double>* alpha;
  ShaderParameter<double>* colorMultiplier;
  ShaderParameter<double>* colorOffset;
  ShaderParameter<bool>* hasColorTransform;
  ShaderParameter<bool>* hasTransform;

  static std::string vertexText() {
    return std::string(VERTEX_HEADER) +
           "attribute float alpha;\n"
           "attribute vec4 colorMultiplier;\n"
           "attribute vec4 colorOffset;\n"
           "uniform bool hasColorTransform;\n"
           "void main(void) {\n" +
           VERTEX_BODY +
           "scene_Alphav = scene_Alpha * alpha;\n"
           "if (hasColorTransform) {\n"
           "  scene_ColorOffsetv = colorOffset / 255.0;\n"
           "  scene_ColorMultiplierv = colorMultiplier;\n"
           "}\n"
           "}\n";
  }
  static std::string fragmentText() {
    return std::string(FRAGMENT_HEADER) +
           "uniform bool hasTransform;\n"
           "uniform bool hasColorTransform;\n"
           "vec4 gx_texture2D(sampler2D bitmap, vec2 coord) {\n"
           "  vec4 color = texture2D(bitmap, coord);\n"
           "  if (!hasTransform) return color;\n"
           "  if (color.a == 0.0) return vec4(0.0, 0.0, 0.0, 0.0);\n"
           "  if (!hasColorTransform) return color * scene_Alphav;\n"
           "  color = vec4(color.rgb / color.a, color.a);\n"
           "  mat4 m = mat4(0.0);\n"
           "  m[0][0] = scene_ColorMultiplierv.x; m[1][1] = scene_ColorMultiplierv.y;\n"
           "  m[2][2] = scene_ColorMultiplierv.z; m[3][3] = scene_ColorMultiplierv.w;\n"
           "  color = clamp(scene_ColorOffsetv + (color * m), 0.0, 1.0);\n"
           "  if (color.a > 0.0) return vec4(color.rgb * color.a * scene_Alphav, color.a * scene_Alphav);\n"
           "  return vec4(0.0, 0.0, 0.0, 0.0);\n"
           "}\n"
           "void main(void) {\n"
           "  gl_FragColor = gx_texture2D(bitmap, scene_TextureCoordv);\n"
           "}\n";
  }
};

// Sets the values of one batch of quads: the same alpha, multipliers and offsets on every vertex.
void setBatch(QuadShader& s, size_t quads, double alpha, std::vector<double> mult, std::vector<double> off,
              bool transform, bool colorTransform) {
  s.alpha->value = std::vector<double>(quads * 4, alpha);
  std::vector<double> m, o;
  for (size_t v = 0; v < quads * 4; ++v) {
    m.insert(m.end(), mult.begin(), mult.end());
    o.insert(o.end(), off.begin(), off.end());
  }
  s.colorMultiplier->value = m;
  s.colorOffset->value = o;
  s.hasTransform->value = std::vector<bool>{transform};
  s.hasColorTransform->value = std::vector<bool>{colorTransform};
}

}  // namespace

TEST(ShaderParameters, DeclarationsBecomeParameterObjects) {
  QuadShader s;
  ASSERT_NE(s.alpha, nullptr);
  EXPECT_TRUE(s.alpha->isAttribute());
  EXPECT_EQ(s.colorMultiplier->get_type(), "vec4");
  EXPECT_EQ(s.colorMultiplier->components(), 4);
  ASSERT_NE(s.hasColorTransform, nullptr);  // declared in both texts, one object
  EXPECT_FALSE(s.hasColorTransform->isAttribute());
  ASSERT_NE(s.bitmap, nullptr);
  EXPECT_EQ(s.bitmap, s.input("bitmap"));
  EXPECT_EQ(s.floatParameter("scene_Alpha"), nullptr);  // the kit's own inputs
  EXPECT_FALSE(s.alpha->value.has_value());
  int params = 0;
  for (auto& p : s.parameters()) params += p->get_name().rfind("scene_", 0) != 0;
  EXPECT_EQ(params, 5);

  // Precision qualifiers and comments; declarations inside comments do not count.
  Shader custom(
      "// uniform float hidden;\nattribute highp vec2 offset;\n/* attribute float gone; */\n"
      "void main(void) { gl_Position = vec4(offset, 0.0, 1.0); }\n",
      "uniform mediump float level;\nuniform sampler2D mask;\nvoid main(void) { gl_FragColor = vec4(level); }\n");
  custom.initGL();
  EXPECT_EQ(custom.parameters().size(), 2u);
  ASSERT_NE(custom.floatParameter("offset"), nullptr);
  EXPECT_EQ(custom.floatParameter("offset")->components(), 2);
  EXPECT_NE(custom.floatParameter("level"), nullptr);
  EXPECT_NE(custom.input("mask"), nullptr);
  EXPECT_EQ(custom.floatParameter("hidden"), nullptr);
  EXPECT_EQ(custom.floatParameter("gone"), nullptr);
}

TEST(RenderQuads, EngineShaderColourTransformCases) {
  REQUIRE_GL();
  // One texel per case; each case draws its texel as one 4 x 4 quad on a transparent stage.
  struct Case {
    const char* what;
    uint32_t texel;  // unpremultiplied ARGB
    double alpha;
    std::vector<double> mult, off;
    bool transform, colorTransform;
    Rgba want;
  } cases[] = {
      // Texel (0.4, 0.2, 0, 0.5) premultiplied; multipliers (1, 0.5, 1, 1), offsets (51, 0, 0, 0),
      // vertex alpha 0.5: (0.25, 0.05, 0, 0.25).
      {"worked example", 0x80CC6600, 0.5, {1, 0.5, 1, 1}, {51, 0, 0, 0}, true, true, {64, 13, 0, 64}},
      {"transparent texel stays transparent", 0x00000000, 1, {1, 1, 1, 1}, {0, 0, 0, 255}, true, true, {0, 0, 0, 0}},
      {"alpha pushed to zero", 0xFF808080, 1, {1, 1, 1, 1}, {0, 0, 0, -255}, true, true, {0, 0, 0, 0}},
      {"offset -255 removes a channel", 0xFFFFFFFF, 1, {1, 1, 1, 1}, {-255, 0, 0, 0}, true, true, {0, 255, 255, 255}},
      {"no transform: sampled as is", 0x80FF0000, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, false, true, {128, 0, 0, 128}},
      {"alpha only", 0xFF00FF00, 0.5, {1, 1, 1, 1}, {0, 0, 0, 0}, true, false, {0, 128, 0, 128}},
  };
  auto stage = std::make_shared<Stage>(64, 16, std::nullopt);
  auto canvas = std::make_shared<Sprite>();
  stage->addChild(canvas);
  scene::gl::Renderer renderer;
  QuadShader shader;
  auto tex = std::make_shared<BitmapData>(int(std::size(cases)), 1, true, 0);
  for (size_t i = 0; i < std::size(cases); ++i) tex->setPixel32(int(i), 0, cases[i].texel);
  shader.bitmap->input = tex;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    setBatch(shader, 1, c.alpha, c.mult, c.off, c.transform, c.colorTransform);
    canvas->graphics().beginShaderFill(&shader);
    std::vector<double> rects{double(i), 0, 1, 1};
    std::vector<double> m{4, 0, 0, 4, double(i) * 8, 0};  // each texel scaled to 4 x 4
    canvas->graphics().drawQuads(rects, nullptr, &m);
    canvas->graphics().endFill();
  }
  auto frame = scene_test::drawStage(*stage, renderer);
  // Every batch is one draw call, and each used the values set just before it.
  EXPECT_EQ(renderer.drawCalls(), int(std::size(cases)));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_TRUE(near(px(*frame, int(i) * 8 + 2, 2), cases[i].want)) << cases[i].what;
    EXPECT_TRUE(near(px(*frame, int(i) * 8 + 5, 2), {0, 0, 0, 0})) << cases[i].what << ": outside its quad";
  }
}

TEST(RenderQuads, QuadsFollowTheirRectanglesAndMatrices) {
  REQUIRE_GL();
  auto stage = std::make_shared<Stage>(32, 32, 0x000000);
  auto canvas = std::make_shared<Sprite>();
  canvas->set_x(1);  // the canvas's own position applies on top of each quad's matrix
  stage->addChild(canvas);
  scene::gl::Renderer renderer;
  // A 2 x 2 texture: red, green / blue, white.
  auto tex = std::make_shared<BitmapData>(2, 2, true, 0);
  tex->setPixel32(0, 0, 0xFFFF0000);
  tex->setPixel32(1, 0, 0xFF00FF00);
  tex->setPixel32(0, 1, 0xFF0000FF);
  tex->setPixel32(1, 1, 0xFFFFFFFF);
  QuadShader shader;
  shader.bitmap->input = tex;
  setBatch(shader, 3, 1, {1, 1, 1, 1}, {0, 0, 0, 0}, true, false);
  canvas->graphics().beginShaderFill(&shader);
  // Quad 0: the green texel at (4, 4) scaled 4x; quad 1: the whole texture rotated 90 degrees at
  // (20, 0), scaled 4x; quad 2: blue by index list, translation-only transforms are not used here.
  std::vector<double> rects{1, 0, 1, 1, 0, 0, 2, 2};
  std::vector<int> indices{0, 1};
  std::vector<double> m{4, 0, 0, 4, 4, 4, 0, 4, -4, 0, 20 + 8, 0};
  canvas->graphics().drawQuads(rects, &indices, &m);
  canvas->graphics().endFill();
  auto frame = scene_test::drawStage(*stage, renderer);
  EXPECT_EQ(renderer.drawCalls(), 1);
  EXPECT_TRUE(near(px(*frame, 1 + 5, 5), {0, 255, 0, 255}));
  EXPECT_TRUE(near(px(*frame, 1 + 9, 5), {0, 0, 0, 255}));
  // Rotated: texture (x, y) lands at (28 - 4 y, 4 x): red at top right, blue at top left.
  EXPECT_TRUE(near(px(*frame, 1 + 26, 2), {255, 0, 0, 255}));
  EXPECT_TRUE(near(px(*frame, 1 + 22, 2), {0, 0, 255, 255}));
  EXPECT_TRUE(near(px(*frame, 1 + 26, 6), {0, 255, 0, 255}));
  EXPECT_TRUE(near(px(*frame, 1 + 22, 6), {255, 255, 255, 255}));
}

TEST(RenderQuads, ParameterValuesAreTakenWhenTheQuadsAreIssued) {
  REQUIRE_GL();
  auto stage = std::make_shared<Stage>(16, 8, std::nullopt);
  auto canvas = std::make_shared<Sprite>();
  stage->addChild(canvas);
  scene::gl::Renderer renderer;
  QuadShader shader;
  shader.bitmap->input = std::make_shared<BitmapData>(1, 1, true, 0xFFFFFFFF);
  std::vector<double> rect{0, 0, 1, 1};
  std::vector<double> left{4, 0, 0, 4, 0, 0}, right{4, 0, 0, 4, 8, 0};
  setBatch(shader, 1, 1.0, {1, 1, 1, 1}, {0, 0, 0, 0}, true, false);
  canvas->graphics().beginShaderFill(&shader);
  canvas->graphics().drawQuads(rect, nullptr, &left);
  setBatch(shader, 1, 0.5, {1, 1, 1, 1}, {0, 0, 0, 0}, true, false);
  canvas->graphics().beginShaderFill(&shader);
  canvas->graphics().drawQuads(rect, nullptr, &right);
  canvas->graphics().endFill();
  // Changed after issuing: drawing must not see it.
  shader.alpha->value = std::vector<double>(4, 0.0);
  shader.bitmap->input.reset();
  auto frame = scene_test::drawStage(*stage, renderer);
  EXPECT_TRUE(near(px(*frame, 2, 2), {255, 255, 255, 255}));
  EXPECT_TRUE(near(px(*frame, 10, 2), {128, 128, 128, 128}));
  // The drawing stays until the graphics are cleared.
  auto again = scene_test::drawStage(*stage, renderer);
  EXPECT_TRUE(near(px(*again, 10, 2), {128, 128, 128, 128}));
  canvas->graphics().clear();
  auto cleared = scene_test::drawStage(*stage, renderer);
  EXPECT_TRUE(near(px(*cleared, 2, 2), {0, 0, 0, 0}));
  EXPECT_EQ(renderer.drawCalls(), 0);
}

TEST(RenderQuads, WithoutAColourTransformTheRenderersOwnProgramsDrawTheSamePixels) {
  REQUIRE_GL();
  // Texels opaque, half transparent and transparent; quads scaled, turned and faded per vertex,
  // sampled as they are and smoothed, under a parent at full and at half opacity: drawn with the
  // shader's own program and with the renderer's (the shader says the texel times the alpha is all
  // it draws without a colour transform), the pixels are the same.
  auto tex = std::make_shared<BitmapData>(4, 4, true, 0);
  const uint32_t texels[] = {0xFFFF0000, 0x8000FF00, 0x00000000, 0xC00000FF, 0xFFFFFFFF, 0x40FF8000,
                             0xFF102030, 0x00000000, 0x80808080, 0xFF00FFFF, 0x20FFFFFF, 0xFFFF00FF,
                             0x00000000, 0xFF000000, 0x90600000, 0xFF00FF00};
  for (int i = 0; i < 16; ++i) tex->setPixel32(i % 4, i / 4, texels[i]);
  auto draw = [&](bool ownProgram, bool smooth, double parentAlpha, const std::vector<double>& alphas) {
    auto stage = std::make_shared<Stage>(64, 32, 0x204060);
    auto canvas = std::make_shared<Sprite>();
    canvas->set_alpha(parentAlpha);
    stage->addChild(canvas);
    QuadShader shader;
    shader.bitmap->input = tex;
    shader.bitmap->filter = smooth ? ShaderFilter::LINEAR : ShaderFilter::NEAREST;
    setBatch(shader, 3, 1, {1, 1, 1, 1}, {0, 0, 0, 0}, true, false);
    shader.alpha->value = alphas;
    shader.alphaTexture = !ownProgram;
    shader.plainTexture = !ownProgram && std::all_of(alphas.begin(), alphas.end(), [](double a) { return a == 1; });
    canvas->graphics().beginShaderFill(&shader);
    const std::vector<double> rects{0, 0, 4, 4, 1, 1, 2, 3, 0, 0, 4, 4};
    const std::vector<double> m{5, 0, 0, 5, 1, 2, 0, 6, -6, 0, 40, 1, 4.2, 2.4, -2.4, 4.2, 46, 6};
    canvas->graphics().drawQuads(rects, nullptr, &m);
    canvas->graphics().endFill();
    scene::gl::Renderer renderer;
    return scene_test::drawStage(*stage, renderer);
  };
  const std::vector<double> full(12, 1.0), faded{1, 0.5, 0.25, 0.75, 0.6, 0.6, 0.6, 0.6, 0, 0.3, 1, 0.9};
  for (const bool smooth : {false, true})
    for (const double parentAlpha : {1.0, 0.5})
      for (const auto* alphas : {&full, &faded}) {
        auto own = draw(true, smooth, parentAlpha, *alphas), renderers = draw(false, smooth, parentAlpha, *alphas);
        int differing = 0;
        for (int y = 0; y < 32; ++y)
          for (int x = 0; x < 64; ++x) differing += !near(px(*own, x, y), px(*renderers, x, y));
        EXPECT_EQ(differing, 0) << "smooth " << smooth << ", parent alpha " << parentAlpha << ", faded "
                                << (alphas == &faded);
      }
  // One alpha for every vertex draws what the same alpha given for each vertex draws, to the bit.
  const std::vector<double> one{1.0};
  for (const bool ownProgram : {true, false})
    for (const bool smooth : {false, true})
      for (const double parentAlpha : {1.0, 0.5})
        EXPECT_EQ(draw(ownProgram, smooth, parentAlpha, full)->pixels(),
                  draw(ownProgram, smooth, parentAlpha, one)->pixels())
            << "own program " << ownProgram << ", smooth " << smooth << ", parent alpha " << parentAlpha;
}

TEST(RenderQuads, QuadsOfAOneColourTextureFillTheSamePixels) {
  REQUIRE_GL();
  // Textures of one colour, opaque and half transparent, as they are and smoothed; quads scaled,
  // turned and between pixels, over a background: the renderer's first frame samples the texture
  // (its colour is not known before it is uploaded), the next fills the quads with the colour. The
  // pixels are the same.
  for (const uint32_t color : {0xFFF5F5F8u, 0x80FF4020u})
    for (const bool smooth : {false, true}) {
      auto tex = std::make_shared<BitmapData>(3, 2, true, color);
      auto stage = std::make_shared<Stage>(64, 32, 0x204060);
      auto canvas = std::make_shared<Sprite>();
      stage->addChild(canvas);
      QuadShader shader;
      shader.bitmap->input = tex;
      shader.bitmap->filter = smooth ? ShaderFilter::LINEAR : ShaderFilter::NEAREST;
      setBatch(shader, 3, 1, {1, 1, 1, 1}, {0, 0, 0, 0}, true, false);
      shader.alphaTexture = true;
      shader.plainTexture = true;
      canvas->graphics().beginShaderFill(&shader);
      const std::vector<double> rects{0, 0, 3, 2, 1, 0, 2, 2, 0, 0, 1, 1};
      const std::vector<double> m{5.5, 0, 0, 7.25, 1.3, 2.6, 0, 6, -6, 0, 40, 1, 4.2, 2.4, -2.4, 4.2, 46.5, 6.5};
      canvas->graphics().drawQuads(rects, nullptr, &m);
      canvas->graphics().endFill();
      scene::gl::Renderer renderer;
      auto sampled = scene_test::drawStage(*stage, renderer);
      auto filled = scene_test::drawStage(*stage, renderer);
      int differing = 0, covered = 0;
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
          differing += !near(px(*sampled, x, y), px(*filled, x, y), 0);
          covered += !near(px(*sampled, x, y), {0x20, 0x40, 0x60, 0xFF}, 0);
        }
      EXPECT_EQ(differing, 0) << std::hex << color << ", smooth " << smooth;
      EXPECT_GT(covered, 200) << std::hex << color << ", smooth " << smooth;
    }
}
