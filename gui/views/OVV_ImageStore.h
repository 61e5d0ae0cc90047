// The textures the game window draws from: board wood, grid, icon and one
// picture per piece code. Made once by the main frame and shared by every
// view that shows the board or pieces.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "core/VTR_Core_ComPtr.h"
#include "platform/d3d11.h"

namespace OVV {

class ImageStore {
 public:
  static constexpr std::size_t kWood = 0;
  static constexpr std::size_t kGrid = 1;
  static constexpr std::size_t kIcon = 2;
  static constexpr std::size_t kFirstPiece = 3;  // + piece code 0..31
  static constexpr std::size_t kPieceCodes = 32;
  static constexpr std::size_t kEntries = kFirstPiece + kPieceCodes;

  // Loads every entry below the game manager's root directory.
  ImageStore();
  // Loads every entry below root (ending with a path separator). A file that
  // fails to load leaves its entry empty, with one debug line naming it.
  explicit ImageStore(const std::wstring& root);
  // Pieces first, then the icon, grid and wood.
  ~ImageStore();
  ImageStore(const ImageStore&) = delete;
  ImageStore& operator=(const ImageStore&) = delete;

  // Entry i; null out of range or when it did not load.
  ID3D11ShaderResourceView* Get(std::size_t i) const;
  // The picture of a piece code; null for a code without one (0, 8, 16,
  // 24, anything above 31) or one that did not load. The empty square's
  // picture is loaded but never handed out for drawing.
  ID3D11ShaderResourceView* Piece(int code) const;
  // How many entries loaded.
  int LoadedCount() const;

 private:
  void Load(const std::wstring& root);

  std::array<VTR::Core::ComPtr<ID3D11ShaderResourceView>, kEntries> textures_;
};

}  // namespace OVV
