// Inside the GDI text layer: which font file a face name stands for.
#pragma once

#include <string>

namespace pel::zzz_ {

struct FontFile {
  std::string path;  // empty when fontconfig knows no font at all
  int index = 0;     // face index inside the file
  bool japanese = false;
};

// The layer's own table of Windows face names first, then fontconfig with
// lang=ja. A face without Japanese glyphs is taken only when the machine
// has no Japanese font (and that is said once, naming the package).
FontFile ResolveFace(const std::wstring& face);

}  // namespace pel::zzz_
