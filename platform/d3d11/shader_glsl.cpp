/*
 * Rewrites one compiled shader's SPIR-V as desktop GLSL 4.50 and reports the vertex inputs,
 * constant registers and texture units it uses. Semantics become numeric locations through two
 * tables shared by the whole process, so a vertex output and a pixel input with the same semantic
 * meet at one location although each shader is translated alone. The translation decorates the
 * variables first, then pairs textures with samplers, sets the options and generates the text
 * last, since the text reflects what was set before it.
 */
#include "platform/d3d11/shader.h"

#include <spirv_cross/spirv_cross_c.h>

#include <map>
#include <mutex>

namespace pel::d3d11 {

namespace {

// Numbers names in the order they are first asked for, starting at 0. Entries are never removed,
// so the table's size is the next free number: "A" gets 0, "B" gets 1, and "A" again still gets 0.
class LocationTable {
 public:
  explicit LocationTable(int limit) : limit_(limit) {}
  int Get(const std::string& semantic) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = table_.find(semantic);
    if (it != table_.end()) return it->second;
    const int next = static_cast<int>(table_.size());
    // A full table still answers for names it knows; a new name gets -1 and is not stored.
    if (next >= limit_) return -1;
    table_.emplace(semantic, next);
    return next;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, int> table_;
  int limit_;
};

// SV_TARGETn -> n; -1 for anything else.
int TargetIndex(const std::string& semantic) {
  static const std::string kTarget = "SV_TARGET";
  if (semantic.compare(0, kTarget.size(), kTarget) != 0) return -1;
  const std::string index = semantic.substr(kTarget.size());
  // Exactly one digit is taken, so "SV_TARGET3" gives 3, while "SV_TARGET" and "SV_TARGET10" give
  // -1.
  if (index.size() != 1 || index[0] < '0' || index[0] > '7') return -1;
  return index[0] - '0';
}

// The result points into shader.resources and holds only while that vector is unchanged.
const ShaderResource* FindResource(const CompiledShader& shader, std::uint32_t id) {
  for (const auto& r : shader.resources) {
    if (r.id == id) return &r;
  }
  return nullptr;
}

}  // namespace

int VertexInputLocation(const std::string& semantic) {
  static LocationTable table(kMaxVertexInputLocations);
  return table.Get(semantic);
}

int VaryingLocation(const std::string& semantic) {
  static LocationTable table(kMaxVaryingLocations);
  return table.Get(semantic);
}

std::string ElementSemantic(const char* name, std::uint32_t index) {
  return CanonicalSemantic(std::string(name ? name : "") + std::to_string(index));
}

bool TranslateToGlsl(const CompiledShader& compiled, GlslShader& out, std::string& error) {
  out = GlslShader{};
  out.stage = compiled.stage;
  const bool vertex = compiled.stage == ShaderStage::kVertex;

  spvc_context context = nullptr;
  if (spvc_context_create(&context) != SPVC_SUCCESS) {
    error = "SPIRV-Cross could not start";
    return false;
  }
  // The error text belongs to the context, so it is copied before the context is destroyed. The
  // compiler goes with the context, so callers must return at once.
  auto fail = [&](const std::string& why) {
    error = why;
    const char* last = spvc_context_get_last_error_string(context);
    if (last != nullptr && *last != 0) error += std::string(": ") + last;
    spvc_context_destroy(context);
    return false;
  };

  spvc_parsed_ir ir = nullptr;
  spvc_compiler compiler = nullptr;
  // The size counts 32-bit words, not bytes. The compiler takes over ir, and destroying the
  // context frees both.
  if (spvc_context_parse_spirv(context, compiled.spirv.data(), compiled.spirv.size(), &ir) != SPVC_SUCCESS ||
      spvc_context_create_compiler(context, SPVC_BACKEND_GLSL, ir, SPVC_CAPTURE_MODE_TAKE_OWNERSHIP, &compiler) !=
          SPVC_SUCCESS) {
    return fail("the compiled code is not valid SPIR-V");
  }

  // Locations from the semantics.
  for (const auto& in : compiled.inputs) {
    const int location = vertex ? VertexInputLocation(in.semantic) : VaryingLocation(in.semantic);
    if (location < 0) return fail("too many distinct semantics for the location table: " + in.semantic);
    spvc_compiler_set_decoration(compiler, in.id, SpvDecorationLocation, static_cast<unsigned>(location));
    if (vertex) out.inputs.push_back({in.semantic, location});
  }
  for (const auto& o : compiled.outputs) {
    // Vertex outputs draw on the same table as pixel inputs above, which is what links the two
    // stages.
    const int location = vertex ? VaryingLocation(o.semantic) : TargetIndex(o.semantic);
    if (location < 0) {
      return fail(vertex ? "too many distinct semantics for the location table: " + o.semantic
                         : "a pixel shader output other than SV_Target0..7: " + o.semantic);
    }
    spvc_compiler_set_decoration(compiler, o.id, SpvDecorationLocation, static_cast<unsigned>(location));
  }

  // Constant buffers: a uniform block per register and stage.
  for (const auto& r : compiled.resources) {
    if (r.registerClass != 'b') continue;
    if (r.registerIndex >= kMaxConstantRegisters) return fail("constant buffer register out of range: " + r.name);
    // GL has one set of uniform block bindings for all stages. The base keeps the pixel shader's
    // register 2 apart from the vertex shader's register 2.
    const std::uint32_t binding = (vertex ? 0 : kPixelUniformBindingBase) + r.registerIndex;
    spvc_compiler_set_decoration(compiler, r.id, SpvDecorationBinding, binding);
    spvc_compiler_unset_decoration(compiler, r.id, SpvDecorationDescriptorSet);
    out.constantRegisters.push_back(r.registerIndex);
  }

  // Each texture/sampler pair becomes one combined sampler on a unit.
  if (spvc_compiler_build_combined_image_samplers(compiler) != SPVC_SUCCESS) {
    return fail("textures and samplers could not be combined");
  }
  const spvc_combined_image_sampler* pairs = nullptr;
  size_t count = 0;
  spvc_compiler_get_combined_image_samplers(compiler, &pairs, &count);
  for (size_t i = 0; i < count; ++i) {
    const ShaderResource* texture = FindResource(compiled, pairs[i].image_id);
    const ShaderResource* sampler = FindResource(compiled, pairs[i].sampler_id);
    if (texture == nullptr || sampler == nullptr) return fail("a sampled texture without its registers");
    // Units count pairs, not registers: the third pair of a pixel shader gets unit 2 whatever its
    // registers are. textureUnits records the way back to both registers.
    const std::uint32_t unit = (vertex ? kVertexTextureUnitBase : 0) + static_cast<std::uint32_t>(i);
    spvc_compiler_set_decoration(compiler, pairs[i].combined_id, SpvDecorationBinding, unit);
    out.textureUnits.push_back({unit, texture->registerIndex, sampler->registerIndex});
  }

  spvc_compiler_options options = nullptr;
  if (spvc_compiler_create_compiler_options(compiler, &options) != SPVC_SUCCESS) return fail("no GLSL options");
  spvc_compiler_options_set_uint(options, SPVC_COMPILER_OPTION_GLSL_VERSION, 450);
  spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ES, SPVC_FALSE);
  spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_VULKAN_SEMANTICS, SPVC_FALSE);
  spvc_compiler_install_compiler_options(compiler, options);

  const char* glsl = nullptr;
  if (spvc_compiler_compile(compiler, &glsl) != SPVC_SUCCESS || glsl == nullptr) {
    return fail("GLSL could not be written");
  }
  // The text lives in the context's memory, so it is taken over before the context goes.
  out.glsl = glsl;
  spvc_context_destroy(context);
  return true;
}

}  // namespace pel::d3d11
