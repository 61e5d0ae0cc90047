/*
 * Draws one square of the weight board and edits its weight in place. The weight is not cached:
 * painting, hovering and value messages each call Entry(), which looks up the manager's current
 * set, piece, levels and reference square anew. The cells share one adjuster and one number box;
 * entering a cell in edit mode 0 attaches the pair to it, loads the weight and shows them. A
 * ValueChanged message from either control writes the entry and brings the other into line.
 * Leaving the cell hides the pair again.
 */
#include "gui/editors/OVV_BoxValueForm.h"

#include <algorithm>
#include <cstdio>

#include "dx/VTR_DX_Font.h"
#include "dx/VTR_DX_Sprite.h"
#include "guc/VTR_GUC_Ids.h"
#include "guc/VTR_GUC_NumBox.h"
#include "guc/VTR_GUC_Paint.h"
#include "guc/VTR_GUC_ScrollButton.h"
#include "guc/VTR_GUC_State.h"
#include "gui/editors/OVV_EditorSupport.h"
#include "gui/game/OVV_GameManager.h"
#include "gui/params/OVV_ParameterListManager.h"
#include "gui/views/OVV_ImageStore.h"
#include "shogi/OV_EvaluationParam3.h"
#include "shogi/OV_Piece.h"

namespace OVV {

using VTR::DX::ColorType;
using VTR::GUC::ComponentPtr;
using VTR::GUC::EventResult;
using VTR::GUC::PointF;
using VTR::GUC::RectF;

namespace {

// At this scale a 60 by 64 image covers 33.6 by 35.84, which fits the 48 by 51.2 cell.
constexpr float kImageScale = 0.56f;
constexpr int kKingCode = 15;

// A null view draws nothing, so callers may pass on what the image store returned without checking
// it.
void DrawImage(ID3D11ShaderResourceView* view, float x, float y, const ColorType& color) {
  if (view == nullptr) return;
  VTR::GUC::PaintResources& res = VTR::GUC::GetPaintResources();
  VTR::DX::DrawSprite(res.sprites, view, x, y, 0, 0, 60, 64, 0.0f, VTR::DX::Color4p(color), 0, 0, kImageScale,
                      kImageScale, 0.0f);
}

}  // namespace

// Returned by reference so that the first cell's constructor can fill the static pointer and
// ReleaseSharedControls can empty it. It is null before and after that.
std::shared_ptr<VTR::GUC::ScrollButton>& BoxValueForm::SharedAdjuster() {
  static std::shared_ptr<VTR::GUC::ScrollButton> adjuster;
  return adjuster;
}

std::shared_ptr<VTR::GUC::NumBox>& BoxValueForm::SharedNumBox() {
  static std::shared_ptr<VTR::GUC::NumBox> box;
  return box;
}

void BoxValueForm::HideSharedControls() {
  if (const auto& a = SharedAdjuster()) a->SetVisible(false);
  if (const auto& b = SharedNumBox()) b->SetVisible(false);
}

void BoxValueForm::ReleaseSharedControls() {
  for (ComponentPtr c : {ComponentPtr(SharedAdjuster()), ComponentPtr(SharedNumBox())}) {
    if (!c) continue;
    // The focus is given up before the control is detached, so it does not stay on a control that
    // has left the tree.
    if (VTR::GUC::Component::GetFocus() == c) VTR::GUC::Component::SetFocus(nullptr);
    c->Detach(false);
  }
  // Cells built earlier still hold their own pointers, so the controls live on until the last of
  // those cells is gone. A cell built after this would make a new pair.
  SharedAdjuster().reset();
  SharedNumBox().reset();
}

BoxValueForm::BoxValueForm(const ComponentPtr& parent, const PointF& position, VTR::Core::Point2<int> cell,
                           std::shared_ptr<ImageStore> images, std::shared_ptr<VTR::DX::FontDrawManager> font)
    : Container(parent, position, PointF(kWidth, kHeight)),
      images_(std::move(images)),
      font_(std::move(font)),
      cell_(cell) {
  SetDrawFlags(false, false, true);
  std::shared_ptr<VTR::GUC::ScrollButton>& adjuster = SharedAdjuster();
  std::shared_ptr<VTR::GUC::NumBox>& box = SharedNumBox();
  // Only the cell that finds the pair missing creates it, with itself as the first parent. The
  // controls start hidden, and OnMouseEnter later moves them to whichever cell is hovered.
  if (!adjuster || !box) {
    const ComponentPtr self = GetSelf();
    adjuster = VTR::Core::Factory<VTR::GUC::ScrollButton>::Create(self, PointF(32, 2.4f), -99.999, 99.999, 1.0, 0.01, 0,
                                                                  PointF(18, 18));
    box = VTR::Core::Factory<VTR::GUC::NumBox>::Create(self, PointF(1.6f, 35.2f), PointF(48, 20));
    box->SetMode(VTR::GUC::NumBoxDecimal);
    box->SetDigits(3);
    box->SetMax(kTypedLimit);
    box->SetMin(-kTypedLimit);
    adjuster->SetVisible(false);
    box->SetVisible(false);
  }
  adjuster_ = adjuster;
  numBox_ = box;
}

BoxValueForm::~BoxValueForm() = default;

bool BoxValueForm::IsReferenceCell() const {
  const auto reference = EvaluationEditManager::GetInstance()->GetReferenceSquare();
  return reference.x == cell_.x && reference.y == cell_.y;
}

// The pointer leads straight into the current set's record, so writing through it edits the set.
// It does not keep the set alive: use it at once and fetch it again next time, because a change of
// set, piece, levels or reference square selects another entry.
float* BoxValueForm::Entry() const {
  const auto manager = EvaluationEditManager::GetInstance();
  const auto set = manager->GetCurrentEvaluation();
  if (!set) return nullptr;
  const auto levels = manager->GetAttackLevels();  // (own, enemy)
  return &set->Record().Value(manager->GetPieceCode(), levels.x, levels.y, cell_, manager->GetReferenceSquare());
}

void BoxValueForm::DrawContent(const RectF& rect) {
  const auto manager = EvaluationEditManager::GetInstance();
  const bool reference = IsReferenceCell();
  const float w = rect.z - rect.x, h = rect.w - rect.y;
  const PointF centred(rect.x + w / 2 - 34 * kImageScale, rect.y + h / 2 - 32 * kImageScale);
  ID3D11ShaderResourceView* king = images_ ? images_->Piece(kKingCode) : nullptr;
  const ColorType white(1, 1, 1, 1), faint(1, 1, 1, 0.5f);
  VTR::GUC::PaintResources& res = VTR::GUC::GetPaintResources();
  // In placing mode no weight is drawn: the reference square shows a faint king and the hovered
  // cell a solid one. If they are the same cell, the solid king is drawn over the faint one.
  if (manager->GetEditMode() == 1) {
    if (reference) DrawImage(king, centred.x, centred.y, faint);
    if (VTR::GUC::GetHoveredComponent().get() == this) DrawImage(king, centred.x, centred.y, white);
    VTR::DX::FlushSprites(res.sprites, false);
    return;
  }
  if (reference) {
    DrawImage(king, centred.x, centred.y, white);
  } else if (OV::IsPiece(manager->GetPieceCode()) && images_) {
    DrawImage(images_->Piece(manager->GetPieceCode()), rect.x, rect.y, faint);
  }
  // The queued images go out before the text is drawn, so the number lies on top of the faint
  // piece.
  VTR::DX::FlushSprites(res.sprites, false);
  if (reference) return;
  if (const float* entry = Entry()) DrawValueText(rect, *entry);
}

void BoxValueForm::DrawValueText(const RectF& rect, float value) {
  // The sign picks the colour: zero and positive weights take side 0's, negative ones side 1's.
  // Alpha is then forced to 1, so the text is opaque whatever that colour holds.
  ColorType color = GameManager::GetInstance()->GetSideColor(value >= 0 ? 0 : 1);
  color.w = 1;
  if (hovered_) {
    // The lift is about 0.502 per channel, capped at 1: a channel of 0.2 becomes 0.702, one of 0.7
    // becomes 1.
    const float lift = 0x80 / 255.0f;
    color.x = std::min(1.0f, color.x + lift);
    color.y = std::min(1.0f, color.y + lift);
    color.z = std::min(1.0f, color.z + lift);
  }
  // Even the largest finite float fits: 39 digits, a sign, the point and three decimals make 44
  // characters. Typical results are 1.500 for 1.5 and -0.250 for -0.25.
  char narrow[64];
  std::snprintf(narrow, sizeof narrow, "%5.3f", static_cast<double>(value));
  wchar_t text[64];
  std::size_t i = 0;
  for (; narrow[i] != '\0' && i + 1 < sizeof text / sizeof text[0]; ++i) text[i] = static_cast<wchar_t>(narrow[i]);
  text[i] = L'\0';
  // The text band starts 32 below the cell's top, which leaves 19.2 of the full height of 51.2.
  const RectF band(rect.x, rect.y + 32, rect.z, rect.w);
  VTR::GUC::PaintResources& res = VTR::GUC::GetPaintResources();
  VTR::DX::FontDrawManager* font = font_ ? font_.get() : res.fontManager.get();
  if (font == nullptr) return;
  // The three passes go out in one draw: 81 cells are redrawn together.
  const auto pass = [&](float dx, float dy, const ColorType& c) {
    VTR::GUC::Paint::QueueText(res, RectF(band.x + dx, band.y + dy, band.z + dx, band.w + dy), text,
                               VTR::DX::Color4p(c), 0.0f, PointF(0, 0), VTR::GUC::kAlignCentre, font);
  };
  // Order matters here: the coloured text comes last and covers the middle. Relative to it, the
  // white copy sits one unit up and left and the black copy one unit down and right, which leaves
  // a light and a dark edge.
  pass(-2, -1, ColorType(1, 1, 1, 1));
  pass(0, 1, ColorType(0, 0, 0, 1));
  pass(-1, 0, color);
  VTR::DX::FlushText(*font);
}

EventResult BoxValueForm::OnMouseEnter(const ComponentPtr& source, const ComponentPtr& other) {
  if (source.get() != this || !EvaluationEditManager::GetInstance()->GetCurrentEvaluation())
    return Container::OnMouseEnter(source, other);
  if (EvaluationEditManager::GetInstance()->GetEditMode() == 0 && !IsReferenceCell() && adjuster_ && numBox_) {
    // Entry() is null only without a current set, and that case has already returned above.
    const float value = *Entry();
    const ComponentPtr self = GetSelf();
    for (const ComponentPtr& c : {ComponentPtr(adjuster_), ComponentPtr(numBox_)}) {
      // Being a child of this cell is what lets OnMouseLeave recognise the controls as part of it.
      c->Attach(self, VTR::GUC::kRelationParent | VTR::GUC::kRelationOwner);
      c->SetFrameWindow(GetFrameWindow());
      c->SetVisible(true);
    }
    numBox_->SetValue(value, false);
    // The adjuster's next step is relative to the entry it now stands for.
    adjuster_->SetValue(value);
    SetFocus(numBox_);
    numBox_->SetSelection(0, 0);
  }
  // In placing mode the king follows the mouse.
  Redraw();
  return VTR::GUC::kEventConsumed;
}

EventResult BoxValueForm::OnMouseLeave(const ComponentPtr& source, const ComponentPtr& other) {
  // Moving onto the number box or adjuster also leaves the cell itself. Hiding them then would
  // make them impossible to reach, so a target inside this cell ends the handling here.
  if (LiesIn(other.get(), this)) return VTR::GUC::kEventConsumed;
  if (source.get() == this) HideSharedControls();
  return Container::OnMouseLeave(source, other);
}

EventResult BoxValueForm::OnMessage(const ComponentPtr& source, std::uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message != VTR::GUC::GucMessage::ValueChanged) return Container::OnMessage(source, message, wParam, lParam);
  const bool fromAdjuster = source && source == adjuster_;
  const bool fromBox = source && source == numBox_;
  if (!fromAdjuster && !fromBox) return Container::OnMessage(source, message, wParam, lParam);
  float* entry = Entry();
  if (entry == nullptr) return VTR::GUC::kEventConsumed;
  // The adjuster contributes a difference, not its value, so an entry beyond the typed limit is
  // not pulled back: 31.0 with a step of 0.5 becomes 31.5.
  if (fromAdjuster) {
    *entry += static_cast<float>(ValueChangeOf(wParam, lParam));
    numBox_->SetValue(*entry, false);
    numBox_->Redraw();
  } else {
    // Typed values beyond the box's range are stored as typed by the box;
    // an entry takes the clamped one.
    const double typed = std::clamp(numBox_->GetValue(), -kTypedLimit, kTypedLimit);
    *entry = static_cast<float>(typed);
    // The adjuster takes over the clamped value, so its next step starts from the stored weight:
    // typing 45 stores 30 and sets the adjuster to 30.
    adjuster_->SetValue(typed);
  }
  Redraw();
  return VTR::GUC::kEventConsumed;
}

}  // namespace OVV
