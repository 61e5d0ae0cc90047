#include "platform/kernel.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// A child joined to this process by two pipes, as the engine link does it.
struct Child {
  HANDLE toChild = nullptr;  // we write, the child reads (its stdin)
  HANDLE childIn = nullptr;
  HANDLE fromChild = nullptr;  // we read, the child writes (its stdout)
  HANDLE childOut = nullptr;
  PROCESS_INFORMATION pi{};
  BOOL started = FALSE;

  explicit Child(const char* path, const char* cmdline = nullptr, const char* dir = nullptr,
                 DWORD flags = CREATE_NO_WINDOW) {
    EXPECT_TRUE(CreatePipe(&childIn, &toChild, nullptr, 0));
    EXPECT_TRUE(CreatePipe(&fromChild, &childOut, nullptr, 0));
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = childIn;
    si.hStdOutput = childOut;
    std::string cl = cmdline != nullptr ? cmdline : "";
    started = CreateProcessA(path, cmdline != nullptr ? cl.data() : nullptr, nullptr, nullptr, TRUE, flags, nullptr,
                             dir, &si, &pi);
    // Only the child holds its ends now, so its exit breaks the pipes.
    CloseHandle(childIn);
    CloseHandle(childOut);
  }
  ~Child() {
    CloseHandle(toChild);
    CloseHandle(fromChild);
    if (started) {
      pel::WaitOrKillProcess(pi.hProcess, 2000);
      CloseHandle(pi.hProcess);
      CloseHandle(pi.hThread);
    }
  }
  void Write(const std::string& s) {
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(toChild, s.data(), static_cast<DWORD>(s.size()), &n, nullptr));
    ASSERT_EQ(n, s.size());
  }
  // Reads what arrives until `want` bytes came or the pipe broke.
  std::string ReadAll(std::size_t want = SIZE_MAX, std::chrono::milliseconds bound = 5000ms) {
    std::string out;
    const auto end = std::chrono::steady_clock::now() + bound;
    while (out.size() < want && std::chrono::steady_clock::now() < end) {
      DWORD avail = 0;
      if (!PeekNamedPipe(fromChild, nullptr, 0, nullptr, &avail, nullptr)) break;
      if (avail == 0) {
        std::this_thread::sleep_for(1ms);
        continue;
      }
      std::string buf(avail, '\0');
      DWORD got = 0;
      if (!ReadFile(fromChild, buf.data(), avail, &got, nullptr)) break;
      out.append(buf.data(), got);
    }
    return out;
  }
};

TEST(ProcessTest, PipesCarryBytesBothWaysAndBreakWhenTheChildEnds) {
  Child c("/bin/cat");
  ASSERT_TRUE(c.started);
  c.Write("usi\n");
  c.Write(std::string("a\0b\n", 4));
  EXPECT_EQ(c.ReadAll(8), std::string("usi\na\0b\n", 8));
  // Closing the child's input ends cat; its output pipe then breaks.
  CloseHandle(c.toChild);
  c.toChild = nullptr;
  EXPECT_EQ(WaitForSingleObject(c.pi.hProcess, 5000), WAIT_OBJECT_0);
  DWORD avail = 123;
  EXPECT_FALSE(PeekNamedPipe(c.fromChild, nullptr, 0, nullptr, &avail, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BROKEN_PIPE));
  char b;
  DWORD got = 7;
  EXPECT_FALSE(ReadFile(c.fromChild, &b, 1, &got, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BROKEN_PIPE));
  EXPECT_EQ(got, 0u);
  DWORD code = 99;
  EXPECT_TRUE(GetExitCodeProcess(c.pi.hProcess, &code));
  EXPECT_EQ(code, 0u);
}

TEST(ProcessTest, WritingToADeadChildFailsQuietly) {
  Child c("/bin/true");
  ASSERT_TRUE(c.started);
  ASSERT_EQ(WaitForSingleObject(c.pi.hProcess, 5000), WAIT_OBJECT_0);
  // Far more than a pipe holds: must fail, not block or raise SIGPIPE.
  std::string big(1 << 20, 'x');
  DWORD n = 0;
  EXPECT_FALSE(WriteFile(c.toChild, big.data(), static_cast<DWORD>(big.size()), &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_DATA));
}

TEST(ProcessTest, PathIsTakenAsGivenAndNeverThroughAShell) {
  struct Case {
    const char* path;
    DWORD error;
  };
  const Case cases[] = {
      {"/nonexistent/engine", ERROR_FILE_NOT_FOUND},
      {"cat", ERROR_FILE_NOT_FOUND},  // no search along PATH
      {"/bin/true; touch /tmp/pel_never", ERROR_FILE_NOT_FOUND},
      {"/tmp", ERROR_ACCESS_DENIED},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.path);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    const std::size_t before = pel::OpenHandleCount();
    EXPECT_FALSE(
        CreateProcessA(tc.path, nullptr, nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi));
    EXPECT_EQ(GetLastError(), tc.error);
    EXPECT_EQ(pel::OpenHandleCount(), before);
  }
  EXPECT_NE(access("/tmp/pel_never", F_OK), 0);
}

TEST(ProcessTest, CommandLineWordsAndWorkingFolderReachTheChild) {
  // printf prints its arguments; a quoted group stays one word.
  Child c("/usr/bin/printf", "printf \"%s|\" \"two words\" $HOME", "/");
  ASSERT_TRUE(c.started);
  EXPECT_EQ(c.ReadAll(), "two words|$HOME|");
  Child d("/bin/pwd", nullptr, "/usr");
  ASSERT_TRUE(d.started);
  EXPECT_EQ(d.ReadAll(), "/usr\n");
}

TEST(ProcessTest, OnlyTheStandardHandlesReachTheChild) {
  // An unrelated descriptor without close-on-exec must not leak: the child
  // lists its own descriptors.
  int stray = dup(1);
  ASSERT_GE(stray, 3);
  Child c("/bin/ls", "ls /proc/self/fd");
  ASSERT_TRUE(c.started);
  const std::string fds = c.ReadAll();
  close(stray);
  // 0, 1, 2 and the descriptor ls opens to list the folder.
  EXPECT_EQ(fds, "0\n1\n2\n3\n");
}

TEST(ProcessTest, BoundedWaitTimesOutAndCanKill) {
  Child c("/bin/sleep", "sleep 30");
  ASSERT_TRUE(c.started);
  EXPECT_EQ(WaitForSingleObject(c.pi.hProcess, 50), WAIT_TIMEOUT);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(c.pi.hProcess, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_FALSE(pel::WaitOrKillProcess(c.pi.hProcess, 100));
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 5s);
  EXPECT_EQ(WaitForSingleObject(c.pi.hThread, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeProcess(c.pi.hProcess, &code));
  EXPECT_EQ(code, 128u + 9u);
}

TEST(ProcessTest, InfiniteWaitReturnsWhenKilledFromAnotherThread) {
  Child c("/bin/sleep", "sleep 30");
  ASSERT_TRUE(c.started);
  std::thread killer([&] {
    std::this_thread::sleep_for(50ms);
    TerminateProcess(c.pi.hProcess, 1);
  });
  EXPECT_EQ(WaitForSingleObject(c.pi.hProcess, INFINITE), WAIT_OBJECT_0);
  killer.join();
}

// Whether a process runs (a zombie counts as gone), and its process group.
bool IsRunning(pid_t pid, pid_t* group = nullptr) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  // "pid (comm) state ppid pgrp ..."
  std::istringstream rest(line.substr(line.rfind(')') + 1));
  char state = 0;
  long parent = 0, pgrp = 0;
  rest >> state >> parent >> pgrp;
  if (group != nullptr) *group = static_cast<pid_t>(pgrp);
  return state != 'Z' && state != 'X';
}

bool GoneWithin(pid_t pid, std::chrono::milliseconds bound) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (IsRunning(pid)) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// A child in a group of its own takes what it started along, whether it is
// killed or ends by itself; without the flag the program it started would
// be left running.
TEST(ProcessTest, AChildInAGroupOfItsOwnTakesItsGroupAlong) {
  struct Case {
    const char* script;  // prints the pid of the program it leaves running
    bool killed;
  };
  const Case cases[] = {
      {"sh -c \"sleep 30 >/dev/null & echo $!; wait\"", true},
      {"sh -c \"sleep 30 >/dev/null & echo $!\"", false},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.script);
    Child c("/bin/sh", tc.script, nullptr, CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP);
    ASSERT_TRUE(c.started);
    std::string line;
    for (std::string part; line.find('\n') == std::string::npos && !(part = c.ReadAll(1, 2000ms)).empty();)
      line += part;
    const pid_t left = static_cast<pid_t>(std::atol(line.c_str()));
    ASSERT_GT(left, 0) << line;
    pid_t group = 0;
    if (tc.killed) {
      ASSERT_TRUE(IsRunning(left, &group));
      EXPECT_EQ(group, static_cast<pid_t>(GetProcessId(c.pi.hProcess)));
      EXPECT_NE(group, getpgrp());
      EXPECT_FALSE(pel::WaitOrKillProcess(c.pi.hProcess, 0));
    } else {
      EXPECT_EQ(WaitForSingleObject(c.pi.hProcess, 5000), WAIT_OBJECT_0);
    }
    EXPECT_TRUE(GoneWithin(left, 5000ms));
    if (IsRunning(left)) kill(left, SIGKILL);
  }
}

TEST(ProcessTest, ClosedAndForeignHandlesAreRefused) {
  HANDLE r = nullptr, w = nullptr;
  ASSERT_TRUE(CreatePipe(&r, &w, nullptr, 0));
  HANDLE dup = nullptr;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), r, GetCurrentProcess(), &dup, 0, TRUE,
                              DUPLICATE_SAME_ACCESS | DUPLICATE_CLOSE_SOURCE));
  // The source is gone; the duplicate reads what the write end sends.
  DWORD avail = 0;
  EXPECT_FALSE(PeekNamedPipe(r, nullptr, 0, nullptr, &avail, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(w, "hello", 5, &n, nullptr));
  EXPECT_TRUE(PeekNamedPipe(dup, nullptr, 0, nullptr, &avail, nullptr));
  EXPECT_EQ(avail, 5u);
  char buf[8];
  EXPECT_FALSE(PeekNamedPipe(dup, buf, sizeof buf, nullptr, &avail, nullptr));  // no peeking into a buffer
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  EXPECT_TRUE(ReadFile(dup, buf, sizeof buf, &n, nullptr));
  EXPECT_EQ(std::string(buf, n), "hello");
  EXPECT_TRUE(CloseHandle(dup));
  EXPECT_FALSE(CloseHandle(dup));
  EXPECT_FALSE(CloseHandle(nullptr));
  EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
  EXPECT_EQ(WaitForSingleObject(w, 0), WAIT_FAILED);
  // The write end now has no reader.
  EXPECT_FALSE(WriteFile(w, "x", 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_DATA));
  EXPECT_TRUE(CloseHandle(w));
}

}  // namespace

namespace {

TEST(StdHandleTest, StandardHandlesAreStableAndOthersRefused) {
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  EXPECT_NE(in, nullptr);
  EXPECT_NE(in, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetStdHandle(STD_INPUT_HANDLE), in);
  EXPECT_NE(GetStdHandle(STD_OUTPUT_HANDLE), in);
  EXPECT_NE(GetStdHandle(STD_ERROR_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE));
  EXPECT_EQ(GetStdHandle(static_cast<DWORD>(-13)), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// A descriptor kept by its owner: the handle reads and writes it, waits on
// it, and leaves it open when closed; an empty non-blocking one has no data.
TEST(StdHandleTest, HandleOverADescriptorLeavesItOpen) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const HANDLE r = pel::HandleFromDescriptor(fds[0]);
  const HANDLE w = pel::HandleFromDescriptor(fds[1]);
  EXPECT_FALSE(pel::WaitPipeReadable(r, 0));
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(w, "usi\n", 4, &n, nullptr));
  EXPECT_TRUE(pel::WaitPipeReadable(r, 1000));
  char buf[8];
  ASSERT_TRUE(ReadFile(r, buf, sizeof buf, &n, nullptr));
  EXPECT_EQ(std::string(buf, n), "usi\n");
  EXPECT_TRUE(CloseHandle(w));
  EXPECT_EQ(write(fds[1], "x", 1), 1);  // still open
  ASSERT_TRUE(ReadFile(r, buf, sizeof buf, &n, nullptr));
  EXPECT_EQ(n, 1u);
  ASSERT_EQ(fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
  EXPECT_FALSE(ReadFile(r, buf, sizeof buf, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_DATA));
  EXPECT_TRUE(CloseHandle(r));
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
