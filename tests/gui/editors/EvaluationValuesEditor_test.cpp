// The evaluation editor window: its parts' places, the messages it takes
// (a piece choice refreshes the panel and stops there) and sends (its
// visibility to the frame), and a typed weight reaching the set that the
// list made current.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/VTR_Core_Factory.h"
#include "guc/VTR_GUC_Button.h"
#include "guc/VTR_GUC_ListBox.h"
#include "guc/VTR_GUC_State.h"
#include "guc/VTR_GUC_NumBox.h"
#include "gui/editors/OVV_BoxValueForm.h"
#include "gui/editors/OVV_EvaluationValuesEditor.h"
#include "gui/editors/OVV_ParameterListComp.h"
#include "gui/editors/OVV_PiecePropaty.h"
#include "gui/editors/OVV_PieceSelectForm.h"
#include "gui/editors/OVV_ValuesForm.h"
#include "gui/frame/OVV_MessageId.h"
#include "tests/gui/editors/EvaluationTestFrame.h"

namespace {

using namespace evaltest;
using OVV::EvaluationValuesEditor;
using VTR::GUC::PointF;
using VTR::GUC::RectF;

class EvaluationValuesEditorTest : public EvaluationTest {
 protected:
  std::shared_ptr<EvaluationValuesEditor> MakeEditor() {
    return VTR::Core::Factory<EvaluationValuesEditor>::Create(Layer(0), PointF(0, 0), PointF(1100, 400), images_);
  }
};

TEST_F(EvaluationValuesEditorTest, PartsSitBesideTheBoardWithThePanelLevelWithTheSelector) {
  const auto editor = MakeEditor();
  EXPECT_EQ(std::wstring(L"評価設定"), std::wstring(editor->GetTitle().View()));
  EXPECT_EQ("SettingWindow", editor->GetUserID());
  const RectF board = editor->GetValuesForm()->GetRect();
  const RectF pieces = editor->GetPieceSelector()->GetRect();
  const RectF panel = editor->GetPiecePropaty()->GetRect();
  const RectF list = editor->GetListComp()->GetRect();
  EXPECT_FLOAT_EQ(4, board.x);
  EXPECT_FLOAT_EQ(4, board.y);
  EXPECT_FLOAT_EQ(board.z + 4, pieces.x);
  EXPECT_FLOAT_EQ(pieces.z + 4, panel.x);
  EXPECT_NEAR(pieces.w, panel.w, 0.5f) << "bottoms line up";
  EXPECT_FLOAT_EQ(panel.x, list.x);
  EXPECT_FLOAT_EQ(4, list.y);
  EXPECT_LE(list.w, panel.y - 4 + 0.5f) << "the list stays above the panel";
  // The window fits its parts: nothing sticks out of the client area.
  const RectF client = editor->GetClientRect();
  EXPECT_LE(panel.z, client.z - client.x);
  EXPECT_LE(pieces.w, client.w - client.y);
}

TEST_F(EvaluationValuesEditorTest, ResizingKeepsThePanelInTheCornerAndTheListAboveIt) {
  const auto editor = MakeEditor();
  const float height = editor->GetPiecePropaty()->GetSize().y;
  const float left = editor->GetPiecePropaty()->GetRect().x;
  editor->SetSize(PointF(editor->GetSize().x + 120, editor->GetSize().y + 90));
  const RectF client = editor->GetClientRect();
  const float w = client.z - client.x, h = client.w - client.y;
  const RectF panel = editor->GetPiecePropaty()->GetRect();
  const RectF list = editor->GetListComp()->GetRect();
  EXPECT_FLOAT_EQ(left, panel.x);
  EXPECT_FLOAT_EQ(w - 4, panel.z);
  EXPECT_FLOAT_EQ(h - 4, panel.w);
  EXPECT_FLOAT_EQ(h - 4 - height, panel.y);
  EXPECT_FLOAT_EQ(w - 4, list.z);
  EXPECT_FLOAT_EQ(panel.y - 4, list.w);
  EXPECT_FLOAT_EQ(4, list.y);
  // The panel's groups follow its new width.
  EXPECT_FLOAT_EQ(panel.z - panel.x - 4, editor->GetPiecePropaty()->GetHandGroup()->GetRect().z);
}

// A person's saved layout gives the editor 1100 x 400, less than the board's
// height: the content scrolls, and the list keeps the rows it was built with
// instead of being pressed into a sliver above the panel.
TEST_F(EvaluationValuesEditorTest, AWindowShorterThanTheBoardKeepsTheListsRows) {
  const auto editor = MakeEditor();
  const auto& box = editor->GetListComp()->GetListBox();
  ASSERT_TRUE(box && box->GetItem(0));
  const RectF builtList = editor->GetListComp()->GetRect();
  const RectF builtPanel = editor->GetPiecePropaty()->GetRect();
  ASSERT_GT(editor->GetSize().y, 400) << "the board is taller than the saved window";
  editor->SetSize(PointF(1100, 400));
  EXPECT_EQ(PointF(1100, 400), editor->GetSize());
  // Their rows stay; the edges follow the wider window.
  EXPECT_FLOAT_EQ(builtList.y, editor->GetListComp()->GetRect().y);
  EXPECT_FLOAT_EQ(builtList.w, editor->GetListComp()->GetRect().w);
  EXPECT_FLOAT_EQ(builtPanel.y, editor->GetPiecePropaty()->GetRect().y);
  EXPECT_FLOAT_EQ(builtPanel.w, editor->GetPiecePropaty()->GetRect().w);
  const float row = box->GetItem(0)->GetSize().y;
  const RectF list = InFrame(*box);
  EXPECT_GE(list.w - list.y, 5 * row) << "several rows";
  // In sight without scrolling: inside the window, below its caption.
  const RectF window = InFrame(*editor);
  EXPECT_GE(list.y, window.y + VTR::GUC::GetCaptionHeight());
  EXPECT_LE(list.w, window.w);
  // And drawn: the "default" row's text is dark on the light list.
  const RectF first = InFrame(*box->GetItem(0));
  ASSERT_GE(first.y, list.y);
  ASSERT_LE(first.w, list.w);
  const auto pixels = Paint();
  int dark = 0;
  for (int y = static_cast<int>(first.y) + 1; y < static_cast<int>(first.w) - 1; ++y)
    for (int x = static_cast<int>(first.x) + 1; x < static_cast<int>(std::min(first.z, list.z)) - 1; ++x) {
      const auto p = viewtest::Unpack(At(pixels, x, y));
      if (p.r < 90 && p.g < 90 && p.b < 90) ++dark;
    }
  EXPECT_GT(dark, 10) << "no text in the first row";
  // Taller again, the panel keeps to the bottom corner once there is room.
  editor->SetSize(PointF(1100, 700));
  const RectF client = editor->GetClientRect();
  EXPECT_FLOAT_EQ(client.w - client.y - 4, editor->GetPiecePropaty()->GetRect().w);
}

TEST_F(EvaluationValuesEditorTest, APieceChoiceRefreshesThePanelAndStopsAtTheWindow) {
  const auto editor = MakeEditor();
  ClickOn(*editor->GetPieceSelector()->GetButton(23));
  EXPECT_EQ(23, Manager()->GetPieceCode());
  EXPECT_EQ(std::wstring(L"後手：飛車"), std::wstring(editor->GetPiecePropaty()->GetTitle().View()));
  EXPECT_FALSE(editor->GetPiecePropaty()->GetHandGroup()->IsEnabled());
  EXPECT_EQ(0, Received(OVV::Msg_UpdateParam)) << "the window consumes it";
}

TEST_F(EvaluationValuesEditorTest, HidingAndShowingTellTheFrame) {
  const auto editor = MakeEditor();
  frame_->received.clear();
  editor->SetVisible(false);
  EXPECT_EQ(1, Received(OVV::Msg_CheckMenu));
  editor->SetVisible(true);
  EXPECT_EQ(2, Received(OVV::Msg_CheckMenu));
}

TEST_F(EvaluationValuesEditorTest, ATypedWeightReachesTheDefaultSetOfAFirstStart) {
  const auto editor = MakeEditor();
  const auto set = Manager()->GetCurrentEvaluation();
  ASSERT_TRUE(set) << "a first start makes \"default\" current";
  EXPECT_EQ("default", Manager()->GetCurrentName());
  const auto& cell = *editor->GetValuesForm()->GetCell(6, 2);
  HoverOn(cell);
  ASSERT_TRUE(OVV::BoxValueForm::SharedNumBox()->IsVisible());
  for (wchar_t c : {L'1', L'.', L'5'}) TypeChar(c);
  EXPECT_FLOAT_EQ(1.5f, set->Record().Value(1, 0, 0, {6, 2}, {4, 8}));
  EXPECT_TRUE(Manager()->IsModified());
}

}  // namespace
