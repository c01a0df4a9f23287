#include "scene/display/Shader.h"

#include <regex>

namespace scene::display {

int ShaderParameterBase::components() const {
  static const std::map<std::string, int> sizes = {
      {"float", 1}, {"vec2", 2},  {"vec3", 3},  {"vec4", 4},  {"bool", 1}, {"bvec2", 2}, {"bvec3", 3},
      {"bvec4", 4}, {"int", 1},   {"ivec2", 2}, {"ivec3", 3}, {"ivec4", 4}, {"mat2", 4},  {"mat3", 9},
      {"mat4", 16}};
  auto it = sizes.find(type_);
  return it == sizes.end() ? 1 : it->second;
}

Shader::Shader(std::string vertexSource, std::string fragmentSource)
    : glVertexSource(std::move(vertexSource)), glFragmentSource(std::move(fragmentSource)) {}

void Shader::initGL() {
  if (scannedVertex_ == glVertexSource && scannedFragment_ == glFragmentSource && (!params_.empty() || !inputs_.empty()))
    return;
  params_.clear();
  inputs_.clear();
  static const std::regex decl(
      R"((attribute|uniform)\s+(?:(?:lowp|mediump|highp)\s+)?(\w+)\s+(\w+)\s*;)");
  for (const std::string* text : {&glVertexSource, &glFragmentSource}) {
    for (auto it = std::sregex_iterator(text->begin(), text->end(), decl); it != std::sregex_iterator(); ++it) {
      const std::smatch& m = *it;
      std::string kind = m[1], type = m[2], name = m[3];
      if (name.rfind("scene_", 0) == 0) continue;
      bool known = false;
      for (auto& p : params_) known = known || p->name_ == name;
      for (auto& i : inputs_) known = known || i->name_ == name;
      if (known) continue;  // declared in both texts
      if (type == "sampler2D") {
        auto in = std::make_unique<ShaderInput>();
        in->name_ = name;
        inputs_.push_back(std::move(in));
        continue;
      }
      std::unique_ptr<ShaderParameterBase> p;
      if (type == "bool" || type.rfind("bvec", 0) == 0) p = std::make_unique<ShaderParameter<bool>>();
      else if (type == "int" || type.rfind("ivec", 0) == 0) p = std::make_unique<ShaderParameter<int>>();
      else p = std::make_unique<ShaderParameter<double>>();
      p->name_ = name;
      p->type_ = type;
      p->attribute_ = kind == "attribute";
      params_.push_back(std::move(p));
    }
  }
  scannedVertex_ = glVertexSource;
  scannedFragment_ = glFragmentSource;
}

ShaderParameter<double>* Shader::floatParameter(const std::string& name) {
  for (auto& p : params_)
    if (p->get_name() == name) return dynamic_cast<ShaderParameter<double>*>(p.get());
  return nullptr;
}

ShaderParameter<bool>* Shader::boolParameter(const std::string& name) {
  for (auto& p : params_)
    if (p->get_name() == name) return dynamic_cast<ShaderParameter<bool>*>(p.get());
  return nullptr;
}

ShaderParameter<int>* Shader::intParameter(const std::string& name) {
  for (auto& p : params_)
    if (p->get_name() == name) return dynamic_cast<ShaderParameter<int>*>(p.get());
  return nullptr;
}

ShaderInput* Shader::input(const std::string& name) {
  for (auto& i : inputs_)
    if (i->get_name() == name) return i.get();
  return nullptr;
}

gl::ShaderSnapshot Shader::snapshot() const {
  if (!frozenVertex_ || *frozenVertex_ != glVertexSource) frozenVertex_ = std::make_shared<const std::string>(glVertexSource);
  if (!frozenFragment_ || *frozenFragment_ != glFragmentSource)
    frozenFragment_ = std::make_shared<const std::string>(glFragmentSource);
  gl::ShaderSnapshot s;
  s.vertexSource = frozenVertex_;
  s.fragmentSource = frozenFragment_;
  s.params.reserve(params_.size());
  for (auto& p : params_) {
    gl::ParamSnapshot ps;
    ps.name = p->get_name();
    ps.attribute = p->isAttribute();
    ps.glslType = p->get_type();
    p->copyValues(ps.values);
    s.params.push_back(std::move(ps));
  }
  for (auto& i : inputs_)
    s.textures.push_back({i->get_name(), i->input, i->filter == ShaderFilter::LINEAR, i->repeat});
  return s;
}

const char* const GraphicsShader::VERTEX_HEADER =
    "attribute float scene_Alpha;\n"
    "attribute vec4 scene_ColorMultiplier;\n"
    "attribute vec4 scene_ColorOffset;\n"
    "attribute vec4 scene_Position;\n"
    "attribute vec2 scene_TextureCoord;\n"
    "varying float scene_Alphav;\n"
    "varying vec4 scene_ColorMultiplierv;\n"
    "varying vec4 scene_ColorOffsetv;\n"
    "varying vec2 scene_TextureCoordv;\n"
    "uniform mat4 scene_Matrix;\n"
    "uniform bool scene_HasColorTransform;\n"
    "uniform vec2 scene_TextureSize;\n";

const char* const GraphicsShader::VERTEX_BODY =
    "scene_Alphav = scene_Alpha;\n"
    "scene_TextureCoordv = scene_TextureCoord;\n"
    "if (scene_HasColorTransform) {\n"
    "  scene_ColorMultiplierv = scene_ColorMultiplier;\n"
    "  scene_ColorOffsetv = scene_ColorOffset / 255.0;\n"
    "}\n"
    "gl_Position = scene_Matrix * scene_Position;\n";

const char* const GraphicsShader::FRAGMENT_HEADER =
    "varying float scene_Alphav;\n"
    "varying vec4 scene_ColorMultiplierv;\n"
    "varying vec4 scene_ColorOffsetv;\n"
    "varying vec2 scene_TextureCoordv;\n"
    "uniform bool scene_HasColorTransform;\n"
    "uniform vec2 scene_TextureSize;\n"
    "uniform sampler2D bitmap;\n";

const char* const GraphicsShader::FRAGMENT_BODY =
    "vec4 color = texture2D(bitmap, scene_TextureCoordv);\n"
    "if (color.a == 0.0) {\n"
    "  gl_FragColor = vec4(0.0, 0.0, 0.0, 0.0);\n"
    "} else if (scene_HasColorTransform) {\n"
    "  color = vec4(color.rgb / color.a, color.a);\n"
    "  color = clamp(color * scene_ColorMultiplierv + scene_ColorOffsetv, 0.0, 1.0);\n"
    "  if (color.a > 0.0) {\n"
    "    gl_FragColor = vec4(color.rgb * color.a * scene_Alphav, color.a * scene_Alphav);\n"
    "  } else {\n"
    "    gl_FragColor = vec4(0.0, 0.0, 0.0, 0.0);\n"
    "  }\n"
    "} else {\n"
    "  gl_FragColor = color * scene_Alphav;\n"
    "}\n";

std::string GraphicsShader::standardVertexSource() {
  return std::string(VERTEX_HEADER) + "void main(void) {\n" + VERTEX_BODY + "}\n";
}

std::string GraphicsShader::standardFragmentSource() {
  return std::string(FRAGMENT_HEADER) + "void main(void) {\n" + FRAGMENT_BODY + "}\n";
}

GraphicsShader::GraphicsShader(std::string vertexSource, std::string fragmentSource)
    : Shader(vertexSource.empty() ? standardVertexSource() : std::move(vertexSource),
             fragmentSource.empty() ? standardFragmentSource() : std::move(fragmentSource)) {
  isGenerated = true;
  initGL();
  bitmap = input("bitmap");
}

}  // namespace scene::display
