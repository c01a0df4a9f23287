#pragma once

#include <cstddef>

#include "scene/display/Shader.h"

namespace gx::graphics::tile {

// The program every quad batch draws with: the display kit's bitmap program plus a per-vertex alpha
// factor, per-vertex colour multipliers and offsets, and two switches. The batch assigns every
// parameter it relies on before each draw, and the draw copies them; values stay on the shader
// afterwards. Every instance hands its values down through the same parameter objects (each keeps
// its own bitmap input): the values of one batch at a time, in storage that serves every graphic,
// so that no graphic's first batch, nor its largest, takes storage of its own.
class GxGraphicsShader : public scene::display::GraphicsShader {
 public:
  GxGraphicsShader();

  // Room in the shared values for a batch of that many quads, each vertex with its own alpha, so
  // many of them with multipliers and offsets.
  static void reserveQuads(std::size_t quads, std::size_t coloredQuads);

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

 private:
  struct Prototype {};
  // The instance whose parameter objects every other one takes, its values present from the start.
  explicit GxGraphicsShader(Prototype);
  static GxGraphicsShader& prototype();
  void findParameters();
};

}  // namespace gx::graphics::tile
