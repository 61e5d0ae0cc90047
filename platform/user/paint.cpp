// Painting: update regions, WM_PAINT on demand, BeginPaint/EndPaint, and
// the device contexts and GDI objects as records (nothing is rasterised by
// GDI here; drawing goes through Direct3D).
#include "platform/user/internal.h"

#include <algorithm>
#include <atomic>
#include <cstring>

using namespace pel::zzz_;

namespace {

enum class Kind { Dc, Font, Brush };

// One record serves all three kinds, and kind decides which fields mean anything. The selected
// font and brush are held as handles, not pointers into the table.
struct GdiObject {
  Kind kind;
  // DC
  HWND hwnd = nullptr;
  COLORREF bk = RGB(255, 255, 255);
  HGDIOBJ font = nullptr;
  HGDIOBJ brush = nullptr;
  // font
  LOGFONTW logfont{};
  // brush
  COLORREF color = 0;
};

struct GdiTable {
  std::mutex lock;
  std::map<std::uintptr_t, GdiObject> objects;
  // Starts far above the system brushes (1 to 31) and the stock value 0x100, so a handle's number
  // alone tells those from a table entry. DeleteObject relies on this.
  std::uintptr_t next = 0x20000;
};

GdiTable& Gdi() {
  static GdiTable* t = new GdiTable;  // never destroyed, as the window registry
  return *t;
}

// H only sets the handle type returned. Ids go up and are not handed out again after a delete, so
// a stale handle finds nothing instead of a newer object. It takes the table lock itself, and that
// lock is not recursive: do not call it with the lock held.
template <class H>
H NewObject(GdiObject obj) {
  GdiTable& t = Gdi();
  std::lock_guard<std::mutex> guard(t.lock);
  const std::uintptr_t id = t.next;
  t.next += 4;
  t.objects.emplace(id, std::move(obj));
  return reinterpret_cast<H>(id);
}

// The caller holds the table lock for as long as it uses the pointer, since a delete on another
// thread would free the record. A handle of another kind gives null, just as an unknown one does.
GdiObject* FindObjectLocked(const void* handle, Kind kind) {
  auto it = Gdi().objects.find(reinterpret_cast<std::uintptr_t>(handle));
  return it != Gdi().objects.end() && it->second.kind == kind ? &it->second : nullptr;
}

// System brushes are the class-brush values COLOR_* + 1.
bool IsSysBrush(const void* handle) { return reinterpret_cast<std::uintptr_t>(handle) <= 31; }

// Gives the bounding box, not the exact area: 0,0,10,10 with 50,50,60,60 becomes 0,0,60,60. Both
// rectangles must be non-empty, or the result takes in a corner nobody invalidated.
void Unite(RECT& into, const RECT& r) {
  into.left = std::min(into.left, r.left);
  into.top = std::min(into.top, r.top);
  into.right = std::max(into.right, r.right);
  into.bottom = std::max(into.bottom, r.bottom);
}

bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace

namespace pel::zzz_ {

// Changes the record only and wakes no queue, unlike InvalidateRect. An erase already asked for
// stays asked for.
void InvalidateAll(Window& w, bool erase) {
  w.update = RECT{0, 0, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top};
  w.dirty = true;
  w.erase = w.erase || erase;
}

// Chooses the lowest handle, so the answer does not hang on the unordered map's iteration order.
// The window stays dirty, and is found again until BeginPaint or ValidateRect clears its region.
HWND FindPaintable(const std::shared_ptr<Queue>& q, HWND filter) {
  Registry& r = Reg();
  RegLock guard(r.lock);
  HWND best = nullptr;
  for (const auto& [key, w] : r.windows) {
    if (!w->alive || !w->dirty || w->messageOnly || w->queue != q) continue;
    if (filter != nullptr && filter != w->hwnd) continue;
    if (!IsWindowVisible(w->hwnd)) continue;  // a hidden window keeps its region
    if (best == nullptr || key < reinterpret_cast<std::uintptr_t>(best)) best = w->hwnd;
  }
  return best;
}

}  // namespace pel::zzz_

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  RegLock guard(Reg().lock);
  Window* w = FindLocked(hwnd);
  if (w == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (w->messageOnly) return TRUE;
  const RECT client{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  RECT r = rect != nullptr ? *rect : client;
  // Clips to the client area: in a 100 x 100 window, -10,-10,50,50 becomes 0,0,50,50. A rectangle
  // wholly outside comes out empty and succeeds without marking or waking anything.
  r.left = std::max(r.left, client.left);
  r.top = std::max(r.top, client.top);
  r.right = std::min(r.right, client.right);
  r.bottom = std::min(r.bottom, client.bottom);
  if (Empty(r)) return TRUE;
  // A window that is not dirty has a stale or zero update rectangle. Uniting 50,50,60,60 with
  // zeros would stretch the region to 0,0,60,60.
  if (w->dirty)
    Unite(w->update, r);
  else
    w->update = r;
  w->dirty = true;
  w->erase = w->erase || erase != FALSE;
  // Never dispatches: the loop makes up WM_PAINT; wake it if it waits.
  if (w->queue) {
    // The queue lock is taken inside the registry lock, which is the order internal.h demands.
    std::lock_guard<std::mutex> qguard(w->queue->lock);
    Notify(*w->queue);
  }
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  RegLock guard(Reg().lock);
  Window* w = FindLocked(hwnd);
  if (w == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // One rectangle per window: validating any part that covers the region
  // clears it; a partial validation keeps the whole region.
  if (rect == nullptr || (rect->left <= w->update.left && rect->top <= w->update.top &&
                          rect->right >= w->update.right && rect->bottom >= w->update.bottom)) {
    w->dirty = false;
    w->erase = false;
    w->update = RECT{};
  }
  return TRUE;
}

// Only looks: the region stays pending, and the unnamed last argument, the erase request, has no
// effect.
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL) {
  RegLock guard(Reg().lock);
  Window* w = FindLocked(hwnd);
  if (w == nullptr) return FALSE;
  if (rect != nullptr) *rect = w->dirty ? w->update : RECT{};
  return w->dirty ? TRUE : FALSE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
  if (paint == nullptr) return nullptr;
  RECT region{};
  bool erase = false;
  {
    // The region is taken and cleared in one locked step, before any window procedure runs.
    // Whatever the program invalidates while painting then starts a new region instead of being
    // wiped at the end. The block also lets go of the lock before CallProc below, so program code
    // does not run under this guard.
    RegLock guard(Reg().lock);
    Window* w = FindLocked(hwnd);
    if (w == nullptr) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    region = w->dirty ? w->update : RECT{};
    erase = w->erase;
    w->dirty = false;
    w->erase = false;
    w->update = RECT{};
  }
  HDC dc = GetDC(hwnd);
  std::memset(paint, 0, sizeof *paint);
  paint->hdc = dc;
  paint->rcPaint = region;
  // fErase tells the caller the background is still to be erased.
  paint->fErase = erase && CallProc(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0 ? TRUE : FALSE;
  return dc;
}

// Only the DC is left to give back, because BeginPaint has already cleared the region.
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  if (paint != nullptr && paint->hdc != nullptr) ReleaseDC(hwnd, paint->hdc);
  return TRUE;
}

// A null window is accepted and gives a DC tied to none. Each call adds a record that stays in the
// table until ReleaseDC or DeleteDC removes it.
HDC GetDC(HWND hwnd) {
  if (hwnd != nullptr && !IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  GdiObject dc{Kind::Dc};
  dc.hwnd = hwnd;
  return NewObject<HDC>(dc);
}

int ReleaseDC(HWND, HDC dc) {
  GdiTable& t = Gdi();
  std::lock_guard<std::mutex> guard(t.lock);
  return t.objects.erase(reinterpret_cast<std::uintptr_t>(dc)) != 0 ? 1 : 0;
}

HDC CreateCompatibleDC(HDC) { return NewObject<HDC>(GdiObject{Kind::Dc}); }

BOOL DeleteDC(HDC dc) { return ReleaseDC(nullptr, dc) ? TRUE : FALSE; }

COLORREF GetBkColor(HDC dc) {
  std::lock_guard<std::mutex> guard(Gdi().lock);
  GdiObject* o = FindObjectLocked(dc, Kind::Dc);
  return o != nullptr ? o->bk : CLR_INVALID;
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
  std::lock_guard<std::mutex> guard(Gdi().lock);
  GdiObject* o = FindObjectLocked(dc, Kind::Dc);
  if (o == nullptr) return CLR_INVALID;
  const COLORREF old = o->bk;
  o->bk = color;
  return old;
}

int FillRect(HDC, const RECT*, HBRUSH) {
  // The exchange lets just one caller see false, so the message appears once even when threads
  // race here.
  static std::atomic<bool> said{false};
  if (!said.exchange(true)) OutputDebugStringA("FillRect: GDI cannot draw into windows here (draw with Direct3D)\n");
  return FALSE;
}

HFONT CreateFontIndirectW(const LOGFONTW* font) {
  if (font == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  GdiObject o{Kind::Font};
  o.logfont = *font;
  // A caller may fill the whole array without a terminator; this keeps later readers of the name
  // within it.
  o.logfont.lfFaceName[LF_FACESIZE - 1] = L'\0';
  return NewObject<HFONT>(o);
}

HBRUSH CreateSolidBrush(COLORREF color) {
  GdiObject o{Kind::Brush};
  o.color = color;
  return NewObject<HBRUSH>(o);
}

HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index > 30) return nullptr;
  // The added one keeps index 0 from becoming a null handle. Index 30 gives 31, the highest value
  // IsSysBrush accepts, and no table record is made.
  return reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(index + 1));
}

DWORD GetSysColor(int index) {
  switch (index) {
    case COLOR_BTNFACE:
      return RGB(240, 240, 240);
    case COLOR_WINDOW:
      return RGB(255, 255, 255);
    default:
      return 0;
  }
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  std::lock_guard<std::mutex> guard(Gdi().lock);
  GdiObject* d = FindObjectLocked(dc, Kind::Dc);
  if (d == nullptr || object == nullptr) return nullptr;
  HGDIOBJ old = nullptr;
  // The handle carries no kind, so the lookups find it out: font first, then brush. System brushes
  // have no record and are recognised by value.
  if (FindObjectLocked(object, Kind::Font) != nullptr) {
    old = d->font;
    d->font = object;
  } else if (IsSysBrush(object) || FindObjectLocked(object, Kind::Brush) != nullptr) {
    old = d->brush;
    d->brush = object;
  } else {
    return nullptr;
  }
  // A DC's stock object stands for "nothing selected before".
  return old != nullptr ? old : reinterpret_cast<HGDIOBJ>(static_cast<std::uintptr_t>(0x100));
}

BOOL DeleteObject(HGDIOBJ object) {
  if (object == nullptr) return FALSE;
  if (reinterpret_cast<std::uintptr_t>(object) <= 0x100) return TRUE;  // stock objects stay
  GdiTable& t = Gdi();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(object));
  // A DC is refused here; DeleteDC is the way to remove one.
  if (it == t.objects.end() || it->second.kind == Kind::Dc) return FALSE;
  t.objects.erase(it);
  return TRUE;
}

// Answers for fonts only. A null buffer asks for the size needed, and one too small gets nothing
// copied and a result of 0.
int GetObjectW(HGDIOBJ object, int size, LPVOID out) {
  std::lock_guard<std::mutex> guard(Gdi().lock);
  GdiObject* f = FindObjectLocked(object, Kind::Font);
  if (f == nullptr) return 0;
  if (out == nullptr) return static_cast<int>(sizeof(LOGFONTW));
  if (size < static_cast<int>(sizeof(LOGFONTW))) return 0;
  std::memcpy(out, &f->logfont, sizeof(LOGFONTW));
  return static_cast<int>(sizeof(LOGFONTW));
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
  std::lock_guard<std::mutex> guard(Gdi().lock);
  GdiObject* d = FindObjectLocked(dc, Kind::Dc);
  if (d == nullptr) return nullptr;
  switch (type) {
    case OBJ_FONT:
      return d->font;
    case OBJ_BRUSH:
      return d->brush;
    default:
      return nullptr;
  }
}
