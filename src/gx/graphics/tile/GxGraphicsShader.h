#pragma once

#include "scene/display/Shader.h"

namespace gx::graphics::tile {

// The program every quad batch draws with: the display kit's bitmap program plus a per-vertex alpha
// factor, per-vertex colour multipliers and offsets, and two switches. The batch assigns every
// parameter it relies on before each draw; values stay on the shader afterwards.
class GxGraphicsShader : public scene::display::GraphicsShader {
 public:
  GxGraphicsShader();

  // Per vertex: one alpha factor.
  scene::display::ShaderParameter<double>* alpha = nullptr;
  // Per vertex: red, green, blue and alpha factors.
  scene::display::ShaderParameter<double>* colorMultiplier = nullptr;
  // Per vertex: red, green, blue and alpha offsets, 255 for a full channel.
  scene::display::ShaderParameter<double>* colorOffset = nullptr;
  // One value: whether the multipliers and offsets apply.
  scene::display::ShaderParameter<bool>* hasColorTransform = nullptr;
  // One value: whether alpha and colour apply at all; off draws texels as sampled.
  scene::display::ShaderParameter<bool>* hasTransform = nullptr;

  static std::string engineVertexSource();
  static std::string engineFragmentSource();
};

}  // namespace gx::graphics::tile
