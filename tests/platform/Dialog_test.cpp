#include "platform/dialogs.h"
#include "platform/dialogs/zenity.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

// A name typed without an extension gets the one of the filter the person
// chose, as the Windows save dialog gives it when lpstrDefExt is set.
TEST(Dialog, ASavedNameWithoutExtensionGetsTheChosenFiltersExtension) {
  ResponderScope scope;
  const wchar_t kRecords[] = L"OVR\0*.ovr\0KI2\0*.ki2\0";
  const wchar_t kAll[] = L"All\0*.*\0";
  const wchar_t kText[] = L"Text\0*.txt;*.log\0";
  struct Case {
    bool save;
    const wchar_t* filter;
    const wchar_t* defExt;
    DWORD given;   // nFilterIndex the caller passes
    DWORD opens;   // the filter the dialog opens on
    DWORD chosen;  // the filter the person ends on (0: leaves it)
    std::wstring typed;
    std::wstring result;
  };
  const Case cases[] = {
      {true, kRecords, L"*", 0, 1, 0, L"/d/mygame", L"/d/mygame.ovr"},
      {true, kRecords, L"*", 0, 1, 2, L"/d/mygame", L"/d/mygame.ki2"},
      {true, kRecords, L"*", 2, 2, 0, L"/d/mygame", L"/d/mygame.ki2"},
      {true, kRecords, L"*", 7, 1, 0, L"/d/mygame", L"/d/mygame.ovr"},
      {true, kRecords, L"*", 0, 1, 1, L"/d/upper.KI2", L"/d/upper.KI2"},
      {true, kRecords, L"*", 0, 1, 1, L"/d/game.old", L"/d/game.old"},
      {true, kRecords, L"*", 0, 1, 2, L"/d.x/mygame", L"/d.x/mygame.ki2"},
      {true, kRecords, nullptr, 0, 1, 2, L"/d/mygame", L"/d/mygame"},
      {true, kAll, L"*", 0, 1, 0, L"/d/mygame", L"/d/mygame"},
      {true, kAll, L"txt", 0, 1, 0, L"/d/mygame", L"/d/mygame.txt"},
      {true, kText, L"*", 0, 1, 0, L"/d/notes", L"/d/notes.txt"},
      {true, nullptr, L"txt", 0, 0, 0, L"/d/notes", L"/d/notes.txt"},
      {false, kRecords, L"*", 0, 1, 2, L"/d/mygame", L"/d/mygame"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.typed + L" filter " + std::to_wstring(tc.chosen));
    DWORD opened = 99;
    pel::SetFileDialogResponder([&](bool, OPENFILENAMEW& ofn, std::wstring& path) {
      opened = ofn.nFilterIndex;
      if (tc.chosen != 0) ofn.nFilterIndex = tc.chosen;
      path = tc.typed;
      return true;
    });
    wchar_t buffer[64] = L"";
    OPENFILENAMEW ofn{};
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = 64;
    ofn.lpstrFilter = tc.filter;
    ofn.nFilterIndex = tc.given;
    ofn.lpstrDefExt = tc.defExt;
    ofn.Flags = tc.save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST;
    ASSERT_TRUE(tc.save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn));
    EXPECT_EQ(opened, tc.opens);
    EXPECT_EQ(std::wstring(buffer), tc.result);
    EXPECT_EQ(ofn.nFilterIndex, tc.chosen != 0 ? tc.chosen : tc.opens);
  }
  // The completed name must still fit the buffer.
  pel::SetFileDialogResponder([](bool, OPENFILENAMEW&, std::wstring& path) {
    path = L"/d/abcdef";
    return true;
  });
  wchar_t small[11] = L"old";
  OPENFILENAMEW ofn{};
  ofn.lpstrFile = small;
  ofn.nMaxFile = 11;
  ofn.lpstrFilter = kRecords;
  ofn.lpstrDefExt = L"*";
  EXPECT_FALSE(GetSaveFileNameW(&ofn));
  EXPECT_EQ(std::wstring(small), L"old");
}

// The dialog asked about the name as typed; an existing file under the
// completed name is overwritten only when the person says so, and "No"
// brings the dialog back with that name.
TEST(Dialog, ACompletedNameOfAnExistingFileIsOverwrittenOnlyAfterAsking) {
  ResponderScope scope;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("pel_dialog_overwrite_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "mygame.ovr") << "old";
  const std::wstring typed = (dir / "mygame").wstring(), existing = (dir / "mygame.ovr").wstring();
  struct Case {
    DWORD flags;
    std::size_t names;                  // times the person gives the name; then cancels
    std::vector<int> answers;           // to the overwrite question, in turn
    std::vector<std::wstring> offered;  // names the dialog proposes, in turn
    std::wstring result;                // empty: cancelled
  };
  const Case cases[] = {
      {OFN_OVERWRITEPROMPT, 1, {IDYES}, {L""}, existing},
      {OFN_OVERWRITEPROMPT, 2, {IDNO, IDYES}, {L"", existing}, existing},
      {OFN_OVERWRITEPROMPT, 1, {IDNO}, {L"", existing}, L""},
      // Not asked: the caller did not want it.
      {0, 1, {}, {L""}, existing},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.answers.size() * 10 + tc.names);
    std::vector<std::wstring> offered, questions;
    pel::SetFileDialogResponder([&](bool, OPENFILENAMEW& ofn, std::wstring& path) {
      offered.push_back(ofn.lpstrFile);
      path = typed;
      return offered.size() <= tc.names;
    });
    std::size_t asked = 0;
    pel::SetMessageBoxResponder([&](HWND, const std::wstring& text, const std::wstring& caption, UINT type) {
      questions.push_back(caption + L"|" + text);
      EXPECT_EQ(type & 0x0Fu, MB_YESNO);
      return asked < tc.answers.size() ? tc.answers[asked++] : IDNO;
    });
    wchar_t buffer[512] = L"";
    OPENFILENAMEW ofn{};
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = 512;
    ofn.lpstrFilter = L"OVR\0*.ovr\0KI2\0*.ki2\0";
    ofn.lpstrDefExt = L"*";
    ofn.Flags = tc.flags;
    EXPECT_EQ(GetSaveFileNameW(&ofn), tc.result.empty() ? FALSE : TRUE);
    EXPECT_EQ(std::wstring(buffer), tc.result);
    EXPECT_EQ(offered, tc.offered);
    EXPECT_EQ(questions.size(), tc.answers.size());
    for (const std::wstring& q : questions)
      EXPECT_EQ(q, L"名前を付けて保存|mygame.ovr は既に存在します。\n上書きしますか？");
  }
  // A completed name that does not exist yet is not asked about.
  std::filesystem::remove(dir / "mygame.ovr");
  pel::SetMessageBoxResponder([](HWND, const std::wstring&, const std::wstring&, UINT) {
    ADD_FAILURE() << "asked about a new file";
    return IDNO;
  });
  pel::SetFileDialogResponder([&](bool, OPENFILENAMEW&, std::wstring& path) {
    path = typed;
    return true;
  });
  wchar_t buffer[512] = L"";
  OPENFILENAMEW ofn{};
  ofn.lpstrFile = buffer;
  ofn.nMaxFile = 512;
  ofn.lpstrFilter = L"OVR\0*.ovr\0KI2\0*.ki2\0";
  ofn.lpstrDefExt = L"*";
  ofn.Flags = OFN_OVERWRITEPROMPT;
  EXPECT_TRUE(GetSaveFileNameW(&ofn));
  EXPECT_EQ(std::wstring(buffer), existing);
  std::filesystem::remove_all(dir);
}

// zenity's environment. On an X display GDK is told to use it (in a Wayland
// session it would take the compositor, where no dialog can be tied to an X
// window), whatever GDK_BACKEND said; elsewhere ours is passed on as it is.
TEST(Dialog, ZenityIsPutOnOurXDisplay) {
  char display[] = "DISPLAY=:1", wayland[] = "WAYLAND_DISPLAY=wayland-0", backend[] = "GDK_BACKEND=wayland",
       similar[] = "GDK_BACKENDS=a";
  struct Case {
    std::vector<char*> given;
    bool onX11;
    std::vector<std::string> passed;
  };
  const Case cases[] = {
      {{display, wayland, nullptr}, true, {"DISPLAY=:1", "WAYLAND_DISPLAY=wayland-0", "GDK_BACKEND=x11"}},
      {{backend, display, similar, nullptr}, true, {"DISPLAY=:1", "GDK_BACKENDS=a", "GDK_BACKEND=x11"}},
      {{backend, display, nullptr}, false, {"GDK_BACKEND=wayland", "DISPLAY=:1"}},
      {{nullptr}, true, {"GDK_BACKEND=x11"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.onX11);
    EXPECT_EQ(pel::zzz_::ZenityEnvironment(c.given.data(), c.onX11), c.passed);
  }
}

// zenity as the dialog: a stand-in on PATH notes its arguments and gives a
// name. GTK's patterns heed case where Windows' do not, so each letter is
// given in both cases; the filter the dialog opens on comes first (GTK
// starts on the first), and it is the one whose extension a bare name gets.
// Without a title of the program's the dialog has the one Windows gives it;
// without an owner window it is attached to none.
TEST(Dialog, ZenityGetsCaseBlindFiltersAndTheOpeningOneFirst) {
  ResponderScope scope;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("pel_dialog_zenity_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path args = dir / "args";
  {
    std::ofstream script(dir / "zenity");
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << args.string() << "'\necho '"
           << (dir / "mygame").string() << "'\n";
  }
  std::filesystem::permissions(dir / "zenity", std::filesystem::perms::owner_all);
  struct EnvScope {
    std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    std::string display = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
    bool hadDisplay = std::getenv("DISPLAY") != nullptr;
    ~EnvScope() {
      setenv("PATH", path.c_str(), 1);
      if (hadDisplay)
        setenv("DISPLAY", display.c_str(), 1);
      else
        unsetenv("DISPLAY");
    }
  } env;
  setenv("PATH", (dir.string() + ":" + env.path).c_str(), 1);
  setenv("DISPLAY", ":99", 1);
  struct Case {
    bool save;
    DWORD given;
    std::vector<std::string> filters;
    std::wstring result;
    std::string title;
  };
  const Case cases[] = {
      {true,
       0,
       {"--file-filter=OVR | *.[oO][vV][rR]", "--file-filter=KI2 | *.[kK][iI]2"},
       (dir / "mygame.ovr").wstring(),
       "--title=名前を付けて保存"},
      {true,
       2,
       {"--file-filter=KI2 | *.[kK][iI]2", "--file-filter=OVR | *.[oO][vV][rR]"},
       (dir / "mygame.ki2").wstring(),
       "--title=名前を付けて保存"},
      {false,
       2,
       {"--file-filter=KI2 | *.[kK][iI]2", "--file-filter=OVR | *.[oO][vV][rR]"},
       (dir / "mygame").wstring(),
       "--title=開く"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.given);
    SCOPED_TRACE(tc.save);
    wchar_t buffer[512] = L"";
    OPENFILENAMEW ofn{};
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = 512;
    ofn.lpstrFilter = L"OVR\0*.ovr\0KI2\0*.ki2\0";
    ofn.nFilterIndex = tc.given;
    ofn.lpstrDefExt = L"*";
    ofn.Flags = OFN_OVERWRITEPROMPT;
    ASSERT_TRUE(tc.save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn));
    EXPECT_EQ(std::wstring(buffer), tc.result);
    std::ifstream in(args);
    std::vector<std::string> filters, titles, attached;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("--file-filter=", 0) == 0) filters.push_back(line);
      if (line.rfind("--title=", 0) == 0) titles.push_back(line);
      if (line.rfind("--attach", 0) == 0 || line == "--modal") attached.push_back(line);
    }
    EXPECT_EQ(filters, tc.filters);
    EXPECT_EQ(titles, std::vector<std::string>{tc.title});
    EXPECT_TRUE(attached.empty());
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
