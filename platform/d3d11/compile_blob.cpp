// The byte form of compiled code: a header, the SPIR-V words, then the
// reflection, every field a 32-bit little-endian word and every text a
// length and its bytes padded to a word.
#include "platform/d3d11/compile.h"

#include <cstring>

namespace pel::d3d11 {

namespace {

constexpr std::uint32_t kMagic = 0x56505350u;  // "PSPV"
constexpr std::uint32_t kVersion = 1;
// Far above any shader of this program; keeps a hostile size from asking for
// gigabytes.
constexpr std::uint32_t kMaxCount = 1u << 24;

class Writer {
 public:
  void Word(std::uint32_t w) {
    const auto* b = reinterpret_cast<const std::uint8_t*>(&w);
    bytes_.insert(bytes_.end(), b, b + 4);
  }
  // Rounding up the total size pads this text alone, because every earlier write left the vector
  // at a multiple of four. A 5-byte text takes 12 bytes: the length word, the 5 bytes and 3 zeros.
  void Text(const std::string& t) {
    Word(static_cast<std::uint32_t>(t.size()));
    bytes_.insert(bytes_.end(), t.begin(), t.end());
    bytes_.resize((bytes_.size() + 3) & ~std::size_t{3}, 0);
  }
  std::vector<std::uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

class Reader {
 public:
  Reader(const void* data, std::size_t size) : data_(static_cast<const std::uint8_t*>(data)), size_(size) {}
  bool Word(std::uint32_t& w) {
    // at_ never passes size_, so the subtraction cannot wrap; adding to at_ instead could.
    if (size_ - at_ < 4) return false;
    std::memcpy(&w, data_ + at_, 4);
    at_ += 4;
    return true;
  }
  bool Count(std::uint32_t& n) { return Word(n) && n <= kMaxCount; }
  bool Text(std::string& t) {
    std::uint32_t n = 0;
    if (!Count(n)) return false;
    std::size_t padded = (static_cast<std::size_t>(n) + 3) & ~std::size_t{3};
    if (size_ - at_ < padded) return false;
    t.assign(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += padded;
    return true;
  }
  bool Words(std::vector<std::uint32_t>& words, std::uint32_t n) {
    // Dividing what is left avoids multiplying an unchecked n, and testing before the resize keeps
    // the allocation within the bytes really present.
    if ((size_ - at_) / 4 < n) return false;
    words.resize(n);
    std::memcpy(words.data(), data_ + at_, static_cast<std::size_t>(n) * 4);
    at_ += static_cast<std::size_t>(n) * 4;
    return true;
  }
  bool AtEnd() const { return at_ == size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

void WriteVaryings(Writer& w, const std::vector<ShaderVarying>& list) {
  w.Word(static_cast<std::uint32_t>(list.size()));
  for (const auto& v : list) {
    w.Word(v.id);
    w.Text(v.semantic);
  }
}

bool ReadVaryings(Reader& r, std::vector<ShaderVarying>& list) {
  std::uint32_t n = 0;
  if (!r.Count(n)) return false;
  list.resize(n);
  for (auto& v : list) {
    if (!r.Word(v.id) || !r.Text(v.semantic)) return false;
  }
  return true;
}

}  // namespace

std::vector<std::uint8_t> EncodeCompiledShader(const CompiledShader& shader) {
  Writer w;
  w.Word(kMagic);
  w.Word(kVersion);
  w.Word(static_cast<std::uint32_t>(shader.stage));
  w.Word(static_cast<std::uint32_t>(shader.spirv.size()));
  for (std::uint32_t word : shader.spirv) w.Word(word);
  WriteVaryings(w, shader.inputs);
  WriteVaryings(w, shader.outputs);
  w.Word(static_cast<std::uint32_t>(shader.resources.size()));
  for (const auto& res : shader.resources) {
    w.Word(res.id);
    w.Word(static_cast<std::uint32_t>(static_cast<unsigned char>(res.registerClass)));
    w.Word(res.registerIndex);
    w.Text(res.name);
  }
  return w.Take();
}

bool DecodeCompiledShader(const void* code, std::size_t size, CompiledShader& out) {
  if (code == nullptr) return false;
  Reader r(code, size);
  std::uint32_t magic = 0, version = 0, stage = 0, words = 0;
  if (!r.Word(magic) || magic != kMagic || !r.Word(version) || version != kVersion || !r.Word(stage) || stage > 1) {
    return false;
  }
  // A bad header leaves out untouched; any later failure leaves it partly filled, so its contents
  // count only when the result is true.
  out = CompiledShader{};
  out.stage = static_cast<ShaderStage>(stage);
  if (!r.Count(words) || words == 0 || !r.Words(out.spirv, words)) return false;
  if (!ReadVaryings(r, out.inputs) || !ReadVaryings(r, out.outputs)) return false;
  std::uint32_t n = 0;
  if (!r.Count(n)) return false;
  out.resources.resize(n);
  for (auto& res : out.resources) {
    std::uint32_t cls = 0;
    if (!r.Word(res.id) || !r.Word(cls) || !r.Word(res.registerIndex) || !r.Text(res.name)) return false;
    // The whole word is compared before it is narrowed: 0x162 would otherwise become 0x62, which
    // is 'b'.
    if (cls != 'b' && cls != 't' && cls != 's') return false;
    res.registerClass = static_cast<char>(cls);
  }
  // Leftover bytes also make the decode fail.
  return r.AtEnd();
}

}  // namespace pel::d3d11
