#include "gui/views/OVV_EditViewer.h"

#include "core/VTR_Core_Factory.h"
#include "guc/VTR_GUC_Editor.h"
#include "gui/frame/OVV_MessageId.h"

namespace OVV {

const wchar_t* const kCommentViewTitle = L"コメント（未対応）";
const wchar_t* const kDebugViewTitle = L"デバッグ";

EditViewer::EditViewer(const ComponentPtr& owner, const PointF& position, const PointF& size)
    : BasicWindow(owner, position, size) {
  editor_ = VTR::Core::Factory<VTR::GUC::Editor>::Create(ComponentPtr(GetContentContainer()), position, size, nullptr);
  On_Size(GetSelf());
}

EditViewer::~EditViewer() { editor_.reset(); }

BasicWindow::EventResult EditViewer::On_Size(const ComponentPtr& source) {
  BasicWindow::On_Size(source);
  if (source.get() == this && editor_) {
    if (const auto box = GetContentContainer()) {
      const float fw = GetFrameWidth();
      const PointF size = box->GetSize();
      editor_->SetSize(PointF(size.x - 2 * fw, size.y - 2 * fw));
    }
  }
  return VTR::GUC::kEventToOwner;
}

UINT EditViewer::MenuIdOfTitle(const std::wstring& title) {
  if (title == kCommentViewTitle) return MID_View_Window_Comment;
  if (title == kDebugViewTitle) return MID_View_Window_Debug;
  return 0;
}

BasicWindow::EventResult EditViewer::OnVisibleChanged(const ComponentPtr& source, bool visible) {
  if (source.get() == this) {
    const VTR::Core::String title = GetTitle();
    const UINT id = MenuIdOfTitle(title.Data() != nullptr ? std::wstring(title.Data()) : std::wstring());
    if (id != 0) PostToWindow(Msg_CheckMenu, id, visible ? 1 : 0);
  }
  return BasicWindow::OnVisibleChanged(source, visible);
}

void EditViewer::AppendEngineLines(const std::vector<std::wstring>& lines) {
  if (!editor_ || lines.empty()) return;
  using Position = VTR::GUC::Editor::Position;
  // At the end, wherever the person may have clicked: the log stays in order.
  const int last = editor_->GetLineCount() - 1;
  Position end{static_cast<int>(editor_->GetLine(last).size()), last};
  for (const std::wstring& line : lines) end = editor_->InsertString(std::wstring_view(line), end);
  // Each line ends in "\n", so the last editor line is the empty one after
  // the newest engine line; it does not count toward the cap.
  const int kept = static_cast<int>(kMaxEngineLines);
  const int excess = editor_->GetLineCount() - 1 - kept;
  if (excess > 0) {
    Position from{0, 0};
    Position to{0, excess};
    editor_->DeleteRange(from, to);
  }
  const int newLast = editor_->GetLineCount() - 1;
  const Position tail{static_cast<int>(editor_->GetLine(newLast).size()), newLast};
  editor_->SetCaret(tail, tail);
  // Content size and scroll range follow the text only through this.
  editor_->ScrollToCaret();
  editor_->Redraw();
}

}  // namespace OVV
