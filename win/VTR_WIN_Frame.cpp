/*
 * Builds an MDI frame with its client window and runs the application's message loop.
 * FrameEvent::Run initialises, then dispatches messages; with the MDI class in use they reach
 * StaticFrameProc, which creates client 0 on WM_CREATE, lays out the clients on WM_SIZE and
 * otherwise asks WndProc before DefFrameProcW. The client is a subclassed system window:
 * ClientProc lets the hook forward notifications to the frame and leaves the rest to the original
 * procedure.
 */
#include "win/VTR_WIN_Frame.h"

#include "core/VTR_Core_Exception.h"

#include <cstdio>
#include <mutex>
#include <stdexcept>

namespace VTR::WIN {

namespace {
// The system's own MDICLIENT procedure, kept from the first client and shared by all, since they
// have the same window class.
WNDPROC gClientClassProc = nullptr;
}

// Turns on forwarding to the parent. Window is a virtual base, so a class derived from this one
// must pass true to Window itself, or the default false applies.
MdiClientWindow::MdiClientWindow() : Window(true) {}

MdiClientWindow::~MdiClientWindow() = default;

// True only when the parent answers non-zero; ClientProc then returns 1 and the system procedure
// does not see the message.
bool MdiClientWindow::WndProcHook(UINT message, WPARAM wParam, LPARAM lParam) {
  if (forwardToParent_ == 0) return false;
  if (message == WM_COMMAND || message == WM_NOTIFY || message == WM_HSCROLL || message == WM_VSCROLL ||
      message >= 0xA800)
    return parentHwnd_ != nullptr && SendMessageW(parentHwnd_, message, wParam, lParam) != 0;
  return false;
}

void MdiClientWindow::SetBounds(const RECT& b, bool redraw) {
  SetRect(Core::Point2<int>(b.left, b.top), Core::Point2<int>(b.right, b.bottom), redraw);
}

bool MdiClientWindow::Create(HWND parent) {
  parentHwnd_ = parent;
  // The id comes from the address of numericId_, not from its value, and also serves as the first
  // MDI child id.
  const auto id = reinterpret_cast<std::uintptr_t>(&numericId_) / 4;
  create_.hWindowMenu = nullptr;
  create_.idFirstChild = static_cast<UINT>(id);
  // Created with no size; in fill mode the frame's WM_SIZE gives the client its real one.
  HWND h = CreateWindowExW(0, L"MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(id), nullptr, &create_);
  if (!AttachHandle(h))
    throw Core::Exception<std::exception>("MDIクライアントウィンドウ作成失敗\n", "VTR_WIN_MdiWindow", __LINE__);
  hwnd_ = h;
  // The class procedure must be read before the next line replaces it, or ClientProc would call
  // itself without end.
  if (gClientClassProc == nullptr) gClientClassProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(h, GWLP_WNDPROC));
  SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ClientProc));
  return true;
}

LRESULT MdiClientWindow::ClientProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // A dynamic_cast is required, because C++ allows no static_cast down from a virtual base.
  // Window::WndProc is not called here, so the client's message slots stay silent.
  if (auto* self = dynamic_cast<MdiClientWindow*>(FromHandle(hwnd))) {
    if (self->GetState() == 1) return 0;
    if (self->WndProcHook(message, wParam, lParam)) return 1;
  }
  return CallWindowProcW(gClientClassProc, hwnd, message, wParam, lParam);
}

Core::Point2<int> MdiClientWindow::ParentClient() const {
  RECT r{};
  ::GetClientRect(parentHwnd_, &r);
  return {r.right - r.left, r.bottom - r.top};
}

void MdiClientWindow::Place(bool redraw) {
  int w = right_ - left_, h = bottom_ - top_;
  // In fill mode right_ and bottom_ are margins to the parent's edges, not coordinates. With a
  // parent of 800 by 600, left 10, right 20, top 30 and bottom 0 give 770 by 570. The margin sums
  // are cut to 16 bits and must fit in them.
  if (fillMode_ != 0) {
    const auto pc = ParentClient();
    w = pc.x - static_cast<std::int16_t>(left_ + right_);
    h = pc.y - static_cast<std::int16_t>(top_ + bottom_);
  }
  MoveWindow(hwnd_, left_, top_, w, h, redraw ? TRUE : FALSE);
}

void MdiClientWindow::SetRect(Core::Point2<int> position, Core::Point2<int> size, bool redraw) {
  left_ = position.x;
  top_ = position.y;
  if (fillMode_ != 0) {
    right_ = size.x;
    bottom_ = size.y;
  } else {
    // Outside fill mode the far edges are stored: position (10, 10) and size (200, 100) give 210
    // and 110.
    right_ = position.x + size.x;
    bottom_ = position.y + size.y;
  }
  Place(redraw);
}

void MdiClientWindow::SetSize(Core::Point2<int> size, bool redraw, bool) {
  if (fillMode_ != 0) {
    right_ = size.x;
    bottom_ = size.y;
  } else {
    right_ = left_ + size.x;
    bottom_ = top_ + size.y;
  }
  Place(redraw);
}

void MdiClientWindow::SetPosition(Core::Point2<int> position, bool redraw) {
  if (fillMode_ == 0) {
    // The size must be taken before left_ and top_ change. Moving a client from 10..210 to 50
    // gives 50..250; in fill mode the margins stay and the width changes instead.
    const int w = right_ - left_, h = bottom_ - top_;
    right_ = position.x + w;
    bottom_ = position.y + h;
  }
  left_ = position.x;
  top_ = position.y;
  Place(redraw);
}

void MdiClientWindow::SetRect(const RECT& rect, bool clientSize, int) { SetBounds(rect, clientSize); }

MdiWindow::MdiWindow() {
  static std::mutex lock;
  static bool registered = false;
  std::lock_guard<std::mutex> guard(lock);
  if (!registered) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = StaticFrameProc;
    wc.lpszClassName = L"VTR_WIN_MdiWindow";
    if (RegisterClassExW(&wc) == 0) throw 0;
    registered = true;
  }
}

MdiWindow::~MdiWindow() {
  // The frame owns its clients, so an override of CreateClient must return an object made with
  // new.
  for (auto& [id, client] : clients_) delete client;
}

MdiClientWindow* MdiWindow::CreateClient() { return new MdiClientWindow(); }
HWND MdiWindow::GetFirstChild() const { return GetWindow(hwnd_, GW_CHILD); }

MdiClientWindow* MdiWindow::GetClient(int id) const {
  for (const auto& [key, client] : clients_)
    if (key == id) return client;
  return nullptr;
}

const char* MdiWindow::GetClassNameA() const { return mdiSwitch_ != 0 ? "VTR_WIN_MdiWindow" : "VTR_WIN_Component"; }
const wchar_t* MdiWindow::GetClassNameW() const {
  return mdiSwitch_ != 0 ? L"VTR_WIN_MdiWindow" : L"VTR_WIN_Component";
}

LRESULT MdiWindow::StaticFrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MdiWindow* self = nullptr;
  if (message == WM_CREATE) {
    const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    // The creation parameter must have been passed as a Component pointer, since a void pointer
    // can only be cast back to the type it came from.
    self = cs != nullptr ? dynamic_cast<MdiWindow*>(static_cast<Component*>(cs->lpCreateParams)) : nullptr;
    if (self == nullptr) return DefFrameProcW(hwnd, nullptr, message, wParam, lParam);
    MsgParamScope scope(*self, message, wParam, lParam);
    self->hwnd_ = hwnd;
    // A client 0 that is already in the list is kept. Its window is made before OnCreate runs, so
    // the slot can rely on it.
    if (self->GetClient(0) == nullptr) self->clients_.emplace_back(0, self->CreateClient());
    if (MdiClientWindow* c = self->GetClient(0)) c->Create(hwnd);
    self->AttachHandle(hwnd);
    return static_cast<LRESULT>(self->OnCreate());
  }
  self = dynamic_cast<MdiWindow*>(FromHandle(hwnd));
  if (self != nullptr) {
    if (self->GetState() == 1) return 0;
    if (message == WM_SIZE)
      for (auto& [id, client] : self->clients_)
        if (client != nullptr && client->IsFillMode() != 0) {
          const RECT b = client->GetBounds();
          // Sets the margins to their present values, which makes Place compute the size again
          // from the new client area of the frame.
          client->SetSize(Core::Point2<int>(b.right, b.bottom), true, false);
        }
    if (self->WndProc(message, wParam, lParam) != 0) return 0;
  }
  if (self == nullptr || self->clients_.empty()) return DefFrameProcW(hwnd, nullptr, message, wParam, lParam);
  LRESULT r = 0;
  for (auto& [id, client] : self->clients_)
    r = DefFrameProcW(hwnd, client != nullptr ? client->GetHwnd() : nullptr, message, wParam, lParam);
  return r;
}

void Frame::Setup(HINSTANCE, const wchar_t* commandLine, int show) {
  // Keeps the pointer, not a copy, so the text must outlive the frame.
  commandLine_ = commandLine;
  show_ = show;
}

bool Frame::OnInitialize() { return true; }
void Frame::OnTerminate() {}
std::int64_t Frame::OnDestroy() { return 1; }

HACCEL FrameEvent::LoadAccelerators(const wchar_t* name) {
  // A table that is not found leaves accel_ null, and Run then skips the accelerator step.
  accel_ = LoadAcceleratorsW(nullptr, name);
  return accel_;
}

int FrameEvent::Run() {
  if (!OnInitialize()) {
    // A start that could not make its device or window is a failure.
    std::fprintf(stderr, "%s\n", startFailure_.empty() ? "start-up failed" : startFailure_.c_str());
    return 1;
  }
  const std::size_t n = clients_.size();
  MSG msg{};
  while (GetMessageW(&msg, nullptr, 0, 0) != 0) {
    if (accel_ != nullptr) {
      // A keystroke taken as an accelerator must not reach TranslateMessage, or it would also
      // arrive as a character.
      if (TranslateAcceleratorW(hwnd_, accel_, &msg)) continue;
      if (n > 0) {
        bool done = false;
        for (auto& [id, client] : clients_)
          if (client != nullptr && TranslateMDISysAccel(client->GetHwnd(), &msg)) done = true;
        if (done) continue;
      }
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // Reached only after a successful OnInitialize. The exit code is the value given to
  // PostQuitMessage, carried in wParam of WM_QUIT.
  OnTerminate();
  return static_cast<int>(msg.wParam);
}

}  // namespace VTR::WIN
