/*
 * Loads the board, icon and piece textures once at construction and hands out plain pointers to
 * them, which stay owned by the store. A failed load is logged and the rest still load, so callers
 * must be ready for null.
 */
#include "gui/views/OVV_ImageStore.h"

#include <cwchar>

#include "core/VTR_Core_Exception.h"
#include "gui/frame/OVV_BaseFrame.h"
#include "gui/game/OVV_GameManager.h"
#include "shogi/OV_Piece.h"

namespace OVV {

ImageStore::ImageStore() { Load(GameManager::GetInstance()->GetRootDirectory()); }

ImageStore::ImageStore(const std::wstring& root) { Load(root); }

ImageStore::~ImageStore() {
  for (std::size_t i = kEntries; i-- > 0;) textures_[i].Reset();
}

// File names are appended directly, so root must end with a separator.
void ImageStore::Load(const std::wstring& root) {
  const auto load = [&](std::size_t index, const std::wstring& path) {
    if (!LoadTexture(path, textures_[index])) VTR::Core::DebugPrintF(L"Pelmora: image not loaded: %ls\n", path.c_str());
  };
  load(kWood, root + L"image/board/grain.jpg");
  load(kGrid, root + L"image/board/grid.png");
  load(kIcon, root + L"image/icon.png");
  for (int code = 0; code < static_cast<int>(kPieceCodes); ++code) {
    if (code != 0 && !OV::IsPiece(code)) continue;
    wchar_t name[32];
    // Code 1 gives P01.png and code 17 gives P17.png; the name with its terminator takes 19 of the
    // 32 characters.
    std::swprintf(name, 32, L"image/koma/P%02d.png", code);
    load(kFirstPiece + static_cast<std::size_t>(code), root + name);
  }
}

ID3D11ShaderResourceView* ImageStore::Get(std::size_t i) const { return i < kEntries ? textures_[i].Get() : nullptr; }

// Code 0 has an image slot but is no piece, so it returns null here.
ID3D11ShaderResourceView* ImageStore::Piece(int code) const {
  if (code <= 0 || code >= static_cast<int>(kPieceCodes) || !OV::IsPiece(code)) return nullptr;
  return textures_[kFirstPiece + static_cast<std::size_t>(code)].Get();
}

int ImageStore::LoadedCount() const {
  int n = 0;
  for (const auto& t : textures_) n += t ? 1 : 0;
  return n;
}

}  // namespace OVV
