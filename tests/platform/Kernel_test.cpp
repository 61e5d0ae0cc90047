/*
 * Checks debug output, text conversion, and the time, thread and module-name calls. The first
 * debug tests read texts back through pel::DebugCapture, which collects them while it lives. The
 * stderr test uses googletest's own capture instead, and puts the setting it found back at the end
 * because later output depends on it.
 */
#include "platform/crt.h"
#include "platform/kernel.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

TEST(DebugOutput, CaptureReceivesEachTextWholeAndRestoresPreviousSink) {
  pel::DebugCapture outer;
  {
    // While the inner capture lives, outer gets nothing; its end hands the output back. An empty
    // text still counts as one, but a null pointer adds none.
    pel::DebugCapture inner;
    OutputDebugStringA("one\n");
    OutputDebugStringA("");
    OutputDebugStringW(L"\x5148\x624B");  // 先手
    EXPECT_EQ(inner.Texts(), (std::vector<std::string>{"one\n", "", "先手"}));
  }
  OutputDebugStringA("after");
  EXPECT_EQ(outer.Texts(), (std::vector<std::string>{"after"}));
  OutputDebugStringA(nullptr);
  OutputDebugStringW(nullptr);
  EXPECT_EQ(outer.Texts().size(), 1u);
}

TEST(DebugOutput, TextsFromManyThreadsArriveWhole) {
  pel::DebugCapture capture;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      // Each line is one letter 200 times, so a text mixed from two threads would show a second
      // letter. 4 threads with 100 lines make the 400 expected.
      std::string line(200, static_cast<char>('a' + t));
      for (int i = 0; i < 100; ++i) OutputDebugStringA(line.c_str());
    });
  }
  for (auto& th : threads) th.join();
  auto texts = capture.Texts();
  ASSERT_EQ(texts.size(), 400u);
  for (const auto& text : texts) {
    ASSERT_EQ(text.size(), 200u);
    EXPECT_EQ(text.find_first_not_of(text[0]), std::string::npos);
  }
}

TEST(DebugOutput, StderrCopyOnlyWhenAsked) {
  bool was = pel::DebugToStderr();
  for (bool on : {false, true}) {
    pel::SetDebugToStderr(on);
    testing::internal::CaptureStderr();
    OutputDebugStringA("to-stderr-");
    OutputDebugStringW(L"wide\n");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, on ? "to-stderr-wide\n" : "") << "on=" << on;
  }
  pel::SetDebugToStderr(was);
}

TEST(Utf16Utf8, RoundTripAndReplacement) {
  struct Case {
    std::wstring wide;
    std::string utf8;
  } cases[] = {
      {L"abc", "abc"},
      {L"\x5148\x624B", "\xE5\x85\x88\xE6\x89\x8B"},
      {std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}, "\xF0\x9F\x98\x80"},
      {L"\x00E9", "\xC3\xA9"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pel::Utf16ToUtf8(c.wide), c.utf8);
    EXPECT_EQ(pel::Utf8ToUtf16(c.utf8), c.wide);
  }
  // Lone surrogates and broken or truncated UTF-8 become U+FFFD.
  EXPECT_EQ(pel::Utf16ToUtf8(std::wstring{wchar_t(0xDC00), L'a'}),
            "\xEF\xBF\xBD"
            "a");
  EXPECT_EQ(pel::Utf16ToUtf8(std::wstring{L'a', wchar_t(0xD800)}), "a\xEF\xBF\xBD");
  // Each broken byte gets its own mark here, so two bytes give two U+FFFD, where
  // pel::PathFromNative gives one for such a pair.
  EXPECT_EQ(pel::Utf8ToUtf16("\xE5\x85"), std::wstring(2, wchar_t(0xFFFD)));
  EXPECT_EQ(pel::Utf8ToUtf16("\xC0\xAF"), std::wstring(2, wchar_t(0xFFFD)));  // overlong
  EXPECT_EQ(pel::Utf8ToUtf16("\xED\xA0\x80x").back(), L'x');                  // encoded surrogate
  EXPECT_EQ(pel::Utf8ToUtf16("\xF4\x90\x80\x80")[0], wchar_t(0xFFFD));        // above U+10FFFF
}

TEST(Kernel, TimeIdsAndSleep) {
  EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
  DWORD main_id = GetCurrentThreadId();
  DWORD other_id = 0;
  std::thread([&] { other_id = GetCurrentThreadId(); }).join();
  EXPECT_NE(main_id, other_id);

  ULONGLONG t0 = GetTickCount64();
  DWORD d0 = timeGetTime();
  Sleep(30);
  EXPECT_GE(GetTickCount64() - t0, 29u);
  // The cast keeps the difference in 32 bits, so it holds across a wrap of the counter: 0x0000000E
  // - 0xFFFFFFF0 = 30.
  EXPECT_GE(static_cast<DWORD>(timeGetTime() - d0), 29u);
  LARGE_INTEGER f, c1, c2;
  ASSERT_TRUE(QueryPerformanceFrequency(&f));
  ASSERT_TRUE(QueryPerformanceCounter(&c1));
  Sleep(0);
  ASSERT_TRUE(QueryPerformanceCounter(&c2));
  EXPECT_GT(f.QuadPart, 0);
  EXPECT_GE(c2.QuadPart, c1.QuadPart);

  SetLastError(ERROR_ACCESS_DENIED);
  // The last error belongs to a thread: a new one starts at 0 and leaves this thread's value
  // alone.
  std::thread([] { EXPECT_EQ(GetLastError(), 0u); }).join();
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(Kernel, ModuleFileName) {
  char path[4096];
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  ASSERT_GT(n, 0u);
  std::string p(path, n);
  EXPECT_EQ(p.front(), '/');
  EXPECT_NE(p.find("platform_tests"), std::string::npos);
  // The folder keeps its trailing slash: /a/b/platform_tests gives /a/b/.
  EXPECT_EQ(pel::ModuleFolderUtf8(), p.substr(0, p.rfind('/') + 1));

  wchar_t wide[4096];
  // One call counts bytes and the other UTF-16 units, so the two lengths agree only for an ASCII
  // path.
  ASSERT_EQ(GetModuleFileNameW(nullptr, wide, 4096), n);
  EXPECT_EQ(pel::Utf16ToUtf8(std::wstring(wide, n)), p);

  // Too small: cut, terminated, size returned, ERROR_INSUFFICIENT_BUFFER.
  char small[5];
  // Five bytes hold four characters and the terminator, yet the result is 5, which tells a cut
  // name from one that fits.
  EXPECT_EQ(GetModuleFileNameA(nullptr, small, 5), 5u);
  EXPECT_EQ(std::string(small), p.substr(0, 4));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(GetModuleFileNameA(reinterpret_cast<HMODULE>(1), path, sizeof path), 0u);
}

}  // namespace
