// user32 subset: window classes, windows as message targets, the per-thread
// message queue and loop, timers.
//
// Every thread that owns a window (or calls a queue function) has one queue.
// - PostMessageW is thread-safe and wakes the owner's loop.
// - SendMessageW on the owning thread calls the window procedure directly
//   (re-entrant); from another thread it blocks the sender until the owner
//   dispatches it inside GetMessageW/PeekMessageW. While blocked, the sender
//   still serves messages sent to its own windows, so two threads sending to
//   each other do not deadlock. A window that is destroyed, or whose thread
//   ends, answers pending sends with 0.
// - GetMessageW order: sent messages (dispatched, not returned), posted
//   messages in order, WM_TIMER (made up on demand, one pending per timer,
//   oldest due first), then WM_QUIT once nothing else is queued.
// - SetTimer with a live id restarts it; KillTimer drops its pending
//   WM_TIMER. Timers belong to the calling thread's queue: a window of
//   another thread is refused (ERROR_ACCESS_DENIED).
//
// Windows created with the parent HWND_MESSAGE are message-only windows:
// they are never drawn and exist only as targets of messages and timers.
#pragma once

#include "platform/win32_types.h"

#ifndef ERROR_ACCESS_DENIED
#define ERROR_ACCESS_DENIED 5L
#endif
#ifndef ERROR_INVALID_PARAMETER
#define ERROR_INVALID_PARAMETER 87L
#endif
#ifndef ERROR_NOT_SUPPORTED
#define ERROR_NOT_SUPPORTED 50L
#endif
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

#define WM_NULL 0x0000u
#define WM_CREATE 0x0001u
#define WM_DESTROY 0x0002u
#define WM_SIZE 0x0005u
#define WM_PAINT 0x000Fu
#define WM_CLOSE 0x0010u
#define WM_QUIT 0x0012u
#define WM_NCCREATE 0x0081u
#define WM_NCDESTROY 0x0082u
#define WM_COMMAND 0x0111u
#define WM_TIMER 0x0113u
#define WM_KEYFIRST 0x0100u
#define WM_KEYLAST 0x0109u
#define WM_MOUSEFIRST 0x0200u
#define WM_MOUSELAST 0x020Eu
#define WM_USER 0x0400u
#define WM_APP 0x8000u

#define PM_NOREMOVE 0x0000u
#define PM_REMOVE 0x0001u
#define PM_NOYIELD 0x0002u

#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_ID (-12)
#define GWLP_USERDATA (-21)

#define HWND_MESSAGE (reinterpret_cast<HWND>(static_cast<LONG_PTR>(-3)))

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

// Only message-only windows (parent HWND_MESSAGE) exist so far; any other
// parent fails with ERROR_NOT_SUPPORTED. WM_NCCREATE, WM_CREATE and WM_SIZE
// are delivered inside the call; FALSE from WM_NCCREATE or -1 from WM_CREATE
// fails the creation.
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

// hwnd null posts to the calling thread's queue (a thread message).
BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageW(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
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
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageW(const MSG* msg);

// hwnd null makes a thread timer whose id is chosen by the call. The
// interval is clamped to USER_TIMER_MINIMUM..USER_TIMER_MAXIMUM.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);
