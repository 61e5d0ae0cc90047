// The end after a lost display: the hook once, then one line and status 1
// at once, whatever the hook does. Each case ends a process of its own.
#include "platform/testing.h"
#include "platform/user.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

const std::string kLine = "platform_tests: the connection to the display was lost\n";

void Say(const char* text) {
  if (::write(STDERR_FILENO, text, std::strlen(text)) < 0) std::abort();
}

class DisplayLostTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Neither atexit handlers nor destructors run: they would tear windows down
// against the dead display.
TEST_F(DisplayLostTest, TheHookRunsThenOneLineAndStatusOneWithNothingElse) {
  EXPECT_EXIT(
      {
        pel::SetDisplayLostHook([] { Say("hook ran\n"); });
        std::atexit([] { Say("atexit ran\n"); });
        static struct Witness {
          ~Witness() { Say("destructor ran\n"); }
        } witness;
        pel::EndForLostDisplay();
      },
      ::testing::ExitedWithCode(1), ("^hook ran\n" + kLine + "$").c_str());
}

TEST_F(DisplayLostTest, AHookThatNeverReturnsIsGivenTheBoundAndNoMore) {
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EXIT(
      {
        pel::SetDisplayLostHook([] {
          Say("hook waits\n");
          std::promise<void> never;
          never.get_future().wait();
        });
        pel::EndForLostDisplay();
      },
      ::testing::ExitedWithCode(1), ("^hook waits\n" + kLine + "$").c_str());
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(pel::kDisplayLostBoundMs));
}

// The hook itself ran into the dead display: it cannot finish, so the
// program goes at once instead of waiting out the bound.
TEST_F(DisplayLostTest, AReportFromTheHooksOwnThreadEndsAtOnce) {
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EXIT(
      {
        pel::SetDisplayLostHook([] {
          Say("hook ran\n");
          pel::EndForLostDisplay();
          Say("hook went on\n");
        });
        pel::EndForLostDisplay();
      },
      ::testing::ExitedWithCode(1), ("^hook ran\n" + kLine + "$").c_str());
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(pel::kDisplayLostBoundMs));
}

// Another thread finds the loss too (a wake-up of the window's wait sent
// through the display): it waits for the first report's end.
TEST_F(DisplayLostTest, AReportFromAnotherThreadWaitsForTheFirst) {
  EXPECT_EXIT(
      {
        pel::SetDisplayLostHook([] {
          Say("hook ran\n");
          static std::promise<void> reporting;
          std::thread([] {
            reporting.set_value();
            pel::EndForLostDisplay();
          }).detach();
          reporting.get_future().wait();
          // Time for the other report to arrive; were it to run the hook or
          // end the program, it would show before the hook's end.
          std::this_thread::sleep_for(200ms);
          Say("hook done\n");
        });
        pel::EndForLostDisplay();
      },
      ::testing::ExitedWithCode(1), ("^hook ran\nhook done\n" + kLine + "$").c_str());
}

}  // namespace
