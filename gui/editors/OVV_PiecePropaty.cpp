/*
 * Builds the panel for one piece and carries edits between its controls and EvaluationEditManager,
 * which holds the piece code, the attack levels and the current evaluation set. Data comes in
 * through Refresh, which pulls the code, sets the title and fills the hand boxes. It goes out by
 * two paths: OnMouseDown turns a click on a level button into a new attack level pair, and
 * OnMessage writes a changed hand box into the set's record. The constructor does not call
 * Refresh, so the panel shows starting values until someone does.
 */
#include "gui/editors/OVV_PiecePropaty.h"

#include "guc/VTR_GUC_Button.h"
#include "guc/VTR_GUC_Caption.h"
#include "guc/VTR_GUC_Ids.h"
#include "guc/VTR_GUC_NumBox.h"
#include "guc/VTR_GUC_State.h"
#include "gui/frame/OVV_MessageId.h"
#include "gui/params/OVV_ParameterListManager.h"
#include "shogi/OV_EvaluationParam3.h"
#include "shogi/OV_Piece.h"

namespace OVV {

using VTR::GUC::Button;
using VTR::GUC::ButtonKind;
using VTR::GUC::CaptionNumBox;
using VTR::GUC::ComponentPtr;
using VTR::GUC::EventResult;
using VTR::GUC::PointF;
using VTR::GUC::RectF;

namespace {

// Indexed by piece code: 0 to 15 are the first player's, 16 to 31 the second player's, and a
// promoted piece stands 8 after its plain one. So 17 is 16 + 1, the second player's pawn, and 25
// is the same pawn promoted.
constexpr const wchar_t* kTitles[32] = {
    L"",       L"先手：歩兵", L"先手：香車", L"先手：桂馬", L"先手：銀将", L"先手：金将", L"先手：角行", L"先手：飛車",
    L"先手：", L"先手：と金", L"先手：成香", L"先手：成桂", L"先手：成銀", L"先手：竜馬", L"先手：竜王", L"先手：玉将",
    L"",       L"後手：歩兵", L"後手：香車", L"後手：桂馬", L"後手：銀将", L"後手：金将", L"後手：角行", L"後手：飛車",
    L"後手：", L"後手：と金", L"後手：成香", L"後手：成桂", L"後手：成銀", L"後手：竜馬", L"後手：竜王", L"後手：玉将",
};

// Only the first player's unpromoted pawn to rook are kinds a hand holds:
// the king's kind lies past the record's hand table.
int HandKindOf(int code) {
  // 0 doubles as "no hand kind": callers test for it before they index handWeights, so the result
  // is either 0 or within 1 to 7.
  if (!OV::IsFirstPlayerPiece(code) || OV::IsPromoted(code)) return 0;
  const int kind = OV::PieceToHandKind(code);
  return kind >= 1 && kind <= 7 ? kind : 0;
}

float HeightOfChildren(VTR::GUC::Component& c) { return c.GetExtent(false).y; }

}  // namespace

// --- KikiSelector -------------------------------------------------------------------

PiecePropaty::KikiSelector::KikiSelector(const ComponentPtr& parent, const PointF& position,
                                         const VTR::Core::String& title, float width)
    : Group(parent, position, PointF(1, 1), title) {
  static constexpr const wchar_t* kCaptions[kLevels] = {L"無し", L"１枚", L"２枚超"};
  static constexpr const wchar_t* kHints[kLevels] = {L"効き駒無し", L"利き駒１枚", L"利き駒２枚以上"};
  const ComponentPtr self = GetSelf();
  float top = 20;
  for (int i = 0; i < kLevels; ++i) {
    buttons_[static_cast<std::size_t>(i)] = VTR::Core::Factory<Button>::Create(
        self, PointF(4, top), PointF(-1, -1), kCaptions[i], ButtonKind::AutoRadio, kHints[i]);
    // The next button starts at the bottom edge of the one just made, so the column follows the
    // heights the buttons really got.
    top = buttons_[static_cast<std::size_t>(i)]->GetRect().w;
  }
  buttons_[0]->SetState(VTR::GUC::ButtonState(true));
  // The group was created at 1 by 1 because its height is known only once the buttons exist.
  SetSize(PointF(width, HeightOfChildren(*this) + 4));
}

PiecePropaty::KikiSelector::~KikiSelector() = default;

int PiecePropaty::KikiSelector::LevelOf(const VTR::GUC::Component* component) const {
  // Matches by pointer identity. The null test keeps a missing component from matching anything,
  // so it gives -1.
  for (int i = 0; i < kLevels; ++i)
    if (component != nullptr && buttons_[static_cast<std::size_t>(i)].get() == component) return i;
  return -1;
}

// --- PiecePropaty -------------------------------------------------------------------

const wchar_t* PiecePropaty::TitleText(int code) { return code >= 0 && code < 32 ? kTitles[code] : L""; }

PiecePropaty::PiecePropaty(const ComponentPtr& parent, const PointF& position, float width)
    : Group(parent, position, PointF(1, 1), L"先手：歩") {
  const float unit = VTR::GUC::GetUnitHeight();
  const ComponentPtr self = GetSelf();
  // Creation order matters from here on: the own selector is placed below the enemy selector's
  // finished rectangle, and the hand group below the own selector's.
  enemy_ = VTR::Core::Factory<KikiSelector>::Create(self, PointF(4, unit + 4), L"敵方の利き", width - 12);
  own_ = VTR::Core::Factory<KikiSelector>::Create(self, PointF(4, enemy_->GetRect().w + 4), L"味方の利き", width - 12);
  const RectF ownRect = own_->GetRect();
  handGroup_ = VTR::Core::Factory<VTR::GUC::Group>::Create(self, PointF(ownRect.x, ownRect.w + 4), PointF(-1, -1),
                                                           L"持ち駒評価");
  static constexpr const wchar_t* kCaptions[kHandCounts] = {L"１枚", L"２枚", L"３枚", L"４枚超"};
  for (int n = 0; n < kHandCounts; ++n) {
    // The boxes sit 20 apart below the group's title: n = 0 gives y = 20, n = 3 gives y = 80.
    auto box = VTR::Core::Factory<CaptionNumBox>::Create(handGroup_, PointF(4, 20.0f * static_cast<float>(n + 1)),
                                                         kCaptions[n], 45.0f, 45.0f, -999.0, 999.0, 1.0,
                                                         VTR::GUC::NumBoxDecimal);
    if (const auto numBox = box->GetNumBox()) {
      numBox->SetDigits(3);
      numBox->SetValue(1.0, false);
    }
    handBoxes_[static_cast<std::size_t>(n)] = box;
  }
  handGroup_->FitToContent(PointF(4, 4), false);
  // The right edge is the panel's width less 4, the same margin OnResize keeps later.
  handGroup_->SetRect(RectF(0, 0, width - 4, 0), 4);
  SetDrawFrame(true);
  SetSize(PointF(width, HeightOfChildren(*this) + 4));
}

PiecePropaty::~PiecePropaty() = default;

void PiecePropaty::Refresh() {
  const auto manager = EvaluationEditManager::GetInstance();
  const int code = manager->GetPieceCode();
  const int kind = HandKindOf(code);
  // For a piece no hand can hold, the group is disabled and its boxes keep the numbers they last
  // showed.
  handGroup_->SetEnable(kind != 0);
  SetTitle(TitleText(code));
  const auto set = manager->GetCurrentEvaluation();
  if (kind != 0 && set) {
    // Box n shows the weight for n + 1 pieces held. The false keeps the update from coming back as
    // a value change, which OnMessage would write into the record again.
    for (int n = 0; n < kHandCounts; ++n)
      handBoxes_[static_cast<std::size_t>(n)]->SetValue(set->Record().handWeights[kind][n], false);
  }
  RedrawAll();
}

EventResult PiecePropaty::OnMouseDown(const ComponentPtr& source, float x, float y, int& button) {
  if (button == 0) {
    // Both selectors are asked, and each knows just its own buttons, so a click yields a level
    // from one of them at most and -1 from the other.
    const int ownLevel = own_->LevelOf(source.get());
    const int enemyLevel = enemy_->LevelOf(source.get());
    if (ownLevel >= 0 || enemyLevel >= 0) {
      const auto manager = EvaluationEditManager::GetInstance();
      // The present pair is read first so that the side not clicked keeps its level. x is the own
      // side and y the enemy's: from (1, 0), a click on the enemy's third button gives (1, 2).
      VTR::Core::Point2<std::int16_t> levels = manager->GetAttackLevels();
      if (ownLevel >= 0) levels.x = static_cast<std::int16_t>(ownLevel);
      if (enemyLevel >= 0) levels.y = static_cast<std::int16_t>(enemyLevel);
      manager->SetAttackLevels(levels);
      Redraw();
      // The value board draws into its own cached picture: tell the editor
      // so that it shows the new slice now, not at its next repaint.
      BroadcastMessage(GetSelf(), Msg_UpdateParam, 0, 0, VTR::GUC::kRelationOwner);
    }
  }
  return Group::OnMouseDown(source, x, y, button);
}

EventResult PiecePropaty::OnResize(const ComponentPtr& source) {
  if (source.get() == this) {
    const float right = GetSize().x - 4;
    // The null test allows for a resize that comes before all three children have been made.
    for (const ComponentPtr& c : {ComponentPtr(enemy_), ComponentPtr(own_), ComponentPtr(handGroup_)})
      if (c) c->SetRect(RectF(0, 0, right, 0), 4);
  }
  return Group::OnResize(source);
}

EventResult PiecePropaty::OnMessage(const ComponentPtr& source, std::uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == VTR::GUC::GucMessage::ValueChanged) {
    const auto set = EvaluationEditManager::GetInstance()->GetCurrentEvaluation();
    const int kind = HandKindOf(EvaluationEditManager::GetInstance()->GetPieceCode());
    // Compares the source with the captioned boxes themselves. Without a current set or a hand
    // kind the change is dropped, as there is no entry it could belong to.
    for (int n = 0; n < kHandCounts; ++n)
      if (set && kind != 0 && handBoxes_[static_cast<std::size_t>(n)].get() == source.get())
        set->Record().handWeights[kind][n] = static_cast<float>(handBoxes_[static_cast<std::size_t>(n)]->GetValue());
  }
  return Group::OnMessage(source, message, wParam, lParam);
}

}  // namespace OVV
