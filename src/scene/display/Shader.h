#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hostkit/memory/Growth.h"
#include "scene/display/BitmapData.h"
#include "scene/gl/Renderer.h"

namespace scene::display {

// One `attribute` or `uniform` declaration of a shader's texts. Attribute values are per vertex
// (components of vertex 0, then vertex 1, ...); uniform values are the components of the one value.
class ShaderParameterBase {
 public:
  virtual ~ShaderParameterBase() = default;
  const std::string& get_name() const { return _name; }
  // The GLSL type, e.g. "float", "vec4", "bool".
  const std::string& get_type() const { return _type; }
  bool isAttribute() const { return _attribute; }
  // Number of floats that make one value of the type (vec4: 4, mat3: 9).
  int components() const;
  // The values as floats into out, in place of what it held; appendValues adds them at its end.
  void copyValues(std::vector<float>& out) const {
    out.clear();
    appendValues(out);
  }
  virtual void appendValues(std::vector<float>& out) const = 0;

 protected:
  friend class Shader;
  std::string _name;
  std::string _type;
  bool _attribute = false;
};

template <typename T>
class ShaderParameter : public ShaderParameterBase {
 public:
  // Absent until the caller gives values.
  std::optional<std::vector<T>> value;

  void appendValues(std::vector<float>& out) const override {
    if (!value) return;
    const std::size_t first = out.size();
    hostkit::memory::reserveGrowing(out, first + value->size());
    out.resize(first + value->size());
    float* o = out.data() + first;
    for (const T& v : *value) *o++ = float(v);
  }
};

enum class ShaderFilter { NEAREST, LINEAR };

// A `uniform sampler2D` declaration: the bitmap to sample and how.
class ShaderInput {
 public:
  const std::string& get_name() const { return _name; }
  BitmapDataPtr input;
  ShaderFilter filter = ShaderFilter::NEAREST;
  bool repeat = false;

 private:
  friend class Shader;
  std::string _name;
};

// A GPU program given by its vertex and fragment texts (GLSL 1.20 without a #version line; the kit
// adds the header that the context needs). initGL() reads the `attribute <type> <name>;` and
// `uniform <type> <name>;` declarations of both texts and creates one parameter object for each;
// names beginning with "scene_" are filled by the kit itself and get none.
class Shader {
 public:
  Shader() = default;
  Shader(std::string vertexSource, std::string fragmentSource);
  virtual ~Shader() = default;

  std::string glVertexSource;
  std::string glFragmentSource;
  bool isGenerated = false;
  // For the values set now, at full alpha and without a colour transform, the program writes the
  // texel of its "bitmap" input as it is (see gl::ShaderSnapshot). Handed down with each snapshot.
  bool plainTexture = false;
  // For the values set now, without a colour transform, the program writes the texel of its
  // "bitmap" input times the context's alpha and times its per-vertex attribute "alpha" (see
  // gl::ShaderSnapshot). Handed down with each snapshot.
  bool alphaTexture = false;

  // Creates the parameter objects from the current texts (again when the texts changed).
  void initGL();

  // The parameter of that name and value type, or null. Booleans: bool; floats, vectors and
  // matrices: double; ints: int.
  ShaderParameter<double>* floatParameter(const std::string& name);
  ShaderParameter<bool>* boolParameter(const std::string& name);
  ShaderParameter<int>* intParameter(const std::string& name);
  ShaderInput* input(const std::string& name);
  const std::vector<std::shared_ptr<ShaderParameterBase>>& parameters() const { return _params; }

  // Copies the texts and every parameter value as they are now.
  gl::ShaderSnapshot snapshot() const;
  // The same into an existing snapshot, reusing its storage. Given attributeValues, the values of
  // the attributes are added at its end instead (see gl::ParamSnapshot).
  void snapshotInto(gl::ShaderSnapshot& out, std::vector<float>* attributeValues = nullptr) const;

 protected:
  // Takes the parameter objects and the copies of the texts of a shader of the same texts: shaders
  // whose values are set for each draw, and copied by it, hand them down through one set of
  // objects, whose storage serves them all. Each keeps its own inputs.
  void shareParametersOf(const Shader& other);

 private:
  // The copies of the texts that snapshots hand down, made again when a text changed.
  void freezeTexts() const;

  std::vector<std::shared_ptr<ShaderParameterBase>> _params;
  std::vector<std::unique_ptr<ShaderInput>> _inputs;
  mutable std::shared_ptr<const std::string> _frozenVertex;
  mutable std::shared_ptr<const std::string> _frozenFragment;
  std::string _scannedVertex;
  std::string _scannedFragment;
};

// The shader of bitmap and shader fills. Its standard texts sample the texture `bitmap` at the
// kit's texture coordinate and apply the kit's per-vertex alpha and colour transform. Derived
// shaders compose their own texts from the standard declarations and bodies below.
class GraphicsShader : public Shader {
 public:
  // Empty texts are replaced by the standard ones; then the parameters are created.
  explicit GraphicsShader(std::string vertexSource = {}, std::string fragmentSource = {});

  ShaderInput* bitmap = nullptr;

  static const char* const VERTEX_HEADER;
  static const char* const VERTEX_BODY;
  static const char* const FRAGMENT_HEADER;
  static const char* const FRAGMENT_BODY;
  static std::string standardVertexSource();
  static std::string standardFragmentSource();
};

}  // namespace scene::display
