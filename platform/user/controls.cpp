// Built-in classes and small services: accelerators, the minimal MDI client,
// the tooltip class that keeps its tools, dropped files.
#include "platform/testing.h"
#include "platform/user/internal.h"

#include <algorithm>
#include <functional>

using namespace pel::zzz_;

namespace {

// Backs small Win32 services with plain heap objects. Accelerator tables, dropped path lists and
// each tooltip window's tool list are allocated here, and the handle or window slot holds the
// object's address, so an object lives until its matching destroy call, DragFinish or
// WM_NCDESTROY. EnsureBuiltinClasses registers the two window procedures, after which messages
// reach them like those of other classes. The frame hook is the one global, and a mutex guards it.
struct AccelTable {
  std::vector<ACCEL> entries;
};

std::mutex gLock;
std::function<void(HWND, HWND, UINT)> gFrameHook;

// An HDROP is the address of one of these; DragFinish deletes it, and the handle must not be used
// after that.
struct Drop {
  std::vector<std::wstring> paths;
};

LRESULT CALLBACK_MdiClient(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_MDICREATE) {
    OutputDebugStringA("MDICLIENT: MDI children are not supported here\n");
    return 0;
  }
  return DefWindowProcW(hwnd, msg, w, l);
}

// The tool list hangs off GWLP_USERDATA from WM_CREATE to WM_NCDESTROY. Outside that span the slot
// reads as null, which is why the TTM_ cases test tools first.
LRESULT CALLBACK_ToolTip(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  auto* tools = reinterpret_cast<std::vector<TOOLINFOW>*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // A tool is identified by its window and id together. A null l matches nothing, so the delete
  // and rectangle cases never dereference it.
  auto same = [&](const TOOLINFOW& t) {
    const auto* ti = reinterpret_cast<const TOOLINFOW*>(l);
    return ti != nullptr && t.hwnd == ti->hwnd && t.uId == ti->uId;
  };
  switch (msg) {
    case WM_CREATE:
      OutputDebugStringA("tooltips_class32: tooltips are kept but never shown here\n");
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new std::vector<TOOLINFOW>));
      return 0;
    case WM_NCDESTROY:
      delete tools;
      // Clearing the slot keeps a later message from reaching the deleted list.
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      return 0;
    case TTM_ADDTOOLW:
      if (tools == nullptr || l == 0) return FALSE;
      // Duplicates are not looked for: adding the same tool twice counts as two, and one
      // TTM_DELTOOLW removes both.
      tools->push_back(*reinterpret_cast<const TOOLINFOW*>(l));
      tools->back().lpszText = nullptr;  // the caller's text is not kept
      return TRUE;
    case TTM_DELTOOLW:
      if (tools != nullptr) tools->erase(std::remove_if(tools->begin(), tools->end(), same), tools->end());
      return 0;
    case TTM_NEWTOOLRECTW:
      if (tools != nullptr)
        for (auto& t : *tools)
          if (same(t)) t.rect = reinterpret_cast<const TOOLINFOW*>(l)->rect;
      return 0;
    case TTM_GETTOOLCOUNT:
      return tools != nullptr ? static_cast<LRESULT>(tools->size()) : 0;
    default:
      return DefWindowProcW(hwnd, msg, w, l);
  }
}

}  // namespace

namespace pel::zzz_ {

void EnsureBuiltinClasses() {
  // call_once makes a second thread wait until both classes are registered, so no caller returns
  // early.
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = CALLBACK_MdiClient;
    wc.lpszClassName = L"MDICLIENT";
    RegisterClassExW(&wc);
    wc.lpfnWndProc = CALLBACK_ToolTip;
    wc.lpszClassName = L"tooltips_class32";
    RegisterClassExW(&wc);
  });
}

HDROP MakeDrop(std::vector<std::wstring> paths) { return reinterpret_cast<HDROP>(new Drop{std::move(paths)}); }

}  // namespace pel::zzz_

void InitCommonControls() {}

HACCEL CreateAcceleratorTableW(const ACCEL* entries, int count) {
  if (entries == nullptr || count <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The entries are copied, so the caller's array may go away once this returns.
  return reinterpret_cast<HACCEL>(new AccelTable{std::vector<ACCEL>(entries, entries + count)});
}

BOOL DestroyAcceleratorTable(HACCEL table) {
  delete reinterpret_cast<AccelTable*>(table);
  return table != nullptr ? TRUE : FALSE;
}

HACCEL LoadAcceleratorsW(HINSTANCE, LPCWSTR) {
  SetLastError(ERROR_NOT_SUPPORTED);  // no resources here
  return nullptr;
}

// The modifiers come from the calling thread's key state, so this must run on the thread that took
// the message.
int TranslateAcceleratorW(HWND hwnd, HACCEL table, const MSG* msg) {
  if (table == nullptr || msg == nullptr || hwnd == nullptr) return 0;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return 0;
  const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0, alt = GetKeyState(VK_MENU) < 0;
  for (const ACCEL& a : reinterpret_cast<AccelTable*>(table)->entries) {
    if ((a.fVirt & FVIRTKEY) == 0) continue;  // character accelerators are not used here
    if (a.key != msg->wParam) continue;
    // Modifiers must match exactly, both ways: an entry for Ctrl+S does not fire while Shift is
    // also down.
    if (((a.fVirt & FSHIFT) != 0) != shift || ((a.fVirt & FCONTROL) != 0) != ctrl || ((a.fVirt & FALT) != 0) != alt)
      continue;
    // The high word 1 marks the command as coming from an accelerator: cmd 40001 (0x9C41) gives
    // wParam 0x19C41. The send finishes before 1 tells the message loop that the key is used up.
    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
    return 1;
  }
  return 0;
}

LRESULT DefFrameProcW(HWND hwnd, HWND client, UINT msg, WPARAM wParam, LPARAM lParam) {
  std::function<void(HWND, HWND, UINT)> hook;
  {
    std::lock_guard<std::mutex> guard(gLock);
    // The hook is copied and then called without the lock, so it may itself call
    // SetDefFrameProcHook without deadlocking.
    hook = gFrameHook;
  }
  if (hook) hook(hwnd, client, msg);
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT DefMDIChildProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

BOOL TranslateMDISysAccel(HWND, const MSG*) { return FALSE; }

void DragAcceptFiles(HWND hwnd, BOOL accept) {
  const LONG_PTR ex = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
  SetWindowLongPtrW(hwnd, GWL_EXSTYLE,
                    accept ? (ex | WS_EX_ACCEPTFILES) : (ex & ~static_cast<LONG_PTR>(WS_EX_ACCEPTFILES)));
}

UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR buffer, UINT capacity) {
  const auto* d = reinterpret_cast<const Drop*>(drop);
  if (d == nullptr) return 0;
  if (index == 0xFFFFFFFFu) return static_cast<UINT>(d->paths.size());
  if (index >= d->paths.size()) return 0;
  const std::wstring& p = d->paths[index];
  if (buffer == nullptr) return static_cast<UINT>(p.size());
  // Must come before the subtraction below: capacity - 1 would wrap to a huge value and the copy
  // would overrun the buffer.
  if (capacity == 0) return 0;
  // One unit is kept for the NUL. With capacity 5 and an 8-unit path, 4 units and the NUL are
  // written and 4 is returned.
  const std::size_t n = std::min<std::size_t>(p.size(), capacity - 1);
  p.copy(buffer, n);
  buffer[n] = L'\0';
  return static_cast<UINT>(n);
}

void DragFinish(HDROP drop) { delete reinterpret_cast<Drop*>(drop); }

namespace pel {

// An empty function removes the hook. A call that has already copied the old one may still run it
// after this returns.
void SetDefFrameProcHook(std::function<void(HWND frame, HWND client, UINT msg)> hook) {
  std::lock_guard<std::mutex> guard(gLock);
  gFrameHook = std::move(hook);
}

HDROP MakeDropForTest(const std::vector<std::wstring>& paths) { return zzz_::MakeDrop(paths); }

}  // namespace pel
