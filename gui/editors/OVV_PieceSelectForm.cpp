/*
 * Lays out one picture button per selectable piece code and keeps EvaluationEditManager's piece
 * code in step with the button chosen. buttons_ is indexed by code and stays empty where HasButton
 * says no, which the lookups rely on. A release on a button recolours the whole set, stores the
 * code in the manager and then notifies the owners, in that order. All forms share one font, made
 * by the first constructor that finds none.
 */
#include "gui/editors/OVV_PieceSelectForm.h"

#include "dx/VTR_DX_Font.h"
#include "dx/VTR_DX_Graphics.h"
#include "guc/VTR_GUC_Button.h"
#include "gui/frame/OVV_MessageId.h"
#include "gui/params/OVV_ParameterListManager.h"
#include "gui/views/OVV_ImageStore.h"
#include "shogi/OV_Piece.h"

namespace OVV {

using VTR::GUC::ButtonImage;
using VTR::GUC::ComponentPtr;
using VTR::GUC::EventResult;
using VTR::GUC::PointF;
using VTR::GUC::RectF;

namespace {

// Indexed by piece code. A null entry marks a code that has no tooltip; HintText turns it into an
// empty string.
constexpr const wchar_t* kHints[PieceSelectForm::kCodes] = {
    L"駒無し", L"先手：歩兵", L"先手：香車", L"先手：桂馬", L"先手：銀将", L"先手：金将", L"先手：角行", L"先手：飛車",
    nullptr,   L"先手：と金", L"先手：成香", L"先手：成桂", L"先手：成銀", L"先手：竜馬", L"先手：竜王", nullptr,
    nullptr,   L"後手：歩兵", L"後手：香車", L"後手：桂馬", L"後手：銀将", L"後手：金将", L"後手：角行", L"後手：飛車",
    nullptr,   L"後手：と金", L"後手：成香", L"後手：成桂", L"後手：成銀", L"後手：竜馬", L"後手：竜王", L"後手：王将",
};

// Code 0 is the "no piece" choice. Of the two kings only the second player's, 31, gets a button;
// the first player's, 15, is left out.
bool HasButton(int code) { return code == 0 || (OV::IsPiece(code) && code != 15); }

// Default, Highlight, Active and Invalid looks; a chosen piece stays white.
void ShowChosen(ButtonImage& button, bool chosen) {
  // The keys pick a shape for each state, and the constructor gives shape k colour k: 0 grey, 1
  // orange, 2 white, 3 grey. A chosen button therefore ignores highlighting but still greys out
  // when invalid.
  if (chosen) {
    button.SetShapeKeys(2, 2, 2, 3);
  } else {
    button.SetShapeKeys(0, 1, 2, 3);
  }
}

}  // namespace

std::shared_ptr<VTR::DX::FontDrawManager>& PieceSelectForm::SharedFont() {
  static std::shared_ptr<VTR::DX::FontDrawManager> font;
  return font;
}

// A form built after this makes the font again, because the constructor tests for an empty
// pointer.
void PieceSelectForm::ReleaseSharedFont() { SharedFont().reset(); }

PointF PieceSelectForm::ButtonPosition(int code) {
  if (!HasButton(code)) return PointF(-1, -1);
  // Row 13, under the two columns, holds the odd ones: "no piece" on the right and the king on the
  // left.
  if (code == 0) return PointF(3 + kButtonWidth, 20 + kButtonHeight * 13);
  if (code == 31) return PointF(3, 20 + kButtonHeight * 13);
  const float x = OV::IsFirstPlayerPiece(code) ? 3 + kButtonWidth : 3;
  // Promoted codes move up one row to close the gap at 8. Code 7 gives 7 - 0 - 1 = 6, code 9 gives
  // 9 - 1 - 1 = 7 and code 14 gives 12, so rows 0 to 12 are filled without a hole. Code 25 also
  // gives row 7, in the second player's column.
  const int row = (code % 16) - (OV::IsPromoted(code) ? 1 : 0) - 1;
  return PointF(x, 20 + kButtonHeight * static_cast<float>(row));
}

const wchar_t* PieceSelectForm::HintText(int code) {
  if (code < 0 || code >= kCodes || kHints[code] == nullptr) return L"";
  return kHints[code];
}

PieceSelectForm::PieceSelectForm(const ComponentPtr& parent, const PointF& position,
                                 const std::shared_ptr<ImageStore>& images)
    : Group(parent, position, PointF(1, 1), L"相対駒") {
  // Must stay a reference: the assignment below has to fill the shared pointer, not a local copy.
  std::shared_ptr<VTR::DX::FontDrawManager>& font = SharedFont();
  if (!font) font = std::make_shared<VTR::DX::FontDrawManager>(VTR::DX::GetDeviceContext().Get(), L"ＭＳ ゴシック", 18);
  const ComponentPtr self = GetSelf();
  const std::uint8_t current = EvaluationEditManager::GetInstance()->GetPieceCode();
  for (int code = 0; code < kCodes; ++code) {
    if (!HasButton(code)) continue;
    // The empty square's picture too: the "no piece" button shows it.
    ButtonImage::TextureView texture(images ? images->Get(ImageStore::kFirstPiece + static_cast<std::size_t>(code))
                                            : nullptr);
    auto button = VTR::Core::Factory<ButtonImage>::Create(self, ButtonPosition(code),
                                                          PointF(kButtonWidth, kButtonHeight), texture, kHints[code]);
    button->SetFont(font);
    // The full 60 by 64 picture; scaled by kImageScale it comes to exactly kButtonWidth by
    // kButtonHeight.
    button->AddTextureRect(0, RectF(0, 0, 60, 64));
    button->AddColor(0, VTR::DX::ColorType(0x80 / 255.0f, 0x80 / 255.0f, 0x80 / 255.0f, 1.0f));
    button->AddColor(1, VTR::DX::ColorType(1.0f, 0xa5 / 255.0f, 0.0f, 1.0f));
    button->AddColor(2, VTR::DX::ColorType(1.0f, 1.0f, 1.0f, 1.0f));
    button->AddColor(3, VTR::DX::ColorType(0x80 / 255.0f, 0x80 / 255.0f, 0x80 / 255.0f, 1.0f));
    // The four shapes use the same picture and differ only in tint, so choosing a piece needs no
    // second image.
    for (int k = 0; k < 4; ++k) {
      const ButtonImage::LayerKeys layer{0, 0, k};
      button->SetShape(k, &layer, 1);
    }
    button->SetImageScale(PointF(kImageScale, kImageScale));
    ShowChosen(*button, code == current);
    buttons_[static_cast<std::size_t>(code)] = button;
  }
  FitToContent(PointF(3, 3), false);
  SetDrawFrame(true);
}

PieceSelectForm::~PieceSelectForm() = default;

std::shared_ptr<ButtonImage> PieceSelectForm::GetButton(int code) const {
  if (code < 0 || code >= kCodes) return nullptr;
  return buttons_[static_cast<std::size_t>(code)];
}

EventResult PieceSelectForm::OnMouseUp(const ComponentPtr& source, float x, float y, int& button) {
  int chosen = -1;
  // Empty slots are skipped before the comparison, so a null source cannot match one of them.
  for (int code = 0; code < kCodes; ++code)
    if (buttons_[static_cast<std::size_t>(code)] && buttons_[static_cast<std::size_t>(code)].get() == source.get())
      chosen = code;
  if (chosen >= 0) {
    // Going over every button clears the former choice without having to remember which it was.
    for (int code = 0; code < kCodes; ++code)
      if (const auto& b = buttons_[static_cast<std::size_t>(code)]) ShowChosen(*b, code == chosen);
    // The manager must have the new code before the broadcast, since owners that redraw on the
    // message read it from there.
    EvaluationEditManager::GetInstance()->SetPieceCode(static_cast<std::uint8_t>(chosen));
    Redraw();
    BroadcastMessage(GetSelf(), Msg_UpdateParam, 0, 0, VTR::GUC::kRelationOwner);
  }
  return Group::OnMouseUp(source, x, y, button);
}

}  // namespace OVV
