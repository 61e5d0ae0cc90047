// HLSL to SPIR-V through glslang's C++ API (the C API can neither pick the
// entry point nor keep the semantics), and the reflection read back from the
// SPIR-V with SPIRV-Cross.
#include "platform/d3d11/compile.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <spirv_cross/spirv_cross_c.h>

#include <cctype>
#include <future>
#include <mutex>
#include <system_error>

namespace pel::d3d11 {

namespace {

// The cast matters for bytes of 0x80 and above: where char is signed they would reach isalnum as
// negative numbers, which it is not defined for.
bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// Joins messages with a single newline and leaves none at the end. Null, empty and all-whitespace
// text adds nothing, so callers can pass any info log without looking at it first.
void AppendLog(std::string& log, const char* text) {
  if (text == nullptr) return;
  std::string t(text);
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.pop_back();
  if (t.empty()) return;
  if (!log.empty()) log += '\n';
  log += t;
}

// Threads that arrive together wait here until InitializeProcess has returned, so the warm-up
// thread and a real compile can both call CompileHlsl.
void StartGlslang() {
  static std::once_flag once;
  std::call_once(once, [] { glslang::InitializeProcess(); });
}

// Stage inputs and outputs with their semantics, resources by register.
bool Reflect(CompiledShader& out, std::string& log) {
  // The context owns the parsed IR, the compiler, the lists and their strings. One destroy at the
  // end therefore frees them all, and names are copied into std::string before that.
  spvc_context context = nullptr;
  if (spvc_context_create(&context) != SPVC_SUCCESS) {
    AppendLog(log, "error: SPIRV-Cross could not start");
    return false;
  }
  bool ok = false;
  spvc_parsed_ir ir = nullptr;
  spvc_compiler compiler = nullptr;
  spvc_resources resources = nullptr;
  if (spvc_context_parse_spirv(context, out.spirv.data(), out.spirv.size(), &ir) == SPVC_SUCCESS &&
      spvc_context_create_compiler(context, SPVC_BACKEND_NONE, ir, SPVC_CAPTURE_MODE_TAKE_OWNERSHIP, &compiler) ==
          SPVC_SUCCESS &&
      spvc_compiler_create_shader_resources(compiler, &resources) == SPVC_SUCCESS) {
    ok = true;
    // A kind that cannot be listed clears ok but does not stop the kinds after it, so out may be
    // partly filled when Reflect returns false.
    auto list = [&](spvc_resource_type type, auto&& each) {
      const spvc_reflected_resource* items = nullptr;
      size_t count = 0;
      if (spvc_resources_get_resource_list_for_type(resources, type, &items, &count) != SPVC_SUCCESS) {
        ok = false;
        return;
      }
      for (size_t i = 0; i < count; ++i) each(items[i]);
    };
    auto varying = [&](std::vector<ShaderVarying>& into) {
      return [&](const spvc_reflected_resource& r) {
        const char* semantic = spvc_compiler_get_decoration_string(compiler, r.id, SpvDecorationHlslSemanticGOOGLE);
        into.push_back({r.id, CanonicalSemantic(semantic ? semantic : "")});
      };
    };
    list(SPVC_RESOURCE_TYPE_STAGE_INPUT, varying(out.inputs));
    list(SPVC_RESOURCE_TYPE_STAGE_OUTPUT, varying(out.outputs));
    // Undoes the shift that CompileHlsl sets for the register class. A texture in register t3 gets
    // binding kBindingShiftT + 3 and is recorded as 't' with 3; a binding below the shift is
    // recorded as 0.
    auto resource = [&](char registerClass, std::uint32_t shift) {
      // The class and the shift are parameters of the outer lambda, which has returned by the time
      // list runs this one, so they must be captured by value.
      return [&, registerClass, shift](const spvc_reflected_resource& r) {
        std::uint32_t binding = spvc_compiler_get_decoration(compiler, r.id, SpvDecorationBinding);
        out.resources.push_back(
            {r.id, registerClass, binding >= shift ? binding - shift : 0, r.name ? std::string(r.name) : ""});
      };
    };
    list(SPVC_RESOURCE_TYPE_UNIFORM_BUFFER, resource('b', kBindingShiftB));
    list(SPVC_RESOURCE_TYPE_SEPARATE_IMAGE, resource('t', kBindingShiftT));
    list(SPVC_RESOURCE_TYPE_SEPARATE_SAMPLERS, resource('s', kBindingShiftS));
    // Combined samplers and storage resources have no D3D 11 register form here.
    const spvc_reflected_resource* items = nullptr;
    size_t count = 0;
    for (spvc_resource_type other :
         {SPVC_RESOURCE_TYPE_SAMPLED_IMAGE, SPVC_RESOURCE_TYPE_STORAGE_BUFFER, SPVC_RESOURCE_TYPE_STORAGE_IMAGE}) {
      if (spvc_resources_get_resource_list_for_type(resources, other, &items, &count) == SPVC_SUCCESS && count > 0) {
        AppendLog(log, "error: the shader uses a resource kind this layer does not support");
        ok = false;
      }
    }
  } else {
    // The string belongs to the context, so it has to be read before the destroy below.
    AppendLog(log, spvc_context_get_last_error_string(context));
  }
  spvc_context_destroy(context);
  return ok;
}

}  // namespace

// Brings a semantic to one spelling, so that two of them can be compared as plain strings: upper
// case, no leading zeros, and index 0 when none is given. "color" becomes "COLOR0" and
// "TexCoord01" becomes "TEXCOORD1".
std::string CanonicalSemantic(const std::string& semantic) {
  std::size_t end = semantic.size();
  while (end > 0 && std::isdigit(static_cast<unsigned char>(semantic[end - 1]))) --end;
  std::string name = semantic.substr(0, end);
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string index = semantic.substr(end);
  // "COLOR00" and "COLOR0" are one semantic.
  while (index.size() > 1 && index[0] == '0') index.erase(0, 1);
  return name + (index.empty() ? "0" : index);
}

// Turns SV_Position0, in any letter case, into SV_Position. Only whole identifiers match:
// SV_Position01 and MySV_Position0 stay as they are.
std::string NormalisePositionSemantic(const std::string& source) {
  static const char kIndexed[] = "sv_position0";
  const std::size_t n = sizeof kIndexed - 1;
  std::string out;
  out.reserve(source.size());
  std::size_t i = 0;
  while (i < source.size()) {
    // The length test comes first because the character loop below reads n characters from i
    // without checking the end again.
    bool match = i + n <= source.size() && (i == 0 || !IsIdentifierChar(source[i - 1])) &&
                 (i + n == source.size() || !IsIdentifierChar(source[i + n]));
    for (std::size_t k = 0; match && k < n; ++k) {
      match = std::tolower(static_cast<unsigned char>(source[i + k])) == kIndexed[k];
    }
    if (match) {
      out.append(source, i, n - 1);  // keeps the caller's spelling, drops the 0
      i += n;
    } else {
      out += source[i++];
    }
  }
  return out;
}

// Replaces out but appends to log. The source is normalised, parsed, linked, given its bindings,
// turned into SPIR-V and reflected, and the first step that fails ends the call. On false, out may
// still hold the stage, the SPIR-V and some of the reflection.
bool CompileHlsl(const HlslCompileRequest& request, CompiledShader& out, std::string& log) {
  StartGlslang();
  out = CompiledShader{};
  out.stage = request.stage;
  const EShLanguage language = request.stage == ShaderStage::kVertex ? EShLangVertex : EShLangFragment;
  const std::string source = NormalisePositionSemantic(request.source);

  glslang::TShader shader(language);
  const char* text = source.c_str();
  const int length = static_cast<int>(source.size());
  const char* name = "";
  // The shader keeps these pointers instead of copying the text, so source, text, length and name
  // must live until parse has run.
  shader.setStringsWithLengthsAndNames(&text, &length, &name, 1);
  shader.setEntryPoint(request.entry.c_str());
  shader.setEnvInput(glslang::EShSourceHlsl, language, glslang::EShClientVulkan, 100);
  shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
  shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
  // Every stage variable keeps its semantic as a decoration.
  shader.setEnvTargetHlslFunctionality1();
  shader.setHlslIoMapping(true);
  shader.setAutoMapBindings(true);
  shader.setAutoMapLocations(true);
  // Reflect subtracts these same constants to get the registers back; change both places together.
  shader.setShiftBinding(glslang::EResUbo, kBindingShiftB);
  shader.setShiftBinding(glslang::EResSampler, kBindingShiftS);
  shader.setShiftBinding(glslang::EResTexture, kBindingShiftT);

  const auto messages = static_cast<EShMessages>(EShMsgSpvRules | EShMsgVulkanRules | EShMsgReadHlsl);
  const bool parsed = shader.parse(GetDefaultResources(), 100, false, messages);
  AppendLog(log, shader.getInfoLog());
  if (!parsed) return false;

  // Declared after the shader and so destroyed before it, which glslang requires because the
  // program points to its shaders.
  glslang::TProgram program;
  program.addShader(&shader);
  // mapIO assigns the bindings and locations, so it must come after a successful link and before
  // the SPIR-V is generated.
  const bool linked = program.link(messages) && program.mapIO();
  AppendLog(log, program.getInfoLog());
  // glslang only warns about a missing entry point; it is an error.
  if (log.find("Entry point not found") != std::string::npos) {
    AppendLog(log, ("ERROR: entry point not found: " + request.entry).c_str());
    return false;
  }
  if (!linked) {
    AppendLog(log, "ERROR: the shader could not be linked");
    return false;
  }

  // Legalisation (the optimiser's legalisation passes) keeps the bindings of
  // textures passed into functions.
  glslang::SpvOptions options;
  options.disableOptimizer = false;
  spv::SpvBuildLogger logger;
  std::vector<unsigned int> spirv;
  glslang::GlslangToSpv(*program.getIntermediate(language), spirv, &logger, &options);
  AppendLog(log, logger.getAllMessages().c_str());
  // GlslangToSpv returns no status; an empty result is the sign of failure.
  if (spirv.empty()) {
    AppendLog(log, "error: no SPIR-V was produced");
    return false;
  }
  out.spirv.assign(spirv.begin(), spirv.end());
  return Reflect(out, log);
}

// Compiles two tiny shaders on another thread, so that glslang's first-use cost is paid early. It
// does not wait for them, and later calls do nothing.
void WarmUpHlslCompiler() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Kept to the end of the process: its destruction waits for the thread.
    static std::future<void> warming;
    try {
      // The async policy forces a thread. A deferred task would never run, since nothing asks the
      // future for its result.
      warming = std::async(std::launch::async, [] {
        const HlslCompileRequest requests[] = {
            {"float4 main() : SV_Position { return 0; }", "main", ShaderStage::kVertex},
            {"float4 main() : SV_Target { return 0; }", "main", ShaderStage::kPixel},
        };
        for (const HlslCompileRequest& request : requests) {
          CompiledShader out;
          std::string log;
          CompileHlsl(request, out, log);
        }
      });
    } catch (const std::system_error&) {
      // No thread: the first real compile builds the tables itself.
    }
  });
}

}  // namespace pel::d3d11
