// The HLSL compiler's insides: HLSL to SPIR-V over glslang, the reflection
// the shaders and input layouts need, and the byte form of compiled code
// (what D3DCompile's code blob holds). Internal to platform/d3d11/.
#pragma once

#include "platform/win32_types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pel::d3d11 {

enum class ShaderStage : std::uint32_t { kVertex = 0, kPixel = 1 };

// One stage input or output: its SPIR-V variable and its semantic in the
// canonical NAME+index form ("COLOR0", "SV_Position0"), names upper-cased.
struct ShaderVarying {
  std::uint32_t id = 0;
  std::string semantic;
};

// A resource by its HLSL register: 'b' constant buffer, 't' texture,
// 's' sampler.
struct ShaderResource {
  std::uint32_t id = 0;
  char registerClass = 0;
  std::uint32_t registerIndex = 0;
  std::string name;
};

struct CompiledShader {
  ShaderStage stage = ShaderStage::kVertex;
  std::vector<std::uint32_t> spirv;
  std::vector<ShaderVarying> inputs;
  std::vector<ShaderVarying> outputs;
  std::vector<ShaderResource> resources;
};

// Bindings per register class, so that b, s and t registers never collide
// in the one binding space of SPIR-V: binding = shift + register.
inline constexpr std::uint32_t kBindingShiftB = 0;
inline constexpr std::uint32_t kBindingShiftS = 16;
inline constexpr std::uint32_t kBindingShiftT = 32;

// "COLOR" -> "COLOR0", "texcoord1" -> "TEXCOORD1", "SV_POSITION" ->
// "SV_POSITION0": upper case, trailing digits as the index (0 when none).
std::string CanonicalSemantic(const std::string& semantic);

// Rewrites the semantic SV_Position0 (any case) to SV_Position: glslang takes
// the indexed form for a user varying, not the position.
std::string NormalisePositionSemantic(const std::string& source);

struct HlslCompileRequest {
  std::string source;  // the HLSL text, with any macro preamble before it
  std::string entry;
  ShaderStage stage = ShaderStage::kVertex;
};

// Compiles; the log holds errors and warnings (empty when there are none).
// False on any error.
bool CompileHlsl(const HlslCompileRequest& request, CompiledShader& out, std::string& log);

// Once per process, on a thread of its own: compiles a minimal shader of
// each stage, so that glslang's built-in tables (tens of ms to build) are
// there before the first real compile, which otherwise waits for them.
void WarmUpHlslCompiler();

// The byte form of compiled code and back. Reading checks every size: the
// bytes come from the caller.
std::vector<std::uint8_t> EncodeCompiledShader(const CompiledShader& shader);
bool DecodeCompiledShader(const void* code, std::size_t size, CompiledShader& out);

}  // namespace pel::d3d11
