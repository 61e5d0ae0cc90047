// D3DCompile: checks the call, compiles through glslang and hands back the
// code and error-text blobs.
#include "platform/d3dcompiler.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d11/compile.h"
#include "platform/d3d11/internal.h"

namespace pel::d3d11 {

namespace {

// D3DCompile turns one call into one HlslCompileRequest: it refuses arguments it cannot honour
// with E_INVALIDARG, puts the macros ahead of the caller's text as #define lines, and runs
// CompileHlsl. Results travel back in Blob objects, which own their bytes: the encoded shader on
// success, and the log whenever there is one, so warnings can accompany S_OK.
class Blob final : public ComObject<ID3D10Blob> {
 public:
  explicit Blob(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  LPVOID GetBufferPointer() override { return bytes_.data(); }
  SIZE_T GetBufferSize() override { return bytes_.size(); }

 protected:
  bool Answers(REFIID riid) const override { return riid == IID_ID3D10Blob; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// The closing zero lets the buffer be read as a C string and counts in GetBufferSize, so a
// 10-character log reports 11.
ID3DBlob* TextBlob(const std::string& text) {
  std::vector<std::uint8_t> bytes(text.begin(), text.end());
  bytes.push_back(0);
  return new Blob(std::move(bytes));
}

// An empty name fails the first test, as its terminator is neither a letter nor an underscore. A
// function-like name such as F(x) fails at the parenthesis.
bool IsIdentifier(const char* s) {
  if (s == nullptr || !(std::isalpha(static_cast<unsigned char>(*s)) || *s == '_')) return false;
  for (; *s != 0; ++s) {
    if (!(std::isalnum(static_cast<unsigned char>(*s)) || *s == '_')) return false;
  }
  return true;
}

// These bits are accepted but not carried into the request, so they do not change the compile.
constexpr UINT kAcceptedFlags1 = D3DCOMPILE_DEBUG | D3DCOMPILE_SKIP_VALIDATION | D3DCOMPILE_SKIP_OPTIMIZATION |
                                 D3DCOMPILE_ENABLE_STRICTNESS | D3DCOMPILE_OPTIMIZATION_LEVEL2;

}  // namespace

}  // namespace pel::d3d11

HRESULT D3DCompile(LPCVOID srcData, SIZE_T srcDataSize, LPCSTR sourceName, const D3D_SHADER_MACRO* defines,
                   ID3DInclude* include, LPCSTR entrypoint, LPCSTR target, UINT flags1, UINT flags2, ID3DBlob** code,
                   ID3DBlob** errorMsgs) {
  using namespace pel::d3d11;
  // Clearing both slots before any check means that every early return leaves them null.
  if (code) *code = nullptr;
  if (errorMsgs) *errorMsgs = nullptr;
  if (srcData == nullptr || code == nullptr || entrypoint == nullptr || target == nullptr) {
    DebugLine("D3DCompile: a source, an entry point, a target and a code slot are needed");
    return E_INVALIDARG;
  }
  ShaderStage stage;
  if (std::strcmp(target, "vs_4_0") == 0) {
    stage = ShaderStage::kVertex;
  } else if (std::strcmp(target, "ps_4_0") == 0) {
    stage = ShaderStage::kPixel;
  } else {
    DebugLine("D3DCompile: profile \"%s\" is not supported (vs_4_0 and ps_4_0 are)", target);
    return E_INVALIDARG;
  }
  if ((flags1 & ~kAcceptedFlags1) != 0 || flags2 != 0) {
    DebugLine("D3DCompile: unsupported flags 0x%x / 0x%x", flags1 & ~kAcceptedFlags1, flags2);
    return E_INVALIDARG;
  }
  if (include != nullptr) {
    DebugLine("D3DCompile: include handlers are not supported");
    return E_INVALIDARG;
  }

  HlslCompileRequest request;
  request.entry = entrypoint;
  request.stage = stage;
  // The list ends at the first null Name, and a null list means no macros.
  for (const D3D_SHADER_MACRO* m = defines; m != nullptr && m->Name != nullptr; ++m) {
    const char* definition = m->Definition ? m->Definition : "";
    // A line break would end the directive and turn the rest of the definition into shader source.
    // N with definition 4 becomes "#define N 4" on its own line, so after two macros the caller's
    // first line is the third of request.source.
    if (!IsIdentifier(m->Name) || std::strpbrk(definition, "\r\n") != nullptr) {
      DebugLine("D3DCompile: macro \"%s\" is not a name with a one-line definition", m->Name);
      return E_INVALIDARG;
    }
    request.source += std::string("#define ") + m->Name + " " + definition + "\n";
  }
  // The length is explicit, so the source needs no terminating zero.
  request.source.append(static_cast<const char*>(srcData), srcDataSize);
  (void)sourceName;  // glslang numbers the lines; the name adds nothing

  CompiledShader compiled;
  std::string log;
  const bool ok = CompileHlsl(request, compiled, log);
  if (!log.empty()) {
    ID3DBlob* text = TextBlob(log);
    if (errorMsgs) {
      *errorMsgs = text;
    } else {
      text->Release();
    }
  }
  // The log has been handed over by now, while the code slot stays null.
  if (!ok) return E_FAIL;
  *code = new Blob(EncodeCompiledShader(compiled));
  return S_OK;
}
