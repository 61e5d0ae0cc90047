// A real window under Xvfb for the whole-layer check driven by xdotool: it
// prints the messages it receives, one per line, then answers a Yes/No box,
// an Abort/Retry/Ignore box and a save dialog. Mouse moves are printed only
// while the window holds the capture (a drag), once per point; 'W' warps the
// pointer and 'X' prints how many moves came since.
#include "platform/dialogs.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "platform/crt.h"

#include <cstdio>
#include <string>

namespace {

HWND gMain = nullptr;
std::string gLastMove;
int gMovesSinceWarp = 0;

void Line(const std::string& s) {
  std::printf("%s\n", s.c_str());
  std::fflush(stdout);
}

LRESULT Proc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  const bool main = hwnd == gMain;
  const std::string who = main ? "" : "second ";
  switch (msg) {
    case WM_LBUTTONDOWN:
      Line(who + "LBUTTONDOWN");
      SetCapture(hwnd);
      return 0;
    case WM_LBUTTONUP:
      Line(who + "LBUTTONUP");
      ReleaseCapture();
      return 0;
    case WM_MOUSEMOVE: {
      ++gMovesSinceWarp;
      const std::string move =
          "MOVE " + std::to_string(static_cast<SHORT>(LOWORD(l))) + "," + std::to_string(static_cast<SHORT>(HIWORD(l)));
      if (GetCapture() == hwnd && move != gLastMove) Line(who + move);
      gLastMove = move;
      return 0;
    }
    case WM_KEYDOWN:
      if (w == VK_ESCAPE) {
        DestroyWindow(gMain);
        return 0;
      }
      Line(who + "KEYDOWN " + std::to_string(w));
      if (w == 'W') {
        gMovesSinceWarp = 0;
        SetCursorPos(100, 100);
      } else if (w == 'X') {
        Line("MOVES SINCE WARP " + std::to_string(gMovesSinceWarp));
      }
      return 0;
    case WM_CHAR:
      Line(who + "CHAR " + std::to_string(w));
      return 0;
    case WM_MOUSEWHEEL:
      Line(who + "WHEEL " + std::to_string(static_cast<SHORT>(HIWORD(w))));
      return 0;
    case WM_SETFOCUS:
      Line(who + "SETFOCUS");
      return 0;
    case WM_KILLFOCUS:
      Line(who + "KILLFOCUS");
      return 0;
    case WM_DESTROY:
      if (main) PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, w, l);
  }
}

}  // namespace

int main(int argc, char** argv) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = L"PelProbe";
  RegisterClassExW(&wc);
  gMain = CreateWindowExW(0, L"PelProbe", L"PelProbe main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 320, 240, nullptr,
                          nullptr, nullptr, nullptr);
  HWND second = CreateWindowExW(0, L"PelProbe", L"PelProbe second", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 0, 200, 100,
                                nullptr, nullptr, nullptr, nullptr);
  if (gMain == nullptr || second == nullptr) return 1;
  Line("READY");
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  Line("LOOP DONE " + std::to_string(m.wParam));
  const int answer = MessageBoxW(second, L"成りますか？ <b>&</b>", L"確認", MB_YESNO | MB_ICONQUESTION);
  Line("BOX " + std::to_string(answer));
  const int choice =
      MessageBoxW(second, L"設定ファイルのオープンに失敗しました。", L"エラー", MB_ABORTRETRYIGNORE | MB_ICONERROR);
  Line("BOX " + std::to_string(choice));
  wchar_t path[260] = L"";
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFile = path;
  ofn.nMaxFile = 260;
  ofn.lpstrFilter = L"棋譜 (*.ovr)\0*.ovr\0\0";
  ofn.lpstrTitle = L"PelProbe save";
  // The dialog opens in the folder to save in: the script types a bare name,
  // which no path completion can catch.
  const std::wstring folder = argc > 1 ? pel::Utf8ToUtf16(argv[1]) : std::wstring();
  if (!folder.empty()) ofn.lpstrInitialDir = folder.c_str();
  ofn.Flags = OFN_OVERWRITEPROMPT;
  const BOOL saved = GetSaveFileNameW(&ofn);
  Line("SAVE " + std::to_string(saved) + " " + pel::Utf16ToUtf8(path));
  DestroyWindow(second);
  return 0;
}
