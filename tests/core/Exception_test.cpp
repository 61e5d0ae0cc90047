/*
 * Checks what an exception carries after being thrown, which handlers catch it and what it writes
 * to the debug output, then the debug printing and buffer formatting functions. A DebugCapture
 * declared first collects the output. Building an exception adds one report and copying it adds
 * another with slightly different wording, so the captured texts also show whether a copy was
 * made.
 */
#include "core/VTR_Core_Exception.h"

#include "platform/kernel.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using VTR::Core::Exception;
using VTR::Core::ExceptionBase;
using VTR::Core::ExceptionCode;

// The space before the colon after Exception marks a newly built exception; CopyReport has none
// there. That one character tells the two kinds of report apart, so it must stay.
std::string FirstReport(const char* file, int line, const std::string& message) {
  return "Vantor: Exception : file(" + std::string(file) + ") line(" + std::to_string(line) + ")\n" + message + "\n";
}
std::string CopyReport(const char* file, int line, const std::string& message) {
  return "Vantor: Exception: file(" + std::string(file) + ") line(" + std::to_string(line) + ")\n" + message + "\n";
}

TEST(Exception, ConstructionReportsOnceAndEmptyMessageEndsInTwoBreaks) {
  pel::DebugCapture capture;
  Exception<std::exception> e("", "src.cpp", 12);
  EXPECT_EQ(capture.Texts(), std::vector<std::string>{"Vantor: Exception : file(src.cpp) line(12)\n\n"});
  EXPECT_STREQ(e.what(), "");
  EXPECT_STREQ(e.File(), "src.cpp");
  EXPECT_EQ(e.Line(), 12);
}

TEST(Exception, CatchByReferenceGivesMessageAndOneReport) {
  pel::DebugCapture capture;
  int line = 0;
  try {
    // The throw has to stay on the very next line, since the expected report uses this number plus
    // one.
    line = __LINE__ + 1;
    throw VTR_CORE_EXCEPTION(std::out_of_range, "nullポインタを参照しました");
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "nullポインタを参照しました");
  }
  // A single report: throwing a temporary and catching it by reference runs no reporting copy.
  EXPECT_EQ(capture.Texts(), std::vector<std::string>{FirstReport(VTR_CORE_FILE, line, "nullポインタを参照しました")});
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wcatch-value"
TEST(Exception, CatchByValueAddsCopyReport) {
  pel::DebugCapture capture;
  try {
    throw Exception<std::exception>("by value", "f.cpp", 7);
  } catch (Exception<std::exception> e) {  // the copy is the point
    EXPECT_STREQ(e.what(), "by value");
  }
  // Initialising the handler's parameter copies the exception, hence the second report.
  EXPECT_EQ(capture.Texts(),
            (std::vector<std::string>{FirstReport("f.cpp", 7, "by value"), CopyReport("f.cpp", 7, "by value")}));
}
#pragma GCC diagnostic pop

TEST(Exception, CatchableAsEveryBase) {
  pel::DebugCapture capture;
  // One chain of handlers would stop at the first match, so each type gets its own try block and a
  // fresh throw. The catch-all swallows what does not match, and the names collect in a fixed
  // order.
  auto caught = [](auto thrower) {
    std::vector<std::string> names;
    try {
      thrower();
    } catch (const std::out_of_range&) {
      names.push_back("out_of_range");
    } catch (...) {}
    try {
      thrower();
    } catch (const std::logic_error&) {
      names.push_back("logic_error");
    } catch (...) {}
    try {
      thrower();
    } catch (const std::exception&) {
      names.push_back("exception");
    } catch (...) {}
    try {
      thrower();
    } catch (const ExceptionBase&) {
      names.push_back("base");
    } catch (...) {}
    try {
      thrower();
    } catch (const Exception<std::exception>&) {
      names.push_back("Exception<exception>");
    } catch (...) {}
    return names;
  };
  // Exception<std::out_of_range> is not caught as Exception<std::exception>, although out_of_range
  // derives from std::exception: template instances do not inherit from each other on that
  // account.
  EXPECT_EQ(caught([] { throw Exception<std::out_of_range>("r", "f", 1); }),
            (std::vector<std::string>{"out_of_range", "logic_error", "exception", "base"}));
  EXPECT_EQ(caught([] { throw Exception<std::exception>("e", "f", 1); }),
            (std::vector<std::string>{"exception", "base", "Exception<exception>"}));
  EXPECT_EQ(caught([] { throw ExceptionCode<std::exception>(5, "c", "f", 1); }),
            (std::vector<std::string>{"exception", "base", "Exception<exception>"}));
}

TEST(Exception, CodeAndThrowSiteSurviveCatching) {
  pel::DebugCapture capture;
  // The int32 step makes the value negative, so widening fills the upper half with ones:
  // 0xFFFFFFFF80070057. Going straight to 64 bits would leave zeros there.
  const std::uint64_t code =
      static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(0x80070057u)));
  try {
    throw ExceptionCode<std::exception>(code, "device lost", "dx.cpp", 99);
  } catch (const ExceptionBase& e) {
    EXPECT_STREQ(e.File(), "dx.cpp");
    EXPECT_EQ(e.Line(), 99);
  }
  try {
    throw VTR_CORE_EXCEPTION_CODE(code, "device lost");
  } catch (const ExceptionCode<std::exception>& e) {
    EXPECT_EQ(e.Code(), 0xFFFFFFFF80070057ull);
    EXPECT_STREQ(e.what(), "device lost");
  }
  // A copy of a code exception reports again and keeps its code.
  capture.Clear();
  ExceptionCode<std::exception> a(3, "m", "x", 1);
  ExceptionCode<std::exception> b(a);
  EXPECT_EQ(b.Code(), 3u);
  EXPECT_EQ(capture.Texts().size(), 2u);
  EXPECT_EQ(capture.Texts()[1], CopyReport("x", 1, "m"));
}

TEST(Exception, MessageWithPercentSignsAndHugeMessageAreSafe) {
  pel::DebugCapture capture;
  // The message must not be used as a format: %s and %n would then look for arguments that do not
  // exist.
  Exception<std::exception> e("100% %s %n", "f", 1);
  EXPECT_EQ(capture.Texts().back(), FirstReport("f", 1, "100% %s %n"));
  std::string huge(10000, 'x');
  Exception<std::exception> h(huge.c_str(), "f", 2);
  EXPECT_EQ(h.what(), huge);
  // The report is cut to 4095 characters, while what() keeps all 10000.
  EXPECT_EQ(capture.Texts().back().size(), 4095u);
}

TEST(DebugPrint, TextIsAFormatWithoutArguments) {
  pel::DebugCapture capture;
  struct Case {
    const char* text;
    const char* printed;
  } cases[] = {
      {"plain\n", "plain\n"},
      {"100%%", "100%"},
      {"ends in %", ""},  // incomplete directive: a bad format
      {"needs %s", ""},   // no argument to take
      {"", ""},
  };
  for (const auto& c : cases) {
    capture.Clear();
    VTR::Core::DebugPrint(c.text);
    // Rejected and empty texts still yield one captured entry, an empty one.
    EXPECT_EQ(capture.Texts(), std::vector<std::string>{c.printed}) << c.text;
    capture.Clear();
    // Widening char by char works because the texts are plain ASCII.
    VTR::Core::DebugPrint(std::wstring(c.text, c.text + std::strlen(c.text)).c_str());
    EXPECT_EQ(capture.Texts(), std::vector<std::string>{c.printed}) << c.text;
  }
  capture.Clear();
  // Passed as an argument, the percent sign is ordinary text.
  VTR::Core::DebugPrintF("%s", "ends in %");
  EXPECT_EQ(capture.Joined(), "ends in %");
}

TEST(DebugPrint, OneValueFormats) {
  pel::DebugCapture capture;
  // This value needs 64 bits; the %I64 forms below must work like the %ll ones.
  VTR::Core::DebugPrint("v=%lld\n", std::int64_t{-5000000000});
  VTR::Core::DebugPrint("x=%I64x\n", std::int64_t{255});
  VTR::Core::DebugPrintUInt("u=%llu\n", 4000000000u);
  VTR::Core::DebugPrintUInt("u=%I64u\n", 7u);
  VTR::Core::DebugPrintF(L"%ls %d %S\n", L"\x5148\x624B", 3, "narrow");
  EXPECT_EQ(capture.Texts(),
            (std::vector<std::string>{"v=-5000000000\n", "x=ff\n", "u=4000000000\n", "u=7\n", "先手 3 narrow\n"}));
}

TEST(FormatToBuffer, ResultsAndCutting) {
  char narrow[VTR::Core::kDebugBufferSize];
  wchar_t wide[VTR::Core::kDebugBufferSize];
  EXPECT_EQ(VTR::Core::FormatToBuffer(narrow, "%d-%s", 42, "x"), 4);
  EXPECT_STREQ(narrow, "42-x");
  EXPECT_EQ(VTR::Core::FormatToBuffer(wide, L"%d-%ls", 42, L"x"), 4);
  EXPECT_STREQ(wide, L"42-x");

  // Over-long results are cut to 4095 characters, never written past.
  std::string long_text(5000, 'n');
  std::wstring long_wide(5000, L'w');
  // Lengths 4095, 4096 and 5000: the first fits exactly, the second loses one character and the
  // third uses the whole source text.
  for (int extra : {0, 1, 905}) {
    size_t len = 4095 + extra;
    EXPECT_EQ(VTR::Core::FormatToBuffer(narrow, "%.*s", static_cast<int>(len), long_text.c_str()), 4095);
    EXPECT_EQ(std::strlen(narrow), 4095u);
    EXPECT_EQ(VTR::Core::FormatToBuffer(wide, L"%.*ls", static_cast<int>(len), long_wide.c_str()), 4095);
    EXPECT_EQ(std::wcslen(wide), 4095u);
  }
  // One below the limit nothing is cut, and the return value is the true length.
  EXPECT_EQ(VTR::Core::FormatToBuffer(narrow, "%.*s", 4094, long_text.c_str()), 4094);
  EXPECT_EQ(VTR::Core::FormatToBuffer(wide, L"%.*ls", 4094, long_wide.c_str()), 4094);

  // A format the formatter rejects: -1 and an empty buffer.
  EXPECT_EQ(VTR::Core::FormatToBuffer(wide, L"bad %"), -1);
  EXPECT_STREQ(wide, L"");
}

}  // namespace
