// user32 subset over SDL2: window classes, windows, the per-thread message
// queue and loop, timers, painting, input, capture, cursor, clipboard,
// accelerators, and records of child windows, GDI objects and tooltips.
//
// Every thread that owns a window (or calls a queue function) has one queue.
// - PostMessageW is thread-safe and wakes the owner's loop (also when that
//   loop waits in SDL).
// - SendMessageW on the owning thread calls the window procedure directly
//   (re-entrant); from another thread it blocks the sender until the owner
//   dispatches it inside GetMessageW/PeekMessageW. While blocked, the sender
//   still serves messages sent to its own windows, so two threads sending to
//   each other do not deadlock. A window that is destroyed, or whose thread
//   ends, answers pending sends with 0.
// - GetMessageW order: sent messages (dispatched, not returned), posted
//   messages in order, input, WM_PAINT (made up while a visible window has a
//   non-empty update region), WM_TIMER (made up on demand, one pending per
//   timer, oldest due first), then WM_QUIT once nothing else is queued.
// - SetTimer with a live id restarts it; KillTimer drops its pending
//   WM_TIMER. Timers belong to the calling thread's queue: a window of
//   another thread is refused (ERROR_ACCESS_DENIED).
//
// Kinds of windows:
// - parent HWND_MESSAGE: message-only windows, never drawn; they never start
//   SDL, so programs and tests that use only them need no display.
// - no parent, or WS_POPUP/overlapped with an owner: real top-level windows,
//   one SDL window each (SDL_WINDOW_OPENGL), made hidden and shown after
//   WM_CREATE/WM_SIZE when WS_VISIBLE is set. SDL video starts on the first
//   one; all real windows belong to that thread (another thread's attempt
//   fails with ERROR_ACCESS_DENIED). No display gives ERROR_DEVICE_NOT_AVAILABLE
//   and a debug line naming the cause (the program says what it means).
// - WS_CHILD: records only. They keep a rectangle in the parent's client
//   coordinates, style, text, visibility, z-order and properties, but no
//   child window of this system is visible on screen: they are never drawn
//   and get no input (it goes to their top-level window).
// The window manager owns the frame: WM_NC*, WM_SIZING and WM_MOVING are
// never generated, and the window rectangle of a top-level window is its
// client area on the screen.
#pragma once

#include "platform/win32_types.h"

#include <string>

#ifndef ERROR_INVALID_WINDOW_HANDLE
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#endif
#ifndef ERROR_CLASS_ALREADY_EXISTS
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#endif
#ifndef ERROR_CLASS_DOES_NOT_EXIST
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#endif
#ifndef ERROR_NOT_ENOUGH_QUOTA
#define ERROR_NOT_ENOUGH_QUOTA 1816L
#endif
#ifndef ERROR_CLIPBOARD_NOT_OPEN
#define ERROR_CLIPBOARD_NOT_OPEN 1418L
#endif

#define WM_NULL 0x0000u
#define WM_CREATE 0x0001u
#define WM_DESTROY 0x0002u
#define WM_MOVE 0x0003u
#define WM_SIZE 0x0005u
#define WM_ACTIVATE 0x0006u
#define WM_SETFOCUS 0x0007u
#define WM_KILLFOCUS 0x0008u
#define WM_ENABLE 0x000Au
#define WM_SETTEXT 0x000Cu
#define WM_GETTEXT 0x000Du
#define WM_GETTEXTLENGTH 0x000Eu
#define WM_PAINT 0x000Fu
#define WM_CLOSE 0x0010u
#define WM_QUIT 0x0012u
#define WM_ERASEBKGND 0x0014u
#define WM_SHOWWINDOW 0x0018u
#define WM_SETCURSOR 0x0020u
#define WM_VKEYTOITEM 0x002Eu
#define WM_SETFONT 0x0030u
#define WM_GETFONT 0x0031u
#define WM_NOTIFY 0x004Eu
#define WM_SETICON 0x0080u
#define WM_NCCREATE 0x0081u
#define WM_NCDESTROY 0x0082u
#define WM_NCHITTEST 0x0084u
#define WM_NCPAINT 0x0085u
#define WM_NCACTIVATE 0x0086u
#define WM_NCMOUSEMOVE 0x00A0u
#define WM_NCLBUTTONDOWN 0x00A1u
#define WM_NCLBUTTONUP 0x00A2u
#define WM_NCLBUTTONDBLCLK 0x00A3u
#define WM_NCRBUTTONDOWN 0x00A4u
#define WM_NCRBUTTONUP 0x00A5u
#define WM_NCRBUTTONDBLCLK 0x00A6u
#define WM_KEYDOWN 0x0100u
#define WM_KEYUP 0x0101u
#define WM_CHAR 0x0102u
#define WM_SYSKEYDOWN 0x0104u
#define WM_SYSKEYUP 0x0105u
#define WM_SYSCHAR 0x0106u
#define WM_COMMAND 0x0111u
#define WM_SYSCOMMAND 0x0112u
#define WM_TIMER 0x0113u
#define WM_HSCROLL 0x0114u
#define WM_VSCROLL 0x0115u
#define WM_MENUSELECT 0x011Fu
#define WM_MOUSEMOVE 0x0200u
#define WM_LBUTTONDOWN 0x0201u
#define WM_LBUTTONUP 0x0202u
#define WM_LBUTTONDBLCLK 0x0203u
#define WM_RBUTTONDOWN 0x0204u
#define WM_RBUTTONUP 0x0205u
#define WM_MBUTTONDOWN 0x0207u
#define WM_MBUTTONUP 0x0208u
#define WM_MOUSEWHEEL 0x020Au
#define WM_SIZING 0x0214u
#define WM_CAPTURECHANGED 0x0215u
#define WM_MOVING 0x0216u
#define WM_MDICREATE 0x0220u
#define WM_DROPFILES 0x0233u
#define WM_KEYFIRST 0x0100u
#define WM_KEYLAST 0x0109u
#define WM_MOUSEFIRST 0x0200u
#define WM_MOUSELAST 0x020Eu
#define WM_USER 0x0400u
#define WM_APP 0x8000u

// Window styles.
#define WS_OVERLAPPED 0x00000000u
#define WS_MAXIMIZEBOX 0x00010000u
#define WS_MINIMIZEBOX 0x00020000u
#define WS_THICKFRAME 0x00040000u
#define WS_SYSMENU 0x00080000u
#define WS_HSCROLL 0x00100000u
#define WS_VSCROLL 0x00200000u
#define WS_DLGFRAME 0x00400000u
#define WS_BORDER 0x00800000u
#define WS_CAPTION 0x00C00000u
#define WS_MAXIMIZE 0x01000000u
#define WS_CLIPCHILDREN 0x02000000u
#define WS_CLIPSIBLINGS 0x04000000u
#define WS_DISABLED 0x08000000u
#define WS_VISIBLE 0x10000000u
#define WS_MINIMIZE 0x20000000u
#define WS_CHILD 0x40000000u
#define WS_POPUP 0x80000000u
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_EX_TOPMOST 0x00000008u
#define WS_EX_ACCEPTFILES 0x00000010u
#define WS_EX_TOOLWINDOW 0x00000080u
#define WS_EX_CLIENTEDGE 0x00000200u

#define CS_VREDRAW 0x0001u
#define CS_HREDRAW 0x0002u
#define CS_DBLCLKS 0x0008u

#define CW_USEDEFAULT (static_cast<int>(0x80000000u))

#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)

// ShowWindow commands and WM_SIZE types.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

#define SWP_NOSIZE 0x0001u
#define SWP_NOMOVE 0x0002u
#define SWP_NOZORDER 0x0004u
#define SWP_NOREDRAW 0x0008u
#define SWP_NOACTIVATE 0x0010u
#define SWP_SHOWWINDOW 0x0040u
#define SWP_HIDEWINDOW 0x0080u

#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5

#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

#define HTCLIENT 1

// Mouse key flags (wParam of mouse messages) and the wheel step.
#define MK_LBUTTON 0x0001u
#define MK_RBUTTON 0x0002u
#define MK_SHIFT 0x0004u
#define MK_CONTROL 0x0008u
#define MK_MBUTTON 0x0010u
#define WHEEL_DELTA 120

// Virtual-key codes ('0'-'9' and 'A'-'Z' are their characters).
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_NUMPAD0 0x60
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F10 0x79
#define VK_F12 0x7B
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF
#define VK_OEM_3 0xC0
#define VK_OEM_4 0xDB
#define VK_OEM_5 0xDC
#define VK_OEM_6 0xDD
#define VK_OEM_7 0xDE

#define PM_NOREMOVE 0x0000u
#define PM_REMOVE 0x0001u
#define PM_NOYIELD 0x0002u

#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_ID (-12)
#define GWLP_USERDATA (-21)

#define HWND_MESSAGE (reinterpret_cast<HWND>(static_cast<LONG_PTR>(-3)))
// Every top-level window of this process (hidden ones and owned pop-ups
// included; never message-only windows nor child records). Nothing leaves
// the process.
#define HWND_BROADCAST (reinterpret_cast<HWND>(static_cast<LONG_PTR>(0xFFFF)))

#define USER_TIMER_MINIMUM 0x0000000Au
#define USER_TIMER_MAXIMUM 0x7FFFFFFFu

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
using LPMSG = MSG*;

struct HICON__;
using HICON = HICON__*;
struct HCURSOR__;
using HCURSOR = HCURSOR__*;
struct HBRUSH__;
using HBRUSH = HBRUSH__*;
struct HMENU__;
using HMENU = HMENU__*;

struct WNDCLASSEXW {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
  HICON hIconSm;
};

struct WNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
};

struct CREATESTRUCTW {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
};

ATOM RegisterClassExW(const WNDCLASSEXW* wc);
ATOM RegisterClassW(const WNDCLASSW* wc);
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);

// WM_NCCREATE, WM_CREATE and WM_SIZE are delivered inside the call; FALSE
// from WM_NCCREATE or -1 from WM_CREATE fails the creation. CW_USEDEFAULT
// as position lets SDL choose; as size it means 1024x768 (clamped to the
// display).
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// Only the owning thread may destroy a window (ERROR_ACCESS_DENIED).
// Delivers WM_DESTROY and WM_NCDESTROY, drops the window's timers and queued
// messages.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId);

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value);
LONG_PTR GetWindowLongPtrW(HWND hwnd, int index);

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// hwnd null posts to the calling thread's queue (a thread message);
// HWND_BROADCAST posts to every top-level window.
BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageW(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
// HWND_BROADCAST sends to each top-level window in turn (as above, another
// thread's window blocks until served) and answers 0.
LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// TRUE when the calling thread is serving a message sent from another
// thread.
BOOL InSendMessage();

#define QS_POSTMESSAGE 0x0008u
#define QS_TIMER 0x0010u
#define QS_SENDMESSAGE 0x0040u
#define QS_ALLPOSTMESSAGE 0x0100u
// High word: the kinds of messages now in the calling thread's queue; low
// word: the same (no "new since last look" bookkeeping is kept).
DWORD GetQueueStatus(UINT flags);

// Filters: hwnd null takes every message of the thread; (min, max) (0, 0)
// takes every message id. Returns 0 for WM_QUIT, -1 for an invalid window
// filter, else non-zero.
BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg);
// Waits until the calling thread's queue has something for GetMessageW (or a
// timer is due).
BOOL WaitMessage();
#define QS_ALLINPUT 0x04FFu
// Waits at most the given time for a message for GetMessageW: WAIT_OBJECT_0
// + count when one is there, else WAIT_TIMEOUT. Only the message wait is
// supported: objects to wait on (count > 0) fail with ERROR_NOT_SUPPORTED.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, DWORD wakeMask);
LRESULT DispatchMessageW(const MSG* msg);

// hwnd null makes a thread timer whose id is chosen by the call. The
// interval is clamped to USER_TIMER_MINIMUM..USER_TIMER_MAXIMUM.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// Geometry (see the top of this header for the coordinates of each kind).
// Sizes are clamped to at least 1x1. WM_MOVE/WM_SIZE are sent synchronously
// when the position or size really changed.
BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL ClientToScreen(HWND hwnd, POINT* point);
BOOL ScreenToClient(HWND hwnd, POINT* point);
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);

struct WINDOWPLACEMENT {
  UINT length;
  UINT flags;
  UINT showCmd;
  POINT ptMinPosition;
  POINT ptMaxPosition;
  RECT rcNormalPosition;
};
// rcNormalPosition is the last restored rectangle.
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement);

// SPI_GETWORKAREA: the usable rectangle of the primary display, in screen
// coordinates, into the RECT at param. FALSE (ERROR_NOT_SUPPORTED for any
// other action) when no window has started video yet: a headless program
// has no display to ask.
#define SPI_GETWORKAREA 0x0030u
BOOL SystemParametersInfoW(UINT action, UINT uiParam, void* param, UINT winIni);

// Monitors: SDL's video displays, the primary (SDL lists it first) flagged
// MONITORINFOF_PRIMARY; rcMonitor is a display's bounds, rcWork its usable
// area, in screen coordinates: under X the window manager's area for that
// monitor where it publishes one per monitor, else its desktop work area on
// the primary and the whole of every other monitor. Video thread only:
// without video (a headless program) there is no monitor (null, FALSE).
// MonitorFromRect takes the monitor the rectangle overlaps most;
// overlapping none, what the flag says (nearest: the least distance).
// Another flag, a MONITORINFO of another size (MONITORINFOEXW), or
// EnumDisplayMonitors with a DC or a clip fail with a debug line. A handle
// names a display by its place in SDL's list: it holds until the displays
// change.
struct HMONITOR__;
using HMONITOR = HMONITOR__*;
#define MONITOR_DEFAULTTONULL 0x00000000u
#define MONITOR_DEFAULTTOPRIMARY 0x00000001u
#define MONITOR_DEFAULTTONEAREST 0x00000002u
#define MONITORINFOF_PRIMARY 0x00000001u
struct MONITORINFO {
  DWORD cbSize;
  RECT rcMonitor;
  RECT rcWork;
  DWORD dwFlags;
};
HMONITOR MonitorFromRect(const RECT* rect, DWORD flags);
BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info);
struct HDC__;
using MONITORENUMPROC = BOOL (*)(HMONITOR monitor, HDC__* dc, RECT* bounds, LPARAM data);
BOOL EnumDisplayMonitors(HDC__* dc, const RECT* clip, MONITORENUMPROC proc, LPARAM data);

// Show state; WM_SHOWWINDOW is sent on show and hide. Handles SW_HIDE,
// SW_SHOW*, SW_MAXIMIZE, SW_MINIMIZE, SW_RESTORE.
BOOL ShowWindow(HWND hwnd, int cmd);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL IsIconic(HWND hwnd);
// A disabled window's input is dropped.
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
// Both raise the real window (SDL_RaiseWindow); the focus follows SDL.
HWND SetActiveWindow(HWND hwnd);
HWND SetFocus(HWND hwnd);
HWND GetActiveWindow();
HWND GetFocus();
BOOL UpdateWindow(HWND hwnd);

// Texts are UTF-16; the narrow forms use the process code page of crt.h.
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text);
BOOL SetWindowTextA(HWND hwnd, LPCSTR text);
int GetWindowTextW(HWND hwnd, LPWSTR buffer, int capacity);
int GetWindowTextA(HWND hwnd, LPSTR buffer, int capacity);
int GetWindowTextLengthW(HWND hwnd);

// The tree of windows (child records, owners of top-level windows).
HWND GetParent(HWND hwnd);
HWND SetParent(HWND child, HWND newParent);
HWND GetWindow(HWND hwnd, UINT cmd);
BOOL IsChild(HWND parent, HWND hwnd);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);

// Properties on every window; dropped at WM_NCDESTROY.
BOOL SetPropW(HWND hwnd, LPCWSTR name, HANDLE data);
HANDLE GetPropW(HWND hwnd, LPCWSTR name);
HANDLE RemovePropW(HWND hwnd, LPCWSTR name);

// There is no system menu here: null with a debug line.
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
#define SC_CLOSE 0xF060u
#define MF_BYCOMMAND 0x00000000u
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);

// Painting. Window DCs cannot be drawn with GDI here: FillRect answers FALSE
// with a debug line. BeginPaint sends WM_ERASEBKGND when an erase is
// pending, then validates; DefWindowProcW(WM_PAINT) validates too.
struct HDC__;
using HDC = HDC__*;
struct HGDIOBJ__;
using HGDIOBJ = HGDIOBJ__*;
struct HFONT__;
using HFONT = HFONT__*;
using COLORREF = DWORD;
#define RGB(r, g, b)                                                                                \
  (static_cast<COLORREF>((static_cast<BYTE>(r)) | (static_cast<DWORD>(static_cast<BYTE>(g)) << 8) | \
                         (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))
#define GetRValue(c) (static_cast<BYTE>((c)&0xFF))
#define GetGValue(c) (static_cast<BYTE>(((c) >> 8) & 0xFF))
#define GetBValue(c) (static_cast<BYTE>(((c) >> 16) & 0xFF))
#define CLR_INVALID 0xFFFFFFFFu

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
// GetDC(nullptr) is a screen DC that works without a display.
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
COLORREF GetBkColor(HDC dc);  // white until SetBkColor
COLORREF SetBkColor(HDC dc, COLORREF color);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);

// GDI objects as records (no rasterisation).
#define LF_FACESIZE 32
#define DEFAULT_CHARSET 1
#define FW_NORMAL 400
struct LOGFONTW {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  WCHAR lfFaceName[LF_FACESIZE];
};
HFONT CreateFontIndirectW(const LOGFONTW* font);
HBRUSH CreateSolidBrush(COLORREF color);
#define COLOR_BTNFACE 15
#define COLOR_WINDOW 5
// The system brushes are never deleted (DeleteObject ignores them).
HBRUSH GetSysColorBrush(int index);
DWORD GetSysColor(int index);
// Returns the previous object of its kind in the DC.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
// A font answers its LOGFONTW; other objects 0.
int GetObjectW(HGDIOBJ object, int size, LPVOID out);
#define OBJ_BRUSH 2
#define OBJ_FONT 6
// The object of that kind selected into dc; null when none was selected.
HGDIOBJ GetCurrentObject(HDC dc, UINT type);

// Input. Keyboard state as of the last input message taken from the queue.
SHORT GetKeyState(int vk);
SHORT GetAsyncKeyState(int vk);
// WM_CHAR after WM_KEYDOWN only for control characters (Back 8, Tab 9,
// Enter 13, Esc 27, Ctrl+letter 1..26); printable text comes from SDL text
// input as one WM_CHAR per UTF-16 unit.
BOOL TranslateMessage(const MSG* msg);

// Capture and cursor. While a window holds the capture every mouse message
// goes to it, in its client coordinates.
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
#define IDC_ARROW (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32512)))
#define IDC_IBEAM (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32513)))
#define IDC_WAIT (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32514)))
#define IDC_CROSS (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32515)))
#define IDC_SIZENWSE (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32642)))
#define IDC_SIZENESW (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32643)))
#define IDC_SIZEWE (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32644)))
#define IDC_SIZENS (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32645)))
#define IDC_SIZEALL (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32646)))
#define IDC_NO (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32648)))
#define IDC_HAND (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32649)))
// System cursors only (instance null); they work without a display.
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
// SetCursor(nullptr) hides the pointer until a shape is set again.
HCURSOR SetCursor(HCURSOR cursor);
// The display counter: TRUE raises it, FALSE lowers it; the pointer is shown
// while it is 0 or more (it starts at 0). Returns the new count.
int ShowCursor(BOOL show);
// No icon resources here: null.
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
// Warps the pointer; the layer delivers exactly one WM_MOUSEMOVE at the
// target (SDL's own echo is swallowed).
BOOL SetCursorPos(int x, int y);
BOOL GetCursorPos(POINT* point);
UINT GetDoubleClickTime();

// Accelerators (no resources: LoadAcceleratorsW answers null).
#define FVIRTKEY 0x01
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10
struct ACCEL {
  BYTE fVirt;
  WORD key;
  WORD cmd;
};
struct HACCEL__;
using HACCEL = HACCEL__*;
HACCEL CreateAcceleratorTableW(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name);
// A key-down matching an entry sends WM_COMMAND (HIWORD 1, the command) to
// the window and answers non-zero.
int TranslateAcceleratorW(HWND hwnd, HACCEL table, const MSG* msg);

// MDI, minimal: the built-in "MDICLIENT" class is a child record; no frame
// of this system uses MDI and MDI children are not supported here.
// DefFrameProcW is DefWindowProcW: it does not resize the client on WM_SIZE,
// the frame classes place their clients themselves (fill mode).
struct CLIENTCREATESTRUCT {
  HANDLE hWindowMenu;
  UINT idFirstChild;
};
LRESULT DefFrameProcW(HWND hwnd, HWND client, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DefMDIChildProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL TranslateMDISysAccel(HWND client, const MSG* msg);

// Common controls: the built-in "tooltips_class32" keeps its tools and is
// never shown.
void InitCommonControls();
#define TTS_ALWAYSTIP 0x01
#define TTF_SUBCLASS 0x0010u
#define TTM_ADDTOOLW (WM_USER + 50)
#define TTM_DELTOOLW (WM_USER + 51)
#define TTM_NEWTOOLRECTW (WM_USER + 52)
#define TTM_GETTOOLCOUNT (WM_USER + 13)
struct TOOLINFOW {
  UINT cbSize;
  UINT uFlags;
  HWND hwnd;
  UINT_PTR uId;
  RECT rect;
  HINSTANCE hinst;
  LPWSTR lpszText;
  LPARAM lParam;
  void* lpReserved;
};

// Clipboard: one text over SDL's UTF-8 clipboard (kept inside the process by
// the off-screen driver; a store of the layer's own while SDL video does not
// run on the calling thread), read and written as
// CF_UNICODETEXT (UTF-16 units in wchar_t, NUL-ended) or CF_TEXT (CP932, the
// ANSI code page of a Japanese system, whatever crt_setlocale selected;
// characters CP932 lacks read as '?'). Other formats fail with a debug line.
#define CF_TEXT 1
#define CF_UNICODETEXT 13
#define GMEM_FIXED 0x0000u
#define GMEM_MOVEABLE 0x0002u
#define GMEM_ZEROINIT 0x0040u
using HGLOBAL = HANDLE;
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
LPVOID GlobalLock(HGLOBAL memory);
BOOL GlobalUnlock(HGLOBAL memory);
SIZE_T GlobalSize(HGLOBAL memory);
HGLOBAL GlobalFree(HGLOBAL memory);
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// The clipboard keeps the memory (the caller must not free it).
HANDLE SetClipboardData(UINT format, HANDLE memory);
// The memory belongs to the clipboard until it is next emptied or closed.
HANDLE GetClipboardData(UINT format);

// Dropped files (WM_DROPFILES goes only to WS_EX_ACCEPTFILES windows).
struct HDROP__;
using HDROP = HDROP__*;
void DragAcceptFiles(HWND hwnd, BOOL accept);
// index 0xFFFFFFFF: the count; buffer null: the length of that path.
UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR buffer, UINT capacity);
void DragFinish(HDROP drop);

namespace pel {

// The widths of the frame (left, top, right, bottom) that the window manager
// puts around a framed top-level window, for placing one whose rectangle
// (its client area's here) must bring its frame onto a monitor: read from
// the window once it is framed, asked of the window manager before it is
// mapped (at most a quarter of a second), all zero for a window without
// frame. A window manager that tells it only once it frames the window is
// asked after the map: a window shown but not yet on screen goes on screen
// then, where it is. FALSE when none is known: no window manager, one that
// does not tell (twm), another video driver. The window's own thread only.
BOOL GetFrameExtents(HWND hwnd, RECT* extents);

// The display lost to the program: its connection is gone (the X server
// ended, a remote connection dropped), or the server refused a request and
// nothing trapped the error, or the server destroyed a window of ours that
// the program did not (another client destroyed it, or the client it was
// reparented into went away). Xlib reports each from inside the call that
// found it, on whichever thread made it, and nothing on that display can go
// on. The program then
// ends by itself: the dialogs the layer runs (zenity) are ended; the hook
// runs once, on that thread; one line goes to stderr ("<program>: the
// connection to the display was lost", or "<program>: the display refused a
// request: " and Xlib's names for the error and the request, or
// "<program>: its window was destroyed by another client"); the process
// exits with status 1 at once, running no destructors and no atexit
// handlers (they would tear windows down against the display). A hook still
// running after kDisplayLostBoundMs is not waited for. Errors that SDL, Mesa
// or the program trap with a handler of their own around a request stay
// theirs.
//
// The hook's thread may hold any lock of this layer, and other threads may
// be blocked on those: the hook must not touch windows, queues or SDL, nor
// wait for a thread that might wait on the window. Only under the X11 video
// driver; set before or after video starts.
using DisplayLostHook = void (*)();
void SetDisplayLostHook(DisplayLostHook hook);
inline constexpr DWORD kDisplayLostBoundMs = 5000;

}  // namespace pel
