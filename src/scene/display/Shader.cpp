/*
 * Scans the texts of a GLSL program for declarations, makes an object for each that callers give
 * values to, and copies texts and values into snapshots for drawing. The lookups by name find
 * nothing until initGL() has run, or parameters were taken from another shader. Parameter objects
 * can be shared between shaders, so a value set through one is seen by the other. The standard
 * texts at the end work on colours premultiplied by alpha.
 */
#include "scene/display/Shader.h"

#include <cctype>

namespace scene::display {

int ShaderParameterBase::components() const {
  static const std::map<std::string, int> sizes = {{"float", 1}, {"vec2", 2},  {"vec3", 3},  {"vec4", 4}, {"bool", 1},
                                                   {"bvec2", 2}, {"bvec3", 3}, {"bvec4", 4}, {"int", 1},  {"ivec2", 2},
                                                   {"ivec3", 3}, {"ivec4", 4}, {"mat2", 4},  {"mat3", 9}, {"mat4", 16}};
  auto it = sizes.find(_type);
  // A type that is not in the table counts as one component.
  return it == sizes.end() ? 1 : it->second;
}

Shader::Shader(std::string vertexSource, std::string fragmentSource)
    : glVertexSource(std::move(vertexSource)), glFragmentSource(std::move(fragmentSource)) {}

void Shader::initGL() {
  // Unchanged texts keep their objects and the values set in them. A rescan makes new objects
  // without values, and pointers to the old inputs end there. Texts that gave no object are
  // scanned again at each call.
  if (_scannedVertex == glVertexSource && _scannedFragment == glFragmentSource &&
      (!_params.empty() || !_inputs.empty()))
    return;
  _params.clear();
  _inputs.clear();
  for (const std::string* text : {&glVertexSource, &glFragmentSource}) {
    // Words of the text without comments; a declaration is `attribute|uniform [precision] type name`.
    std::vector<std::string> words;
    std::string word;
    const std::string& t = *text;
    // Runs one step past the end, where a blank stands in for the character, so that a word ending
    // the text is still stored.
    for (size_t i = 0; i <= t.size(); ++i) {
      if (i + 1 < t.size() && t[i] == '/' && t[i + 1] == '/') {
        while (i < t.size() && t[i] != '\n') ++i;
      } else if (i + 1 < t.size() && t[i] == '/' && t[i + 1] == '*') {
        size_t end = t.find("*/", i + 2);
        // This is the closing slash of the comment, which the loop's own increment then steps
        // over.
        i = end == std::string::npos ? t.size() : end + 1;
        continue;
      }
      char c = i < t.size() ? t[i] : ' ';
      if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
        word.push_back(c);
        continue;
      }
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
      // These marks become words of their own, so that the search below can tell how a declaration
      // ends; other characters only separate words.
      if (c == ';' || c == '{' || c == '}' || c == '(' || c == ')' || c == '[' || c == '=' || c == ',')
        words.push_back(std::string(1, c));
    }
    for (size_t i = 0; i + 2 < words.size(); ++i) {
      if (words[i] != "attribute" && words[i] != "uniform") continue;
      // For `uniform mediump vec4 tint;` with i = 0, k moves from 1 to 2, the type is words[2],
      // the name words[3], and words[4] must be the semicolon.
      size_t k = i + 1;
      if (words[k] == "lowp" || words[k] == "mediump" || words[k] == "highp") ++k;
      if (k + 1 >= words.size()) break;
      std::string kind = words[i], type = words[k], name = words[k + 1];
      // Only a single plain name is taken: in `uniform float w[4];` the word after the name is
      // "[", so the declaration gets no object.
      if (!(k + 2 < words.size() && words[k + 2] == ";")) continue;
      if (name.rfind("scene_", 0) == 0) continue;
      bool known = false;
      for (auto& p : _params) known = known || p->_name == name;
      for (auto& in : _inputs) known = known || in->_name == name;
      if (known) continue;  // declared in both texts
      if (type == "sampler2D") {
        auto in = std::make_unique<ShaderInput>();
        in->_name = name;
        _inputs.push_back(std::move(in));
        continue;
      }
      std::shared_ptr<ShaderParameterBase> p;
      // The prefix test sends bvec2 to bvec4 to bool and the ivec types to int; what remains, such
      // as float, vec3 or mat4, holds doubles. The typed lookups below depend on this choice.
      if (type == "bool" || type.rfind("bvec", 0) == 0)
        p = std::make_shared<ShaderParameter<bool>>();
      else if (type == "int" || type.rfind("ivec", 0) == 0)
        p = std::make_shared<ShaderParameter<int>>();
      else
        p = std::make_shared<ShaderParameter<double>>();
      p->_name = name;
      p->_type = type;
      p->_attribute = kind == "attribute";
      _params.push_back(std::move(p));
    }
  }
  _scannedVertex = glVertexSource;
  _scannedFragment = glFragmentSource;
}

// The cast gives null when the name exists with another value type, so asking here for a `uniform
// bool` finds nothing. The shader keeps ownership of the result.
ShaderParameter<double>* Shader::floatParameter(const std::string& name) {
  for (auto& p : _params)
    if (p->get_name() == name) return dynamic_cast<ShaderParameter<double>*>(p.get());
  return nullptr;
}

ShaderParameter<bool>* Shader::boolParameter(const std::string& name) {
  for (auto& p : _params)
    if (p->get_name() == name) return dynamic_cast<ShaderParameter<bool>*>(p.get());
  return nullptr;
}

ShaderParameter<int>* Shader::intParameter(const std::string& name) {
  for (auto& p : _params)
    if (p->get_name() == name) return dynamic_cast<ShaderParameter<int>*>(p.get());
  return nullptr;
}

ShaderInput* Shader::input(const std::string& name) {
  for (auto& i : _inputs)
    if (i->get_name() == name) return i.get();
  return nullptr;
}

gl::ShaderSnapshot Shader::snapshot() const {
  gl::ShaderSnapshot s;
  snapshotInto(s);
  return s;
}

// Snapshots share these strings instead of copying the texts each time. A changed text gets a new
// string and the old one is never modified, so earlier snapshots keep the text they were taken
// with.
void Shader::freezeTexts() const {
  if (!_frozenVertex || *_frozenVertex != glVertexSource)
    _frozenVertex = std::make_shared<const std::string>(glVertexSource);
  if (!_frozenFragment || *_frozenFragment != glFragmentSource)
    _frozenFragment = std::make_shared<const std::string>(glFragmentSource);
}

void Shader::shareParametersOf(const Shader& other) {
  // Brings the other shader's copies up to date first, so that both hand down the same string
  // objects.
  other.freezeTexts();
  _params = other._params;
  _frozenVertex = other._frozenVertex;
  _frozenFragment = other._frozenFragment;
}

void Shader::snapshotInto(gl::ShaderSnapshot& s, std::vector<float>* attributeValues) const {
  freezeTexts();
  s.vertexSource = _frozenVertex;
  s.fragmentSource = _frozenFragment;
  s.plainTexture = plainTexture;
  s.alphaTexture = alphaTexture;
  // Entries that remain keep their strings and value lists, and names and types are assigned only
  // when they differ, so repeated snapshots of one shader reuse their storage.
  s.params.resize(_params.size());
  for (size_t i = 0; i < _params.size(); ++i) {
    const auto& p = _params[i];
    gl::ParamSnapshot& ps = s.params[i];
    if (ps.name != p->get_name()) ps.name = p->get_name();
    if (ps.glslType != p->get_type()) ps.glslType = p->get_type();
    ps.attribute = p->isAttribute();
    if (ps.attribute && attributeValues != nullptr) {
      ps.values.clear();
      // The entry records a stretch of the common list rather than values of its own. With 8
      // floats already there, a vec2 attribute for 4 vertices gets sharedFirst 8 and sharedCount
      // 8, and the next attribute starts at 16; one without values gets a count of 0.
      ps.sharedFirst = attributeValues->size();
      p->appendValues(*attributeValues);
      ps.sharedCount = attributeValues->size() - ps.sharedFirst;
    } else {
      // Marks that the values are in the entry itself, replacing a position left by an earlier use
      // of the snapshot.
      ps.sharedFirst = gl::ParamSnapshot::kOwnValues;
      p->copyValues(ps.values);
    }
  }
  s.textures.resize(_inputs.size());
  for (size_t i = 0; i < _inputs.size(); ++i) {
    const auto& in = _inputs[i];
    gl::TextureSnapshot& t = s.textures[i];
    if (t.name != in->get_name()) t.name = in->get_name();
    t.bitmap = in->input;
    t.linear = in->filter == ShaderFilter::LINEAR;
    t.repeat = in->repeat;
  }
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

// Statements for the inside of main(). Offsets come in units of 0 to 255, so 51 becomes 0.2. The
// two colour varyings are written only under scene_HasColorTransform, and the standard fragment
// body reads them only under the same flag.
const char* const GraphicsShader::VERTEX_BODY =
    "scene_Alphav = scene_Alpha;\n"
    "scene_TextureCoordv = scene_TextureCoord;\n"
    "if (scene_HasColorTransform) {\n"
    "  scene_ColorMultiplierv = scene_ColorMultiplier;\n"
    "  scene_ColorOffsetv = scene_ColorOffset / 255.0;\n"
    "}\n"
    "gl_Position = scene_Matrix * scene_Position;\n";

// The varyings must match those of VERTEX_HEADER in name and type. `bitmap` lacks the "scene_"
// prefix, so initGL() creates an input for it.
const char* const GraphicsShader::FRAGMENT_HEADER =
    "varying float scene_Alphav;\n"
    "varying vec4 scene_ColorMultiplierv;\n"
    "varying vec4 scene_ColorOffsetv;\n"
    "varying vec2 scene_TextureCoordv;\n"
    "uniform bool scene_HasColorTransform;\n"
    "uniform vec2 scene_TextureSize;\n"
    "uniform sampler2D bitmap;\n";

// The colour transform works on plain colours, so the texel is divided by its alpha first and
// multiplied again after; zero alpha is handled before that division. With multiplier 1, offset 0
// and scene_Alphav 0.5, the texel (0.2, 0, 0, 0.4) has plain red 0.5 and is written as red 0.1,
// alpha 0.2.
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
  // Must come before the lookup, which searches the inputs created here. The pointer stays null
  // when a given fragment text and vertex text declare no sampler2D called bitmap.
  initGL();
  bitmap = input("bitmap");
}

}  // namespace scene::display
