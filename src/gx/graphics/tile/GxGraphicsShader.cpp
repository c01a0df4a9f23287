/*
 * Builds the GLSL program for quad batches and binds its parameters to one shared set of value
 * arrays. The prototype creates those arrays once; an ordinary instance first takes over the
 * prototype's parameters and then looks them up by name, so a write through one instance is seen
 * by the others.
 */
#include "gx/graphics/tile/GxGraphicsShader.h"

namespace gx::graphics::tile {

using scene::display::GraphicsShader;

// Offsets arrive on the 0 to 255 scale and are divided here, so 51 becomes 0.2. The colour
// varyings are written only under hasColorTransform, the same switch that guards their use in the
// fragment stage.
std::string GxGraphicsShader::engineVertexSource() {
  return std::string(GraphicsShader::VERTEX_HEADER) +
         "attribute float alpha;\n"
         "attribute vec4 colorMultiplier;\n"
         "attribute vec4 colorOffset;\n"
         "uniform bool hasColorTransform;\n"
         "void main(void) {\n" +
         GraphicsShader::VERTEX_BODY +
         "scene_Alphav = scene_Alpha * alpha;\n"
         "if (hasColorTransform) {\n"
         "  scene_ColorOffsetv = colorOffset / 255.0;\n"
         "  scene_ColorMultiplierv = colorMultiplier;\n"
         "}\n"
         "}\n";
}

// Texels hold colour already multiplied by alpha, so it is divided out before the transform and
// multiplied back after: red 0.25 at alpha 0.5 is tinted as 0.5. The early return for zero alpha
// prevents a division by zero.
std::string GxGraphicsShader::engineFragmentSource() {
  return std::string(GraphicsShader::FRAGMENT_HEADER) +
         "uniform bool hasTransform;\n"
         "uniform bool hasColorTransform;\n"
         "vec4 gx_texture2D(sampler2D bitmap, vec2 coord) {\n"
         "  vec4 color = texture2D(bitmap, coord);\n"
         "  if (!hasTransform) {\n"
         "    return color;\n"
         "  }\n"
         "  if (color.a == 0.0) {\n"
         "    return vec4(0.0, 0.0, 0.0, 0.0);\n"
         "  }\n"
         "  if (hasColorTransform) {\n"
         "    color = vec4(color.rgb / color.a, color.a);\n"
         "    mat4 colorMultiplier = mat4(0.0);\n"
         "    colorMultiplier[0][0] = scene_ColorMultiplierv.x;\n"
         "    colorMultiplier[1][1] = scene_ColorMultiplierv.y;\n"
         "    colorMultiplier[2][2] = scene_ColorMultiplierv.z;\n"
         "    colorMultiplier[3][3] = scene_ColorMultiplierv.w;\n"
         "    color = clamp(scene_ColorOffsetv + (color * colorMultiplier), 0.0, 1.0);\n"
         "    if (color.a > 0.0) {\n"
         "      return vec4(color.rgb * color.a * scene_Alphav, color.a * scene_Alphav);\n"
         "    }\n"
         "    return vec4(0.0, 0.0, 0.0, 0.0);\n"
         "  }\n"
         "  return color * scene_Alphav;\n"
         "}\n"
         "void main(void) {\n"
         "  gl_FragColor = gx_texture2D(bitmap, scene_TextureCoordv);\n"
         "}\n";
}

// The tag keeps this constructor from calling prototype(), which would re-enter the static's own
// initialization.
GxGraphicsShader::GxGraphicsShader(Prototype) : GraphicsShader(engineVertexSource(), engineFragmentSource()) {
  findParameters();
  // The arrays must exist, though empty, because reserveQuads dereferences them.
  for (scene::display::ShaderParameter<double>* perVertex : {alpha, colorMultiplier, colorOffset})
    perVertex->value.emplace();
  hasColorTransform->value.emplace(1, false);
  hasTransform->value.emplace(1, false);
}

GxGraphicsShader::GxGraphicsShader() : GraphicsShader(engineVertexSource(), engineFragmentSource()) {
  // Sharing comes before the lookup so that the fields point at the shared objects.
  shareParametersOf(prototype());
  findParameters();
}

GxGraphicsShader& GxGraphicsShader::prototype() {
  static GxGraphicsShader shader{Prototype{}};
  return shader;
}

void GxGraphicsShader::findParameters() {
  alpha = floatParameter("alpha");
  colorMultiplier = floatParameter("colorMultiplier");
  colorOffset = floatParameter("colorOffset");
  hasColorTransform = boolParameter("hasColorTransform");
  hasTransform = boolParameter("hasTransform");
}

void GxGraphicsShader::reserveQuads(std::size_t quads, std::size_t coloredQuads) {
  GxGraphicsShader& shared = prototype();
  // Four vertices per quad: one alpha each, but four colour components each, hence 16.
  shared.alpha->value->reserve(quads * 4);
  shared.colorMultiplier->value->reserve(coloredQuads * 16);
  shared.colorOffset->value->reserve(coloredQuads * 16);
}

}  // namespace gx::graphics::tile
