#include "platform/dialogs.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ResponderScope {
  ~ResponderScope() {
    pel::SetMessageBoxResponder(nullptr);
    pel::SetFileDialogResponder(nullptr);
  }
};

TEST(Dialog, WithoutResponderBoxesCancelAndDialogsPickNothing) {
  ResponderScope scope;
  EXPECT_EQ(MessageBoxW(nullptr, L"成りますか？", L"確認", MB_YESNO), IDCANCEL);
  EXPECT_EQ(MessageBoxW(nullptr, L"ok only", L"", MB_OK), IDOK);
  wchar_t path[16] = L"keep";
  OPENFILENAMEW ofn{};
  ofn.lpstrFile = path;
  ofn.nMaxFile = 16;
  EXPECT_FALSE(GetOpenFileNameW(&ofn));
  EXPECT_FALSE(GetSaveFileNameW(&ofn));
  EXPECT_EQ(std::wstring(path), L"keep");
}

TEST(Dialog, ResponderAnswersWithTextCaptionAndButtons) {
  ResponderScope scope;
  std::wstring seen;
  UINT seenType = 0;
  pel::SetMessageBoxResponder([&](HWND, const std::wstring& text, const std::wstring& caption, UINT type) {
    seen = caption + L"|" + text;
    seenType = type;
    return IDNO;
  });
  EXPECT_EQ(MessageBoxW(nullptr, L"成りますか？", L"確認", MB_YESNO), IDNO);
  EXPECT_EQ(seen, L"確認|成りますか？");
  EXPECT_EQ(seenType, MB_YESNO);
  // Removing the responder restores the default answer.
  pel::SetMessageBoxResponder(nullptr);
  EXPECT_EQ(MessageBoxW(nullptr, L"x", L"y", MB_YESNO), IDCANCEL);
}

// The settings writers' box: each choice comes back as its own id; with
// nothing to show it, the default is abort (the box has no cancel).
TEST(Dialog, AbortRetryIgnoreAnswersEachChoice) {
  ResponderScope scope;
  EXPECT_EQ(MB_ABORTRETRYIGNORE, 0x2u);
  pel::DebugCapture debug;
  EXPECT_EQ(
      MessageBoxW(nullptr, L"設定ファイルのオープンに失敗しました。", L"エラー", MB_ABORTRETRYIGNORE | MB_ICONERROR),
      IDABORT);
  EXPECT_NE(debug.Joined().find("default answer"), std::string::npos);
  for (int answer : {IDABORT, IDRETRY, IDIGNORE}) {
    UINT seen = 0;
    pel::SetMessageBoxResponder([&](HWND, const std::wstring&, const std::wstring&, UINT type) {
      seen = type;
      return answer;
    });
    EXPECT_EQ(MessageBoxW(nullptr, L"x", L"エラー", MB_ABORTRETRYIGNORE | MB_ICONERROR), answer);
    EXPECT_EQ(seen & 0x0Fu, MB_ABORTRETRYIGNORE);
  }
  EXPECT_EQ(IDABORT, 3);
  EXPECT_EQ(IDRETRY, 4);
  EXPECT_EQ(IDIGNORE, 5);
}

TEST(Dialog, FileDialogsFillTheBufferOnlyWhenThePathFits) {
  ResponderScope scope;
  struct Case {
    bool save;
    std::wstring answer;
    DWORD capacity;
    BOOL result;
    std::wstring buffer;
  };
  const Case cases[] = {
      {true, L"/tmp/a.ovr", 16, TRUE, L"/tmp/a.ovr"},
      {false, L"/tmp/b.ki2", 11, TRUE, L"/tmp/b.ki2"},  // exactly fits with its terminator
      {false, L"/tmp/b.ki2", 10, FALSE, L"old"},        // one short
      {true, L"", 16, FALSE, L"old"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(std::to_string(tc.capacity));
    bool sawSave = !tc.save;
    pel::SetFileDialogResponder([&](bool save, const OPENFILENAMEW& ofn, std::wstring& path) {
      sawSave = save;
      EXPECT_EQ(ofn.nMaxFile, tc.capacity);
      path = tc.answer;
      return true;
    });
    wchar_t buffer[32] = L"old";
    OPENFILENAMEW ofn{};
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = tc.capacity;
    EXPECT_EQ(tc.save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn), tc.result);
    EXPECT_EQ(sawSave, tc.save);
    EXPECT_EQ(std::wstring(buffer), tc.buffer);
  }
  pel::SetFileDialogResponder([](bool, const OPENFILENAMEW&, std::wstring&) { return false; });
  wchar_t buffer[8] = L"old";
  OPENFILENAMEW ofn{};
  ofn.lpstrFile = buffer;
  ofn.nMaxFile = 8;
  EXPECT_FALSE(GetSaveFileNameW(&ofn));
  EXPECT_FALSE(GetOpenFileNameW(nullptr));
}

}  // namespace
