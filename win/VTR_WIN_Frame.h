// The application frame: Setup keeps the start-up arguments, Run initialises
// the frame, runs the message loop until WM_QUIT and lets the frame clean up.
// A frame whose start fails (OnInitialize false) makes Run return 1 with one
// stderr line naming the cause (set by the frame with SetStartFailure), so a
// failed start is never taken for a clean run.
//
// MDI children are not supported here. MdiWindow keeps the MDI class switch
// at 0 in every frame of this system; a subclass may turn it on before its
// window is made (SetMdiClassSwitch) to get the class "VTR_WIN_MdiWindow",
// client 0 and DefFrameProcW.
#pragma once

#include "core/VTR_Core_Array.h"
#include "win/VTR_WIN_Container.h"

#include <string>
#include <utility>
#include <vector>

namespace VTR::WIN {

class MdiClientWindow : public virtual Window {
 public:
  MdiClientWindow();
  ~MdiClientWindow() override;

  virtual bool WndProcHook(UINT message, WPARAM wParam, LPARAM lParam);
  virtual void SetBounds(const RECT& bounds, bool redraw);
  virtual bool Create(HWND parent);
  virtual RECT GetBounds() const { return RECT{left_, top_, right_, bottom_}; }
  virtual int IsFillMode() const { return fillMode_; }
  virtual void SetFillMode(bool on) { fillMode_ = on ? 1 : 0; }

  const char* GetClassNameA() const override { return "VTR_WIN_MdiClientWindow"; }
  const wchar_t* GetClassNameW() const override { return L"VTR_WIN_MdiClientWindow"; }
  void SetRect(Core::Point2<int> position, Core::Point2<int> size, bool redraw) override;
  void SetSize(Core::Point2<int> size, bool redraw, bool clientSize) override;
  void SetPosition(Core::Point2<int> position, bool redraw) override;
  void SetRect(const RECT& rect, bool clientSize, int mask) override;
  using Window::Create;

 private:
  Core::Point2<int> ParentClient() const;
  void Place(bool redraw);
  static LRESULT ClientProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  CLIENTCREATESTRUCT create_{};
  int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
  int fillMode_ = 1;
};

class MdiWindow : public virtual Window {
 public:
  MdiWindow();
  ~MdiWindow() override;

  virtual MdiClientWindow* CreateClient();
  virtual HWND GetFirstChild() const;
  virtual MdiClientWindow* GetClient(int id) const;

  const char* GetClassNameA() const override;
  const wchar_t* GetClassNameW() const override;

  static LRESULT StaticFrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  const std::vector<std::pair<int, MdiClientWindow*>>& Clients() const { return clients_; }

 protected:
  // Before the window is made: non-zero selects the MDI frame class.
  void SetMdiClassSwitch(int on) { mdiSwitch_ = on; }

  int mdiSwitch_ = 0;
  std::vector<std::pair<int, MdiClientWindow*>> clients_;
};

class Frame : public virtual MdiWindow {
 public:
  Frame() = default;

  virtual void Setup(HINSTANCE instance, const wchar_t* commandLine, int show);
  virtual bool OnInitialize();
  virtual void OnTerminate();
  virtual int Run() = 0;
  std::int64_t OnDestroy() override;

  const wchar_t* GetCommandLine() const { return commandLine_; }
  int GetShowCommand() const { return show_; }

 protected:
  // The cause of a failed start, written to stderr by Run.
  void SetStartFailure(std::string cause) { startFailure_ = std::move(cause); }

  const wchar_t* commandLine_ = nullptr;
  int show_ = 0;
  std::string startFailure_;
};

class FrameEvent : public Frame {
 public:
  FrameEvent() = default;

  virtual HACCEL LoadAccelerators(const wchar_t* name);
  int Run() override;
  void SetAccelerators(HACCEL table) { accel_ = table; }

 protected:
  HACCEL accel_ = nullptr;
};

}  // namespace VTR::WIN
