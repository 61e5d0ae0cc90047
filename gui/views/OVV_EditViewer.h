// A movable window holding one multi-line text editor that fills its client
// area. The main frame makes two: the comment window for the user's own text
// and the debug window, which shows the engines' dialogue (it is the frame's
// engine-line sink). The title tells the two apart, and with it the toolbar
// item kept in step with the window's visibility.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gui/frame/OVV_EngineLines.h"
#include "gui/views/OVV_BasicWindow.h"

namespace VTR::GUC {
class Editor;
}

namespace OVV {

// The titles the main frame gives the two text windows.
extern const wchar_t* const kCommentViewTitle;
extern const wchar_t* const kDebugViewTitle;

class EditViewer : public BasicWindow, public EngineLineSink_i {
 public:
  // The window, then the editor in its content box at the same position and
  // size values (sized to the client by On_Size), with the toolkit's shared
  // font. The main frame sets the title afterwards.
  EditViewer(const ComponentPtr& owner, const PointF& position, const PointF& size);
  ~EditViewer() override;

  // The editor keeps its position and takes the content box's size less
  // twice the frame width. Passes the event to the owner.
  EventResult On_Size(const ComponentPtr& source) override;
  // Own show or hide: Msg_CheckMenu for the menu item of the title, when the
  // title is one of the two.
  EventResult OnVisibleChanged(const ComponentPtr& source, bool visible) override;

  // The engine lines at the end of the text, the oldest dropped beyond
  // kMaxEngineLines, the end scrolled into view and one redraw.
  void AppendEngineLines(const std::vector<std::wstring>& lines) override;

  // The menu item a title keeps in step; 0 for any other title.
  static UINT MenuIdOfTitle(const std::wstring& title);

  const std::shared_ptr<VTR::GUC::Editor>& GetEditor() const { return editor_; }

 private:
  std::shared_ptr<VTR::GUC::Editor> editor_;
};

}  // namespace OVV
