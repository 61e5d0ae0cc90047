// The vertex-stage (VSF) and pixel-stage (PSF) fragments: single members of
// the INPUT/OUTPUT structures, the pass-through pairs, and the textured pixel
// fragment.
#pragma once

#include <cstdint>

#include "dx/VTR_DX_Layout.h"
#include "dx/VTR_DX_Shader_Source.h"

namespace VTR::DX::Shader {

namespace zzz_ {
// A float4 member "name+index" : "semantic+index" (no index when index < 0).
CodeItemVariable IndexedMember(const char* name, const char* semantic, std::int32_t index);
}  // namespace zzz_

namespace VSF {

// CodeFragment is a virtual base so that a pair joining an input and an output class holds just
// one of it. Both halves override AddTo, so such a pair must override it again; otherwise there is
// no single final overrider and the class does not compile.
class Input_PositionT : public virtual CodeFragment, public CSF::KW_InPositionT {
 public:
  void AddTo(FragmentList& list) const override { list.AddFragment(*this); }
  void OnInput(CodeItemVariableT<1>& input) override;
};

// One index numbers both texts: 1 declares in_color1 : COLOR1.
class Input_Color : public virtual CodeFragment, public CSF::KW_InColor {
 public:
  explicit Input_Color(std::int32_t index) : index_(index) {}
  void AddTo(FragmentList& list) const override { list.AddFragment(*this); }
  void OnInput(CodeItemVariableT<1>& input) override;
  std::int32_t GetColorIndex() const { return index_; }

 private:
  // A pair inherits one index_ from each half. The getters have different names, so the pair's
  // OnBody can read both without ambiguity.
  std::int32_t index_;
};

class Input_TexCoord : public virtual CodeFragment, public CSF::KW_InTexCoord {
 public:
  explicit Input_TexCoord(std::int32_t index) : index_(index) {}
  void AddTo(FragmentList& list) const override { list.AddFragment(*this); }
  void OnInput(CodeItemVariableT<1>& input) override;
  // PSF::Texture keeps this at 0 and adds its coordinate sets itself, so there it does not tell
  // how many sets exist.
  std::int32_t GetTexCoordIndex() const { return index_; }

 private:
  std::int32_t index_;
};

// SV_Position is where the rasteriser takes the vertex position from, so a vertex shader that
// feeds it needs this output, alone or as part of a pair.
class Output_Position : public virtual CodeFragment, public CSF::KW_OutPosition {
 public:
  explicit Output_Position(std::int32_t index) : index_(index) {}
  void AddTo(FragmentList& list) const override { list.AddFragment(*this); }
  void OnOutput(CodeItemVariableT<2>& output) override;
  std::int32_t GetOutPositionIndex() const { return index_; }

 private:
  std::int32_t index_;
};

// Direct3D links the stages by semantic: a pixel fragment that reads COLOR0 needs a vertex output
// with index 0.
class Output_Color : public virtual CodeFragment, public CSF::KW_OutColor {
 public:
  explicit Output_Color(std::int32_t index) : index_(index) {}
  void AddTo(FragmentList& list) const override { list.AddFragment(*this); }
  void OnOutput(CodeItemVariableT<2>& output) override;
  std::int32_t GetOutColorIndex() const { return index_; }

 private:
  std::int32_t index_;
};

// PSF::Texture reads TEXCOORD0 up to its number of sets minus one. For two sets the vertex stage
// has to supply outputs 0 and 1.
class Output_TexCoord : public virtual CodeFragment, public CSF::KW_OutTexCoord {
 public:
  explicit Output_TexCoord(std::int32_t index) : index_(index) {}
  void AddTo(FragmentList& list) const override { list.AddFragment(*this); }
  void OnOutput(CodeItemVariableT<2>& output) override;
  std::int32_t GetOutTexCoordIndex() const { return index_; }

 private:
  std::int32_t index_;
};

// output position = input POSITIONT.
class ImmediateInputPositionT : public Input_PositionT, public Output_Position {
 public:
  // Only the output index is asked for, since POSITIONT is declared without a number. The position
  // is copied without any matrix, so the vertices must already be in clip space.
  explicit ImmediateInputPositionT(std::int32_t output_index) : Output_Position(output_index) {}
  void AddTo(FragmentList& list) const override { list.AddFragment(*this); }
  void OnInput(CodeItemVariableT<1>& input) override { Input_PositionT::OnInput(input); }
  void OnOutput(CodeItemVariableT<2>& output) override { Output_Position::OnOutput(output); }
  void OnBody(Core::StringBuffer& text, ShaderSource& source) override;
};

// output colour = input colour.
class ImmediateInputColor : public Input_Color, public Output_Color {
 public:
  // Input comes first, and both are plain integers, so swapped arguments still compile. (1, 0)
  // copies in_color1 to out_color0.
  ImmediateInputColor(std::int32_t input_index, std::int32_t output_index)
      : Input_Color(input_index), Output_Color(output_index) {}
  void AddTo(FragmentList& list) const override { list.AddFragment(*this); }
  void OnInput(CodeItemVariableT<1>& input) override { Input_Color::OnInput(input); }
  void OnOutput(CodeItemVariableT<2>& output) override { Output_Color::OnOutput(output); }
  void OnBody(Core::StringBuffer& text, ShaderSource& source) override;
};

// output texture coordinate = input texture coordinate.
class ImmediateTextureCoord : public Input_TexCoord, public Output_TexCoord {
 public:
  // One object carries one coordinate set. Several sets take several objects, each with its own
  // output index so that their OUTPUT members differ.
  ImmediateTextureCoord(std::int32_t input_index, std::int32_t output_index)
      : Input_TexCoord(input_index), Output_TexCoord(output_index) {}
  void AddTo(FragmentList& list) const override { list.AddFragment(*this); }
  void OnInput(CodeItemVariableT<1>& input) override { Input_TexCoord::OnInput(input); }
  void OnOutput(CodeItemVariableT<2>& output) override { Output_TexCoord::OnOutput(output); }
  void OnBody(Core::StringBuffer& text, ShaderSource& source) override;
};

// One INPUT member per element of a layout, named and typed by its
// semantic; the texts keep the keyword's blank ("\tfloat4  in_color0 :
// COLOR0;"). An element whose semantic no member kind matches throws.
class VertexLayout : public virtual CodeFragment, public Layout::Buffer {
 public:
  // The layout is copied into this object's own base part, and OnInput reads the elements from
  // there, not from the argument.
  explicit VertexLayout(const Layout::Buffer& layout) : Layout::Buffer(layout) {}
  void AddTo(FragmentList& list) const override { list.AddFragment(*this); }
  void OnInput(CodeItemVariableT<1>& input) override;
};

}  // namespace VSF

namespace PSF {

// In a pixel shader this semantic delivers the position in render-target pixels, not clip space;
// without multisampling the first pixel arrives as x 0.5, y 0.5.
class Input_SV_Position : public virtual CodeFragment, public CSF::KW_InSV_Position {
 public:
  explicit Input_SV_Position(std::int32_t index) : index_(index) {}
  void AddTo(FragmentList& list) const override { list.AddFragment(*this); }
  void OnInput(CodeItemVariableT<1>& input) override;

 private:
  std::int32_t index_;
};

// "out_target" : "SV_Target"+index.
class Output_Target : public virtual CodeFragment, public CSF::KW_OutTarget {
 public:
  // The index picks the render target through the semantic alone: 1 gives out_target : SV_Target1.
  explicit Output_Target(std::int32_t index) : index_(index) {}
  void AddTo(FragmentList& list) const override { list.AddFragment(*this); }
  void OnOutput(CodeItemVariableT<2>& output) override;

 private:
  std::int32_t index_;
};

// target = min(input colour, 1).
class ImmediateInputColor : public VSF::Input_Color, public Output_Target {
 public:
  // Fixed to COLOR0 in and SV_Target0 out, so the vertex stage has to write colour 0.
  ImmediateInputColor() : VSF::Input_Color(0), Output_Target(0) {}
  void AddTo(FragmentList& list) const override { list.AddFragment(*this); }
  void OnInput(CodeItemVariableT<1>& input) override { VSF::Input_Color::OnInput(input); }
  void OnOutput(CodeItemVariableT<2>& output) override { Output_Target::OnOutput(output); }
  void OnBody(Core::StringBuffer& text, ShaderSource& source) override;
};

// target = colour (or the material's diffuse colour when g_material is
// declared), then multiplied by the texture sampled at each of the
// texture-coordinate sets.
class Texture : public CSF::Global_Texture2D,
                public CSF::Global_SamplerState,
                public CSF::Global_Material,
                public VSF::Input_Color,
                public VSF::Input_TexCoord,
                public Output_Target {
 public:
  // With 0 sets there are no coordinate members and no sampling calls, and the result is the plain
  // starting colour.
  explicit Texture(std::int32_t texcoord_sets);
  void AddTo(FragmentList& list) const override { list.AddFragment(*this); }
  // Has to run before OnInput and OnBodyStart, because it decides material_ for both.
  void OnGlobals(CodeItemSetN<0>& globals) override;
  void OnInput(CodeItemVariableT<1>& input) override;
  void OnOutput(CodeItemVariableT<2>& output) override { Output_Target::OnOutput(output); }
  void OnFunctions(CodeItemSetN<5>& functions, CodeItemSetN<0>& globals) override;
  // Writes the starting colour that OnBody reads back, so its text must stand ahead of OnBody's
  // text in the shader.
  void OnBodyStart(CodeItemSetN<3>& body_start) override;
  void OnBody(Core::StringBuffer& text, ShaderSource& source) override;

 private:
  // Sets the number of TEXCOORD members and of sampling calls, and from 2 on makes the calls
  // subscript g_sampler.
  std::int32_t texcoord_sets_;
  // 1 when g_material was already declared as OnGlobals ran, otherwise 0. Until then the fragment
  // behaves as if there were no material.
  std::int32_t material_ = 0;
};

}  // namespace PSF

}  // namespace VTR::DX::Shader
