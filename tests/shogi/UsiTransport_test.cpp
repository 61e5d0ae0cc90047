#include "shogi/OV_LogFile.h"
#include "shogi/OV_USI_Base.h"
#include "shogi/OV_USI_MessageCache.h"
#include "platform/kernel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Mutex = std::recursive_timed_mutex;

OV::USI_MessageCache NewCache() { return OV::USI_MessageCache(std::make_shared<Mutex>()); }

// Waits until the cache holds n lines (or a bound passes).
bool WaitCount(const OV::USI_MessageCache& c, std::size_t n, std::chrono::milliseconds bound = 3000ms) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (c.Count() < n) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

std::vector<std::string> Drain(OV::USI_MessageCache& c) {
  std::vector<std::string> out;
  std::string s;
  while (c.Pop(s)) out.push_back(s);
  return out;
}

// A pipe made by the platform, as the transport reads and writes it.
struct Pipe {
  HANDLE r = nullptr, w = nullptr;
  Pipe() { EXPECT_TRUE(CreatePipe(&r, &w, nullptr, 0)); }
  ~Pipe() {
    CloseWrite();
    CloseRead();
  }
  void CloseRead() {
    if (r) CloseHandle(r);
    r = nullptr;
  }
  void CloseWrite() {
    if (w) CloseHandle(w);
    w = nullptr;
  }
  void Write(const std::string& s) {
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(w, s.data(), static_cast<DWORD>(s.size()), &written, nullptr));
    ASSERT_EQ(written, s.size());
  }
};

std::string TempPath(const char* name) {
  return std::string(::testing::TempDir()) + "pel_usi_" + name + "_" + std::to_string(GetCurrentProcessId());
}

std::string ReadWhole(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

TEST(UsiMessageCacheTest, CopiesShareOneQueueAndPopLeavesTextOnEmpty) {
  OV::USI_MessageCache a = NewCache();
  OV::USI_MessageCache b = a;
  std::string line = "untouched";
  EXPECT_FALSE(b.Pop(line));
  EXPECT_EQ(line, "untouched");
  a.Push("one");
  a.Push("");
  EXPECT_TRUE(b.HasMessages());
  EXPECT_TRUE(b.Pop(line));
  EXPECT_EQ(line, "one");
  EXPECT_TRUE(a.Pop(line));
  EXPECT_EQ(line, "");
  EXPECT_FALSE(a.HasMessages());
}

TEST(UsiReceiverTest, QueuesLinesAndEndsAfterQuitOnly) {
  Pipe in;
  OV::USI_MessageCache q = NewCache();
  OV::USI_Receiver receiver(q, in.r);
  // Partial lines wait for their line feed; "quit " is not "quit"; a CR
  // before the line feed is no part of the line.
  in.Write("usi\nisre");
  in.Write("ady\r\n\nquit \n");
  ASSERT_TRUE(WaitCount(q, 4));
  in.Write("quit\nafter\n");
  ASSERT_TRUE(WaitCount(q, 5));
  receiver.Join();  // ends by itself after "quit"
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(Drain(q), (std::vector<std::string>{"usi", "isready", "", "quit ", "quit"}));
}

TEST(UsiReceiverTest, EndOfInputIdlesAndStopsPromptly) {
  Pipe in;
  OV::USI_MessageCache q = NewCache();
  auto receiver = std::make_unique<OV::USI_Receiver>(q, in.r);
  in.Write("position startpos\n");
  ASSERT_TRUE(WaitCount(q, 1));
  EXPECT_FALSE(receiver->IsInputEnded());
  in.CloseWrite();
  const auto until = std::chrono::steady_clock::now() + 3s;
  while (!receiver->IsInputEnded() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(receiver->IsInputEnded());
  const auto t0 = std::chrono::steady_clock::now();
  receiver.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 500ms);
}

TEST(UsiReceiverTest, AWaitOnOpenInputEndsAtTheStop) {
  Pipe in;
  OV::USI_MessageCache q = NewCache();
  auto receiver = std::make_unique<OV::USI_Receiver>(q, in.r);
  in.Write("usi\n");
  ASSERT_TRUE(WaitCount(q, 1));
  // The input stays open and silent: the receiver sleeps in its wait, and
  // the stop wakes it.
  std::this_thread::sleep_for(20ms);
  const auto t0 = std::chrono::steady_clock::now();
  receiver.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 500ms);
}

TEST(UsiMessageCacheTest, AWaitEndsOnALineAWakeOrItsTime) {
  OV::USI_MessageCache q = NewCache();
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_FALSE(q.WaitUntil(t0 + 20ms));
  EXPECT_GE(std::chrono::steady_clock::now() - t0, 20ms);
  std::thread pusher([&] {
    std::this_thread::sleep_for(20ms);
    q.Push("readyok");
  });
  EXPECT_TRUE(q.WaitUntil(std::chrono::steady_clock::time_point::max()));
  pusher.join();
  std::string line;
  EXPECT_TRUE(q.Pop(line));
  // A wake before the wait is kept for it, and used up by it.
  q.Wake();
  EXPECT_TRUE(q.WaitUntil(std::chrono::steady_clock::time_point::max()));
  EXPECT_FALSE(q.WaitUntil(std::chrono::steady_clock::now() + 5ms));
}

TEST(UsiReceiverTest, DropsAnOverlongLineAndKeepsTheNext) {
  Pipe in;
  OV::USI_MessageCache q = NewCache();
  OV::USI_Receiver receiver(q, in.r);
  std::thread writer([&] {
    const std::string chunk(64 * 1024, 'x');
    for (std::size_t sent = 0; sent <= OV::USI_Receiver::kMaxLine + chunk.size(); sent += chunk.size()) in.Write(chunk);
    in.Write("\nisready\n");
  });
  ASSERT_TRUE(WaitCount(q, 1, 10000ms));
  writer.join();
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(Drain(q), (std::vector<std::string>{"isready"}));
  receiver.RequestStop();
}

// The limit holds to the byte, however the bytes arrive: a line that comes
// whole in one read is measured as well as one that grows over many.
TEST(UsiLineSplitterTest, TheLineLimitIsExact) {
  const std::size_t limit = OV::USI_LineSplitter::kMaxLine;
  for (const bool oneRead : {true, false}) {
    for (const std::string end : {"\n", "\r\n"}) {
      SCOPED_TRACE(std::string(oneRead ? "one read" : "pieces") + (end.size() == 2 ? ", CRLF" : ", LF"));
      OV::USI_LineSplitter splitter("dropped\n");
      std::vector<std::size_t> lengths;
      const std::string input = std::string(limit + 1, 'x') + end + std::string(limit, 'y') + end + "ok" + end;
      std::string pending;
      const std::size_t piece = oneRead ? input.size() : 64 * 1024;
      for (std::size_t at = 0; at < input.size(); at += piece) {
        pending.append(input, at, piece);
        splitter.Split(pending, [&](const std::string& line) {
          lengths.push_back(line.size());
          return true;
        });
      }
      EXPECT_EQ(lengths, (std::vector<std::size_t>{limit, 2}));
    }
  }
}

TEST(UsiSenderTest, WritesQueuedLinesInOrderPacedAndLogsThem) {
  const std::string logPath = TempPath("sender_log");
  std::remove(logPath.c_str());
  auto log = std::make_shared<OV::LogFile>(Wide(logPath).c_str());
  Pipe out;
  OV::USI_MessageCache q = NewCache();
  q.Push("id name tovik");
  q.Push("usiok");
  q.Push("readyok");
  // One line per pass: the three lines take at least two pauses.
  const auto t0 = std::chrono::steady_clock::now();
  auto sender = std::make_unique<OV::USI_Sender>(q, log, out.w);
  ASSERT_TRUE(sender->WaitDrained(3000ms));
  EXPECT_GE(std::chrono::steady_clock::now() - t0, 35ms);
  log->SetEnabled(false);
  q.Push("bestmove 7g7f");
  ASSERT_TRUE(sender->WaitDrained(3000ms));
  sender.reset();
  log.reset();
  char buf[256];
  DWORD n = 0;
  ASSERT_TRUE(ReadFile(out.r, buf, sizeof buf, &n, nullptr));
  EXPECT_EQ(std::string(buf, n), "id name tovik\nusiok\nreadyok\nbestmove 7g7f\n");
  EXPECT_EQ(ReadWhole(logPath), "S:id name tovik\nS:usiok\nS:readyok\n");
  std::remove(logPath.c_str());
}

TEST(UsiSenderTest, AReaderThatWentAwayDoesNotEndTheProgram) {
  Pipe out;
  out.CloseRead();
  OV::USI_MessageCache q = NewCache();
  OV::USI_Sender sender(q, nullptr, out.w);
  q.Push("info string nobody listens");
  EXPECT_TRUE(sender.WaitDrained(3000ms));
}

TEST(UsiLogFileTest, AppendsBytesAsTheyAreAndRefusesAnUnopenablePath) {
  const std::string path = TempPath("append");
  {
    std::ofstream f(path, std::ios::binary);
    f << "old\n";
  }
  {
    OV::LogFile log(Wide(path).c_str());
    log.Write("S:usi\n");
    log.Write(std::string("a\0b", 3));
  }
  EXPECT_EQ(ReadWhole(path), std::string("old\nS:usi\na\0b", 13));
  std::remove(path.c_str());
  EXPECT_ANY_THROW(OV::LogFile(L"/proc/no_such_folder/usi_log_svr.txt"));
}

TEST(UsiBaseTest, IdleEndpointStartsAndStopsItsThreads) {
  const auto t0 = std::chrono::steady_clock::now();
  {
    OV::USI_Base base(nullptr, std::make_shared<Mutex>(), OV::USI_Io::Idle());
    base.SendQueue().Push("never written");
    EXPECT_FALSE(base.ReceiveQueue().HasMessages());
  }
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 1000ms);
}

}  // namespace
