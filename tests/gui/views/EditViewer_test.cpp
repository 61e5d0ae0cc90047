// The text views: the toolbar item kept in step with the window by its
// title, the editor filling the client area, and the debug view taking the
// engines' lines (at the end, capped, scrolled to the newest).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/VTR_Core_Factory.h"
#include "guc/VTR_GUC_Editor.h"
#include "guc/VTR_GUC_ScrollBar.h"
#include "gui/frame/OVV_EngineLines.h"
#include "gui/frame/OVV_MessageId.h"
#include "gui/views/OVV_EditViewer.h"
#include "platform/testing.h"
#include "tests/gui/views/WindowsTestSupport.h"

namespace {

using OVV::EditViewer;
using VTR::Core::Factory;
using VTR::GUC::PointF;

class EditViewerTest : public wintest::WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    if (HasFatalFailure()) return;
    view_ = Factory<EditViewer>::Create(Level0(), PointF(2, 2), PointF(200, 200));
    ASSERT_TRUE(view_);
    ASSERT_TRUE(view_->GetEditor());
  }
  void TearDown() override {
    view_.reset();
    WindowsTest::TearDown();
  }

  std::vector<wintest::HostFrame::Received> CheckMenus() const {
    std::vector<wintest::HostFrame::Received> out;
    for (const auto& r : host_->received)
      if (r.message == OVV::Msg_CheckMenu) out.push_back(r);
    return out;
  }

  std::shared_ptr<EditViewer> view_;
};

TEST_F(EditViewerTest, ShowAndHideKeepTheMenuItemOfTheTitle) {
  struct Case {
    const wchar_t* title;
    UINT id;  // 0: nothing is sent
  };
  const Case cases[] = {
      {OVV::kDebugViewTitle, OVV::MID_View_Window_Debug},
      {OVV::kCommentViewTitle, OVV::MID_View_Window_Comment},
      {L"メモ", 0},
      {L"", 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "title " << static_cast<int>(k.id));
    view_->SetTitle(VTR::Core::String(k.title));
    view_->SetVisible(true);
    host_->received.clear();
    view_->SetVisible(false);
    view_->SetVisible(true);
    const auto sent = CheckMenus();
    if (k.id == 0) {
      EXPECT_TRUE(sent.empty());
      continue;
    }
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(k.id, sent[0].wParam);
    EXPECT_EQ(0, sent[0].lParam);
    EXPECT_EQ(k.id, sent[1].wParam);
    EXPECT_EQ(1, sent[1].lParam);
  }
  // A child shown or hidden is not the window.
  view_->SetTitle(VTR::Core::String(OVV::kDebugViewTitle));
  host_->received.clear();
  view_->GetEditor()->SetVisible(false);
  view_->GetEditor()->SetVisible(true);
  EXPECT_TRUE(CheckMenus().empty());
}

TEST_F(EditViewerTest, EditorFillsTheContentLessTwiceTheFrameAndKeepsItsPlace) {
  const PointF place = view_->GetEditor()->GetPosition();
  EXPECT_EQ(PointF(2, 2), place);
  for (const PointF size : {PointF(200, 200), PointF(333, 150), PointF(120, 260)}) {
    view_->SetSize(size);
    const float fw = view_->GetFrameWidth();
    const PointF box = view_->GetContentContainer()->GetSize();
    EXPECT_EQ(PointF(box.x - 2 * fw, box.y - 2 * fw), view_->GetEditor()->GetSize());
    EXPECT_EQ(place, view_->GetEditor()->GetPosition());
  }
}

TEST_F(EditViewerTest, EngineLinesGoToTheEndAndTheOldestLeaveBeyondTheCap) {
  VTR::GUC::Editor& editor = *view_->GetEditor();
  view_->AppendEngineLines({L"P1:usiok\n", L"P1:readyok\n"});
  ASSERT_EQ(3, editor.GetLineCount());
  EXPECT_EQ(L"P1:usiok", editor.GetLine(0));
  EXPECT_EQ(L"P1:readyok", editor.GetLine(1));

  // The person clicks into the text: the log still grows at its end.
  editor.SetCaret({0, 0}, {0, 0});
  view_->AppendEngineLines({L"P2:bestmove 7g7f\n"});
  EXPECT_EQ(L"P1:usiok", editor.GetLine(0));
  EXPECT_EQ(L"P2:bestmove 7g7f", editor.GetLine(2));
  const float heightBefore = view_->GetEditor()->GetContentSize().y;

  // 2,100 lines more in a few batches: the last 2,000 stay, in order.
  for (int batch = 0; batch < 3; ++batch) {
    std::vector<std::wstring> lines;
    for (int i = 0; i < 700; ++i) lines.push_back(L"info " + std::to_wstring(batch * 700 + i) + L"\n");
    view_->AppendEngineLines(lines);
  }
  ASSERT_EQ(static_cast<int>(OVV::kMaxEngineLines) + 1, editor.GetLineCount());
  EXPECT_EQ(L"info 100", editor.GetLine(0));
  EXPECT_EQ(L"info 2099", editor.GetLine(static_cast<int>(OVV::kMaxEngineLines) - 1));
  EXPECT_EQ(L"", editor.GetLine(static_cast<int>(OVV::kMaxEngineLines)));
  // Laid out: the content follows the text and the newest line is in view.
  EXPECT_GT(editor.GetContentSize().y, heightBefore);
  ASSERT_TRUE(editor.GetVerticalScrollBar());
  EXPECT_GT(editor.GetVerticalScrollBar()->GetValue(), 0.0f);
}

// The window shows what it was given: the editor area is not blank.
TEST_F(EditViewerTest, ShowsTheLinesItHolds) {
  view_->SetPosition(PointF(10, 10));
  const std::vector<std::uint32_t> empty = Paint();
  ASSERT_FALSE(empty.empty());
  view_->AppendEngineLines({L"P1:id name tovik\n", L"P1:usiok\n", L"P1:info depth 1 score cp 40 pv 7g7f\n"});
  const std::vector<std::uint32_t> filled = Paint();
  ASSERT_EQ(empty.size(), filled.size());
  // The editor's box in frame coordinates.
  const VTR::GUC::RectF view = view_->GetView();
  const PointF at = view_->GetPosition() + PointF(view.x, view.y) + view_->GetEditor()->GetPosition();
  const PointF size = view_->GetEditor()->GetSize();
  int changed = 0;
  for (int y = static_cast<int>(at.y); y < static_cast<int>(at.y + size.y); ++y)
    for (int x = static_cast<int>(at.x); x < static_cast<int>(at.x + size.x); ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * host_->width + x;
      changed += empty[i] != filled[i] ? 1 : 0;
    }
  EXPECT_GT(changed, 100) << "no text drawn in the editor";
}

// The debug view scrolling to each new engine line used to pull the input
// method's composition window to itself, away from the editor being typed in.
TEST_F(EditViewerTest, EngineLinesLeaveTheInputMethodWithTheFocusedEditor) {
  // Made where the main frame makes it, then moved beside the debug view.
  const auto comment = Factory<EditViewer>::Create(Level0(), PointF(2, 2), PointF(200, 200));
  ASSERT_TRUE(comment);
  comment->SetPosition(PointF(240, 2));
  comment->SetTitle(VTR::Core::String(OVV::kCommentViewTitle));
  view_->SetTitle(VTR::Core::String(OVV::kDebugViewTitle));
  // A click into the comment's text, then a character typed there.
  Click(340, 60);
  const auto focus = VTR::GUC::Component::GetFocus();
  ASSERT_TRUE(focus && (focus == comment->GetEditor() || comment->GetEditor()->IsAncestorOf(focus)));
  SendMessageW(Hwnd(), WM_CHAR, L'x', 0);
  HWND window = nullptr;
  RECT typed{};
  ASSERT_TRUE(pel::LastCompositionRect(&window, &typed));
  ASSERT_GE(typed.left, 240) << "in the comment window";
  std::vector<std::wstring> lines;
  for (int i = 0; i < 40; ++i) lines.push_back(L"info depth " + std::to_wstring(i) + L" score cp 12\n");
  view_->AppendEngineLines(lines);
  ASSERT_GT(view_->GetEditor()->GetVerticalScrollBar()->GetValue(), 0) << "the log scrolled to its end";
  RECT now{};
  ASSERT_TRUE(pel::LastCompositionRect(&window, &now));
  EXPECT_EQ(typed.left, now.left);
  EXPECT_EQ(typed.top, now.top);
}

}  // namespace
