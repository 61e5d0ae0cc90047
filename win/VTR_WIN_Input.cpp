/*
 * Keeps one process-wide picture of keys, mouse and buttons, without locking. The Record functions
 * in zzz_ update it from window messages, and the queries read this record rather than the
 * hardware, so they are as recent as the last recorded message.
 */
#include "win/VTR_WIN_Input.h"

#include "platform/kernel.h"

#include <array>
#include <limits>
#include <vector>

namespace VTR::WIN::Input {
namespace {

// Far enough in the past that no interval with it is within a double click.
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::min() / 4;

// Press times in milliseconds, newest first, with kNever in unused places.
struct Button {
  std::vector<std::int64_t> history = std::vector<std::int64_t>(4, kNever);
  bool down = false;
};

struct State {
  std::array<std::uint8_t, 256> keys{};
  Core::Point2<int> mouse{0, 0};
  Core::Point2<int> previous{0, 0};
  bool skipMove = false;
  std::array<Button, 3> buttons;
  std::function<std::int64_t()> clock;
  std::function<UINT()> doubleClick;
};

State& S() {
  static State s;
  return s;
}

std::int64_t Now() {
  if (S().clock) return S().clock();
  LARGE_INTEGER c, f;
  QueryPerformanceCounter(&c);
  QueryPerformanceFrequency(&f);
  // Set on the first call, which therefore returns 0; later times count from there.
  static const std::int64_t start = c.QuadPart;
  return (c.QuadPart - start) * 1000 / f.QuadPart;
}

}  // namespace

bool IsShiftDown() { return S().keys[VK_SHIFT] != 0; }
bool IsControlDown() { return S().keys[VK_CONTROL] != 0; }
Core::Point2<int> GetMousePos() { return S().mouse; }
int GetMouseX() { return S().mouse.x; }
int GetMouseY() { return S().mouse.y; }
int GetMouseMoveX() { return S().mouse.x - S().previous.x; }
int GetMouseMoveY() { return S().mouse.y - S().previous.y; }
bool IsLeftButtonDown() { return S().buttons[0].down; }

// Tests the gaps between neighbouring presses. With a limit of 500, presses at 1000, 1400 and 1800
// make a triple click, while 1000, 1200 and 1800 fail on the gap of 600. The current time plays no
// part, so the answer holds until the next press.
bool IsLeftMultiClick(int count) {
  const auto& h = S().buttons[0].history;
  if (count < 1 || h.size() < static_cast<std::size_t>(count)) return false;
  const std::int64_t d = S().doubleClick ? S().doubleClick() : GetDoubleClickTime();
  for (int i = 0; i + 1 < count; ++i)
    if (h[i] == kNever || h[i + 1] == kNever || h[i] - h[i + 1] > d) return false;
  return h[0] != kNever;
}

// Shrinking drops the oldest presses. The depth is also the highest count IsLeftMultiClick can
// confirm; at 0 it returns false.
void SetClickHistoryDepth(int n) {
  if (n < 0) n = 0;
  for (auto& b : S().buttons) b.history.resize(static_cast<std::size_t>(n), kNever);
}

void SetMousePos(HWND hwnd, int x, int y) {
  POINT p{x, y};
  MapWindowPoints(hwnd, nullptr, &p, 1);
  // Set before the cursor moves, so the resulting move message can be told from the user's.
  // TakeSkipMove clears it.
  S().skipMove = true;
  SetCursorPos(p.x, p.y);
}

bool IsCursorResetMove() { return S().skipMove; }

namespace zzz_ {

void RecordMousePos(LPARAM lParam) {
  S().previous = S().mouse;
  // The casts to short keep the sign: 0xFFF6 is -10, a position left of or above the origin, not
  // 65526.
  S().mouse = Core::Point2<int>(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
}

void RecordButtonDown(int button) {
  if (button < 0 || button > 2) return;
  auto& b = S().buttons[static_cast<std::size_t>(button)];
  // An empty history records nothing.
  if (!b.history.empty()) {
    // Dropping the oldest before inserting keeps the depth constant.
    b.history.pop_back();
    b.history.insert(b.history.begin(), Now());
  }
  b.down = true;
}

void RecordButtonUp(int button) {
  if (button >= 0 && button <= 2) S().buttons[static_cast<std::size_t>(button)].down = false;
}

void RecordKey(WPARAM key, bool down) {
  if (key < S().keys.size()) S().keys[key] = down ? 1 : 0;
}

bool TakeSkipMove() {
  const bool was = S().skipMove;
  S().skipMove = false;
  return was;
}

void SetClockForTest(std::function<std::int64_t()> clock, std::function<UINT()> doubleClickTime) {
  // Starts from a new state, so keys, positions and click history are reset along with the clock.
  State fresh;
  fresh.clock = std::move(clock);
  fresh.doubleClick = std::move(doubleClickTime);
  S() = std::move(fresh);
}

}  // namespace zzz_
}  // namespace VTR::WIN::Input
