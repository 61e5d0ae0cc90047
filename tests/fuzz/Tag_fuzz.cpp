// Arbitrary bytes into the Tag reader; whatever it reads is written, read
// again and its values converted, as the settings and record readers do.
#include "core/VTR_Core_Tag.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using VTR::Core::zzz::Tag;

namespace {

void Visit(const Tag& tag, int depth) {
  if (depth > Tag::kMaxDepth + 1) {
    std::abort();  // the reader let deeper nesting through
  }
  int i = 0;
  float f = 0;
  double d = 0;
  bool b = false;
  std::string s;
  tag.GetIntValue(i);
  tag.GetFloatValue(f);
  tag.GetDoubleValue(d);
  tag.GetBoolValue(b);
  Tag::GetStringValue(s, tag);
  std::uint64_t children = 0;
  for (const Tag::Ptr& c : tag.Children()) {
    if (c->GetParent().get() != &tag) {
      std::abort();  // every node the reader makes names its parent
    }
    Visit(*c, depth + 1);
    ++children;
  }
  if (tag.GetValueCount() > children) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto tags = Tag::Parse(reinterpret_cast<const char*>(data), size);
  std::string text;
  for (const Tag::Ptr& t : tags) {
    if (t->GetParent()) {
      std::abort();  // top-level tags have no parent
    }
    Visit(*t, 1);
    text += t->ToString();
  }
  const auto again = Tag::Parse(text);
  for (const Tag::Ptr& t : again) {
    Visit(*t, 1);
  }
  return 0;
}
