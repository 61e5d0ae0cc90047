// Compiled HLSL to GLSL 450 through SPIRV-Cross's C API, with every location
// taken from the semantic: vertex inputs and the varyings between the stages
// each have a process-wide semantic -> location table, so a vertex shader and
// a pixel shader compiled apart still meet, and an input layout finds the
// location of an element by its semantic. Declaration order and names play
// no part (glslang numbers varyings by declaration). Internal to
// platform/d3d11/.
#pragma once

#include "platform/d3d11/compile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pel::d3d11 {

// Locations above these fail loudly (GL 4.5 guarantees 16 vertex attributes
// and at least 16 varying vectors on llvmpipe).
inline constexpr int kMaxVertexInputLocations = 16;
inline constexpr int kMaxVaryingLocations = 16;

// The location of a canonical semantic ("COLOR0"), given out on first use;
// -1 when the table is full.
int VertexInputLocation(const std::string& semantic);
int VaryingLocation(const std::string& semantic);

// Texture units of the pixel stage start at 0, those of the vertex stage here.
inline constexpr std::uint32_t kVertexTextureUnitBase = 16;
// Uniform-block bindings: vertex constant buffer b<n> at n, pixel at 14 + n.
inline constexpr std::uint32_t kPixelUniformBindingBase = 14;
inline constexpr std::uint32_t kMaxConstantRegisters = 14;

struct GlslShader {
  ShaderStage stage = ShaderStage::kVertex;
  std::string glsl;
  // One texture unit per texture/sampler pair the shader samples with.
  struct TextureUnit {
    std::uint32_t unit = 0;
    std::uint32_t textureRegister = 0;
    std::uint32_t samplerRegister = 0;
  };
  std::vector<TextureUnit> textureUnits;
  // Constant buffer registers the shader reads (binding: see above).
  std::vector<std::uint32_t> constantRegisters;
  // Vertex shaders: the inputs an input layout must feed.
  struct Input {
    std::string semantic;  // canonical
    int location = 0;
  };
  std::vector<Input> inputs;
};

// False with the reason in error.
bool TranslateToGlsl(const CompiledShader& compiled, GlslShader& out, std::string& error);

// "COLOR" and 0 -> "COLOR0" (names compared without case, as D3D does).
std::string ElementSemantic(const char* name, std::uint32_t index);

}  // namespace pel::d3d11
