// The shader half of the device: vertex and pixel shaders as GL shader
// objects made from the GLSL that SPIRV-Cross writes, a linked program per
// vertex/pixel pair (cached), input layouts as vertex array objects whose
// attribute locations come from the semantic table, and the draw.
#include "platform/d3d11/pipeline.h"

#include <algorithm>
#include <map>
#include <utility>

#include "platform/d3d11/compile.h"
#include "platform/d3d11/shader.h"

namespace pel::d3d11 {

// Turns compiled shader code into GL objects at creation time and joins them at draw time.
// Creating a shader decodes, translates and compiles its code; creating an input layout records
// attribute formats in a vertex array object. A draw checks the recorded state, finds or links the
// program for the shader pair, attaches buffers, textures and samplers, and then makes the GL draw
// call. The program cache is shared by all of this and keyed by shader address, so the shader
// destructors have to clear their entries from it.
static_assert(kPixelUniformBindingBase == UniformBinding(1, 0), "the GLSL and the context agree on block bindings");
// Vertex constant buffers take bindings 0 to 13 and pixel ones start at 14. The vertex stage's b13
// and the pixel stage's b0 stay apart only while a stage has at most 14 slots, so the two counts
// have to change together.
static_assert(kMaxConstantRegisters == kConstantBufferSlots);

namespace {

// What both stages share. glsl keeps the inputs and texture units that Draw reads later; gl stays
// 0 until MakeShader creates the GL object, which tells the destructors whether there is one to
// delete.
class ShaderObject {
 public:
  GlslShader glsl;
  GLuint gl = 0;
};

class VertexShader final : public ComObject<ID3D11VertexShader>, public ShaderObject {
 protected:
  ~VertexShader() override;
  bool Answers(REFIID riid) const override { return riid == IID_ID3D11VertexShader || riid == IID_ID3D11DeviceChild; }
};

class PixelShader final : public ComObject<ID3D11PixelShader>, public ShaderObject {
 protected:
  ~PixelShader() override;
  bool Answers(REFIID riid) const override { return riid == IID_ID3D11PixelShader || riid == IID_ID3D11DeviceChild; }
};

class InputLayout final : public ComObject<ID3D11InputLayout> {
 public:
  // Holds the formats and which slot each attribute reads. Buffers and strides are not part of a
  // layout, so Draw writes them into this object each time it uses it.
  GLuint vao = 0;
  // Draw compares these with the shader's own input locations, so a layout made against one vertex
  // shader also serves another whose inputs it covers.
  std::vector<int> locations;  // the attributes it feeds
  // A slot is listed once even when several elements read from it, so Draw attaches its buffer
  // once.
  std::vector<UINT> slots;     // the vertex-buffer slots they read

 protected:
  ~InputLayout() override {
    // Without a live context there is nothing for a GL delete call to act on, so the name is
    // simply dropped.
    if (vao != 0 && GlCore::IfAlive()) glDeleteVertexArrays(1, &vao);
  }
  bool Answers(REFIID riid) const override { return riid == IID_ID3D11InputLayout || riid == IID_ID3D11DeviceChild; }
};

// Linked programs by (vertex, pixel) shader; dropped with either shader.
std::map<std::pair<const void*, const void*>, GLuint>& Programs() {
  // Because the map outlives static destruction, a shader released while the process exits still
  // finds it valid.
  static auto* programs = new std::map<std::pair<const void*, const void*>, GLuint>();  // never destroyed
  return *programs;
}

// Has to run before a shader's memory is freed: the keys are plain addresses, and a new shader
// placed at the same address would otherwise be drawn with the old one's program. A shader can be
// in several pairs, so the whole map is walked.
void ForgetPrograms(const void* shader) {
  const bool alive = GlCore::IfAlive() != nullptr;
  auto& programs = Programs();
  for (auto it = programs.begin(); it != programs.end();) {
    if (it->first.first == shader || it->first.second == shader) {
      // GL puts off deleting a program that is in use, so it does no harm that Draw leaves its
      // last one bound. The entry is erased even when no context is left.
      if (alive) glDeleteProgram(it->second);
      it = programs.erase(it);
    } else {
      ++it;
    }
  }
}

VertexShader::~VertexShader() {
  ForgetPrograms(this);
  if (gl != 0 && GlCore::IfAlive()) glDeleteShader(gl);
}

PixelShader::~PixelShader() {
  ForgetPrograms(this);
  if (gl != 0 && GlCore::IfAlive()) glDeleteShader(gl);
}

// The length GL reports counts the closing zero and is 0 when there is no log. The buffer
// therefore has at least one byte, and returning through c_str() cuts the text at the first zero,
// so the terminator does not end up inside the string.
std::string InfoLog(GLuint object, bool program) {
  GLint length = 0;
  program ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length) : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
  program ? glGetProgramInfoLog(object, length, nullptr, log.data())
          : glGetShaderInfoLog(object, length, nullptr, log.data());
  return log.c_str();
}

// Decodes, translates and compiles code for one stage into shader.
HRESULT MakeShader(const char* what, const void* code, SIZE_T codeSize, ShaderStage stage, ShaderObject& shader) {
  if (GlCore::Get() == nullptr) {
    DebugLine("%s: no GL context", what);
    return E_FAIL;
  }
  CompiledShader compiled;
  // The stage is compared as well: pixel shader code passed to CreateVertexShader decodes without
  // trouble but is still refused.
  if (!DecodeCompiledShader(code, codeSize, compiled) || compiled.stage != stage) {
    DebugLine("%s: the code is not a %s shader compiled by D3DCompile", what,
              stage == ShaderStage::kVertex ? "vertex" : "pixel");
    return E_INVALIDARG;
  }
  std::string error;
  if (!TranslateToGlsl(compiled, shader.glsl, error)) {
    DebugLine("%s: %s", what, error.c_str());
    return E_INVALIDARG;
  }
  // Draw binds textures and samplers for the pixel shader's units alone, so a vertex shader that
  // samples would get none of its own.
  if (stage == ShaderStage::kVertex && !shader.glsl.textureUnits.empty()) {
    DebugLine("%s: vertex-stage textures are not supported", what);
    return E_INVALIDARG;
  }
  // From here on a failure leaves gl set. CreateShader then releases the object, and its
  // destructor deletes the GL shader.
  shader.gl = glCreateShader(stage == ShaderStage::kVertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
  const char* text = shader.glsl.glsl.c_str();
  // A null length array means the text ends at its zero. GL copies the source during this call.
  glShaderSource(shader.gl, 1, &text, nullptr);
  glCompileShader(shader.gl);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader.gl, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    DebugLine("%s: GLSL did not compile: %s", what, InfoLog(shader.gl, false).c_str());
    return E_FAIL;
  }
  return S_OK;
}

template <class T, class I>
HRESULT CreateShader(const char* what, const void* code, SIZE_T codeSize, ShaderStage stage, I** out) {
  if (out == nullptr) {
    // Direct3D checks the code without an out slot.
    CompiledShader compiled;
    return DecodeCompiledShader(code, codeSize, compiled) && compiled.stage == stage ? S_FALSE : E_INVALIDARG;
  }
  *out = nullptr;
  auto* shader = new T();
  const HRESULT hr = MakeShader(what, code, codeSize, stage, *shader);
  if (FAILED(hr)) {
    shader->Release();
    return hr;
  }
  *out = shader;
  return S_OK;
}

// A pair is linked on its first draw and found by address after that. A failed link gives 0 and is
// not cached, so the next draw with the pair links and reports again. The cache owns the program:
// callers must not delete it.
GLuint ProgramFor(VertexShader* vs, PixelShader* ps) {
  auto& programs = Programs();
  const auto key = std::make_pair(static_cast<const void*>(vs), static_cast<const void*>(ps));
  if (auto it = programs.find(key); it != programs.end()) return it->second;
  GLuint program = glCreateProgram();
  glAttachShader(program, vs->gl);
  glAttachShader(program, ps->gl);
  glLinkProgram(program);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    DebugLine("Draw: the vertex and pixel shaders do not link: %s", InfoLog(program, true).c_str());
    glDeleteProgram(program);
    return 0;
  }
  programs.emplace(key, program);
  return program;
}

// The GL attribute format of a vertex element format.
struct AttributeFormat {
  GLint components;
  GLenum type;
  GLboolean normalized;
  UINT bytes;
};

// R8G8B8A8_UNORM is normalized, so a byte of 255 reaches the shader as 1.0; floats pass unchanged.
// The byte size is what CreateInputLayout uses to place appended elements. For an unsupported
// format out is not written.
bool ElementFormat(DXGI_FORMAT format, AttributeFormat* out) {
  switch (format) {
    case DXGI_FORMAT_R32G32B32A32_FLOAT:
      *out = {4, GL_FLOAT, GL_FALSE, 16};
      return true;
    case DXGI_FORMAT_R32G32_FLOAT:
      *out = {2, GL_FLOAT, GL_FALSE, 8};
      return true;
    case DXGI_FORMAT_R8G8B8A8_UNORM:
      *out = {4, GL_UNSIGNED_BYTE, GL_TRUE, 4};
      return true;
    default:
      return false;
  }
}

bool Topology(D3D11_PRIMITIVE_TOPOLOGY topology, GLenum* mode) {
  switch (topology) {
    case D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST:
      *mode = GL_TRIANGLES;
      return true;
    case D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP:
      *mode = GL_TRIANGLE_STRIP;
      return true;
    case D3D11_PRIMITIVE_TOPOLOGY_LINELIST:
      *mode = GL_LINES;
      return true;
    case D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP:
      *mode = GL_LINE_STRIP;
      return true;
    default:
      return false;
  }
}

// Direct3D's default sampler, for a sampler slot left empty.
GLuint DefaultGlSampler() {
  // Made the first time Draw meets an empty sampler slot, then shared by all of them.
  static GLuint sampler = MakeGlSampler(DefaultSampler());
  return sampler;
}

}  // namespace

HRESULT CreateVertexShader(const void* code, SIZE_T codeSize, ID3D11VertexShader** shader) {
  return CreateShader<VertexShader>("CreateVertexShader", code, codeSize, ShaderStage::kVertex, shader);
}

HRESULT CreatePixelShader(const void* code, SIZE_T codeSize, ID3D11PixelShader** shader) {
  return CreateShader<PixelShader>("CreatePixelShader", code, codeSize, ShaderStage::kPixel, shader);
}

HRESULT CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, UINT count, const void* code, SIZE_T codeSize,
                          ID3D11InputLayout** layout) {
  if (layout) *layout = nullptr;
  CompiledShader compiled;
  if (!DecodeCompiledShader(code, codeSize, compiled) || compiled.stage != ShaderStage::kVertex) {
    DebugLine("CreateInputLayout: the code is not a vertex shader compiled by D3DCompile");
    return E_INVALIDARG;
  }
  // Offsets: an appended element follows the one before it in its slot.
  struct Placed {
    std::string semantic;
    UINT slot;
    UINT offset;
    AttributeFormat format;
  };
  std::vector<Placed> placed;
  // The append position is counted separately for each slot.
  UINT nextOffset[kVertexBufferSlots] = {};
  for (UINT i = 0; i < count; ++i) {
    const D3D11_INPUT_ELEMENT_DESC& e = elements[i];
    AttributeFormat format{};
    if (!ElementFormat(e.Format, &format)) {
      DebugLine("CreateInputLayout: element %u (%s) has the unsupported format %d", i, e.SemanticName,
                static_cast<int>(e.Format));
      return E_INVALIDARG;
    }
    if (e.InputSlot >= kVertexBufferSlots) {
      DebugLine("CreateInputLayout: element %u (%s) uses input slot %u; slots go to %u", i, e.SemanticName, e.InputSlot,
                kVertexBufferSlots - 1);
      return E_INVALIDARG;
    }
    if (e.InputSlotClass != D3D11_INPUT_PER_VERTEX_DATA) {
      DebugLine("CreateInputLayout: element %u (%s): per-instance data is not supported", i, e.SemanticName);
      return E_INVALIDARG;
    }
    // An explicit offset also moves the append position. Three appended elements in one slot,
    // R32G32_FLOAT, R8G8B8A8_UNORM and R32G32B32A32_FLOAT, land at 0, 8 and 12, and a fourth would
    // start at 28. The supported sizes are multiples of 4, so no padding is needed between them.
    const UINT offset =
        e.AlignedByteOffset == D3D11_APPEND_ALIGNED_ELEMENT ? nextOffset[e.InputSlot] : e.AlignedByteOffset;
    nextOffset[e.InputSlot] = offset + format.bytes;
    placed.push_back({ElementSemantic(e.SemanticName, e.SemanticIndex), e.InputSlot, offset, format});
  }
  if (GlCore::Get() == nullptr) {
    DebugLine("CreateInputLayout: no GL context");
    return E_FAIL;
  }
  // Every input of the shader needs an element; extra elements are allowed.
  auto result = new InputLayout();
  // Takes over the layout's first reference, so an early return below frees the layout together
  // with its vertex array object.
  Ref<InputLayout> hold = Ref<InputLayout>::Adopt(result);
  glCreateVertexArrays(1, &result->vao);
  for (const ShaderVarying& input : compiled.inputs) {
    const Placed* element = nullptr;
    // When two elements carry the same semantic, the first one wins.
    for (const Placed& p : placed) {
      if (p.semantic == input.semantic) {
        element = &p;
        break;
      }
    }
    if (element == nullptr) {
      DebugLine("CreateInputLayout: no element for the shader input %s", input.semantic.c_str());
      return E_INVALIDARG;
    }
    // The location comes from the process-wide semantic table and not from this shader, which is
    // what lets the layout work with vertex shaders compiled apart from it.
    const int location = VertexInputLocation(input.semantic);
    if (location < 0) {
      DebugLine("CreateInputLayout: too many distinct vertex input semantics (%s)", input.semantic.c_str());
      return E_INVALIDARG;
    }
    const GLuint loc = static_cast<GLuint>(location);
    glEnableVertexArrayAttrib(result->vao, loc);
    glVertexArrayAttribFormat(result->vao, loc, element->format.components, element->format.type,
                              element->format.normalized, element->offset);
    // The binding index is the Direct3D slot number itself, so Draw can attach the buffer of slot
    // n at index n.
    glVertexArrayAttribBinding(result->vao, loc, element->slot);
    result->locations.push_back(location);
    if (std::find(result->slots.begin(), result->slots.end(), element->slot) == result->slots.end()) {
      result->slots.push_back(element->slot);
    }
  }
  // Without an out slot the checks have all run by now, and hold drops the finished layout.
  if (layout == nullptr) return S_FALSE;
  // This reference is the caller's; hold gives up its own on return.
  result->AddRef();
  *layout = result;
  return S_OK;
}

// The checks on the recorded state come first and make no GL calls, so a draw refused by them
// leaves the GL state as it was. Output state, program, vertex array and textures are set only
// after that.
void Draw(Context& context, const DrawCall& call) {
  const RecordedState& s = context.State();
  // These casts are not checked at run time: they rely on the bound objects coming from the create
  // functions in this namespace.
  auto* vs = static_cast<VertexShader*>(s.vertexShader.get());
  auto* ps = static_cast<PixelShader*>(s.pixelShader.get());
  if (vs == nullptr || ps == nullptr) {
    DebugLine("Draw: a vertex and a pixel shader are needed; nothing drawn");
    return;
  }
  GLenum mode = 0;
  if (!Topology(s.topology, &mode)) {
    DebugLine("Draw: primitive topology %d is not supported; nothing drawn", static_cast<int>(s.topology));
    return;
  }
  auto* layout = static_cast<InputLayout*>(s.layout.get());
  // A shader without inputs passes even with no layout, for instance one that works out its
  // positions from the vertex index.
  for (const auto& input : vs->glsl.inputs) {
    if (layout == nullptr ||
        std::find(layout->locations.begin(), layout->locations.end(), input.location) == layout->locations.end()) {
      DebugLine("Draw: the input layout does not feed the vertex shader's %s; nothing drawn", input.semantic.c_str());
      return;
    }
  }
  // Direct3D unbinds a resource bound as the target; GL would sample
  // undefined pixels.
  Texture2D* target = s.renderTarget ? s.renderTarget->Texture() : nullptr;
  for (const auto& unit : ps->glsl.textureUnits) {
    ShaderResourceView* view =
        unit.textureRegister < kShaderResourceSlots ? s.psResources[unit.textureRegister].get() : nullptr;
    // Textures are compared and not views, since two different views can share one texture.
    if (view != nullptr && target != nullptr && view->Texture() == target) {
      DebugLine("Draw: the texture in t%u is the render target; nothing drawn", unit.textureRegister);
      return;
    }
  }
  GLenum indexType = 0;
  UINT indexBytes = 0;
  if (call.indexed) {
    if (s.indexFormat == DXGI_FORMAT_R32_UINT) {
      indexType = GL_UNSIGNED_INT;
      indexBytes = 4;
    } else if (s.indexFormat == DXGI_FORMAT_R16_UINT) {
      indexType = GL_UNSIGNED_SHORT;
      indexBytes = 2;
    } else {
      DebugLine("Draw: no index buffer of format R32_UINT or R16_UINT bound; nothing drawn");
      return;
    }
  }
  if (!context.ApplyOutputState()) return;
  const GLuint program = ProgramFor(vs, ps);
  if (program == 0) return;
  glUseProgram(program);

  GLuint vao = 0;
  if (layout != nullptr) {
    vao = layout->vao;
    for (UINT slot : layout->slots) {
      // Attached again on each draw, because the bound buffers can change while the layout stays
      // the same. An empty slot gets buffer 0, which removes what an earlier draw left there.
      const VertexBinding& vb = s.vertexBuffers[slot];
      glVertexArrayVertexBuffer(vao, slot, vb.buffer ? vb.buffer->gl : 0, vb.offset, static_cast<GLsizei>(vb.stride));
    }
    // The index buffer belongs to the vertex array object drawn with.
    glVertexArrayElementBuffer(vao, s.indexBuffer ? s.indexBuffer->gl : 0);
  } else {
    static GLuint empty = 0;  // a core profile draws only with a vertex array object
    if (empty == 0) glCreateVertexArrays(1, &empty);
    vao = empty;
    // An indexed draw without vertex inputs still reads indices, so the shared empty object needs
    // the current index buffer too.
    glVertexArrayElementBuffer(vao, s.indexBuffer ? s.indexBuffer->gl : 0);
  }
  glBindVertexArray(vao);

  for (const auto& unit : ps->glsl.textureUnits) {
    ShaderResourceView* view =
        unit.textureRegister < kShaderResourceSlots ? s.psResources[unit.textureRegister].get() : nullptr;
    SamplerState* sampler = unit.samplerRegister < kSamplerSlots ? s.psSamplers[unit.samplerRegister].get() : nullptr;
    // An empty slot binds texture 0, so the unit does not keep the texture of an earlier draw. The
    // sampler object takes the place of the texture's own filter and wrap settings.
    glBindTextureUnit(unit.unit, view ? view->Texture()->gl : 0);
    glBindSampler(unit.unit, sampler ? sampler->gl : DefaultGlSampler());
  }

  if (call.indexed) {
    // GL takes the start of the indices as a byte offset passed in a pointer. With 16-bit indices,
    // an indexOffset of 64 and a start of 6 it is 64 + 6 * 2 = 76. Widening before the
    // multiplication keeps a large start from wrapping at 32 bits on a 64-bit build.
    const auto offset =
        static_cast<std::uintptr_t>(s.indexOffset) + static_cast<std::uintptr_t>(call.start) * indexBytes;
    glDrawElementsBaseVertex(mode, static_cast<GLsizei>(call.count), indexType, reinterpret_cast<const void*>(offset),
                             call.baseVertex);
  } else {
    glDrawArrays(mode, static_cast<GLint>(call.start), static_cast<GLsizei>(call.count));
  }
  // The program and the vertex array stay bound: the next draw binds its
  // own, and unbinding them here made the driver validate its whole state
  // again on every draw (several microseconds each on llvmpipe). Nothing
  // else draws, and buffers are filled by name, not through bindings.
}

}  // namespace pel::d3d11
