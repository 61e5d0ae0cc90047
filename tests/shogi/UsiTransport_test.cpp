#include "shogi/OV_LogFile.h"
#include "shogi/OV_USI_Base.h"
#include "shogi/OV_USI_MessageCache.h"
#include "platform/kernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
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

using Keep = OV::USI_MessageCache::Keep;

// Past its bound a queue folds its oldest foldable lines, each run into one
// notice where the run stood; every other line stays, in order, and the
// newest foldable lines are the ones left.
TEST(UsiMessageCacheTest, ABoundedQueueFoldsItsOldestFoldableLinesOnly) {
  const auto info = [](int i) {
    char text[32];
    std::snprintf(text, sizeof text, "C0:info %03d\n", i);  // 13 bytes
    return std::string(text);
  };
  const std::size_t infoCost = 13 + OV::USI_MessageCache::kLineOverhead;
  OV::USI_MessageCache q(nullptr, 10 * infoCost);
  q.Push("S0:go\n");
  for (int i = 0; i < 100; ++i) q.Push(info(i), Keep::IfRoom);
  q.Push("C0:bestmove 7g7f\n");
  for (int i = 100; i < 200; ++i) {
    q.Push(info(i), Keep::IfRoom);
    ASSERT_LE(q.Bytes(), 10 * infoCost) << "after line " << i;
  }
  // go 70 + notice 64 + bestmove 81 + notice 64: room for 6 of 77 bytes.
  std::vector<std::string> expected{"S0:go\n", OV::USI_MessageCache::DroppedNotice(100), "C0:bestmove 7g7f\n",
                                    OV::USI_MessageCache::DroppedNotice(94)};
  for (int i = 194; i < 200; ++i) expected.push_back(info(i));
  EXPECT_EQ(Drain(q), expected);
  EXPECT_EQ(q.Bytes(), 0u);
  EXPECT_EQ(OV::USI_MessageCache::DroppedNotice(94), "(94 lines dropped: the reader fell behind)\n");

  // The notices of a queue say whose lines they stand for, in every copy of
  // it; one line is "1 line". Room for two lines and a notice, not three.
  OV::USI_MessageCache named(nullptr, 3 * infoCost - 10);
  OV::USI_MessageCache copy = named;
  named.SetNoticePrefix("C1:");
  for (int i = 0; i < 3; ++i) named.Push(info(i), Keep::IfRoom);
  EXPECT_EQ(Drain(copy), (std::vector<std::string>{"C1:(1 line dropped: the reader fell behind)\n", info(1), info(2)}));

  // Lines that must stay are never folded, even past the bound.
  OV::USI_MessageCache kept(nullptr, 1);
  for (int i = 0; i < 50; ++i) kept.Push(info(i));
  EXPECT_EQ(kept.Count(), 50u);
  // A queue without a bound folds nothing.
  OV::USI_MessageCache open = NewCache();
  for (int i = 0; i < 5000; ++i) open.Push(info(i), Keep::IfRoom);
  EXPECT_EQ(open.Count(), 5000u);
}

// An engine's flood into a queue drained slowly: the queue never holds more
// than its bound, every best move comes out in order, and each info line is
// either shown or counted in a notice.
TEST(UsiMessageCacheTest, AFloodStaysWithinTheBoundAndLosesNoBestMove) {
  constexpr std::size_t kBound = 64 << 10;
  constexpr int kLines = 200000, kEvery = 1000;
  OV::USI_MessageCache q(std::make_shared<Mutex>(), kBound);
  std::atomic<bool> done{false};
  std::atomic<int> pushed{0};
  std::atomic<std::size_t> worst{0};
  std::thread engine([&] {
    for (int i = 0; i < kLines; ++i, ++pushed) {
      q.Push("C0:info depth 12 score cp " + std::to_string(i) + " pv 7g7f 3c3d\n", Keep::IfRoom);
      if (i % kEvery == kEvery - 1) q.Push("C0:bestmove " + std::to_string(i) + "\n");
      worst = std::max<std::size_t>(worst, q.Bytes());
    }
    done = true;
  });
  std::vector<std::string> bestMoves;
  std::size_t infos = 0, folded = 0;
  int lastInfo = -1;
  bool ordered = true;
  std::string line;
  const auto take = [&] {
    if (line.rfind("C0:bestmove ", 0) == 0) {
      bestMoves.push_back(line);
    } else if (line.rfind("C0:info ", 0) == 0) {
      ++infos;
      const int n = std::stoi(line.substr(std::strlen("C0:info depth 12 score cp ")));
      ordered = ordered && n > lastInfo;
      lastInfo = n;
    } else {
      std::size_t n = 0;
      ASSERT_EQ(std::sscanf(line.c_str(), "(%zu line", &n), 1) << line;
      ASSERT_EQ(line, OV::USI_MessageCache::DroppedNotice(n));
      folded += n;
    }
  };
  // The window starts late (far more than the bound is waiting by then) and
  // goes at its own pace: a few hundred lines, then a pause.
  while (pushed < kLines / 10 && !done) std::this_thread::sleep_for(1ms);
  while (!done) {
    for (int i = 0; i < 300 && q.Pop(line); ++i) take();
    std::this_thread::sleep_for(1ms);
  }
  engine.join();
  while (q.Pop(line)) take();
  EXPECT_LE(worst.load(), kBound);
  EXPECT_TRUE(ordered);
  EXPECT_EQ(infos + folded, static_cast<std::size_t>(kLines));
  EXPECT_GT(folded, 0u) << "the flood never filled the queue";
  ASSERT_EQ(bestMoves.size(), static_cast<std::size_t>(kLines / kEvery));
  for (std::size_t k = 0; k < bestMoves.size(); ++k)
    EXPECT_EQ(bestMoves[k], "C0:bestmove " + std::to_string((k + 1) * kEvery - 1) + "\n");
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

// An over-long line is dropped, and its head stands in its place behind the
// mark no read line can start with, so the dialogue can answer it in turn.
TEST(UsiReceiverTest, DropsAnOverlongLineLeavingItsMarkAndKeepsTheNext) {
  Pipe in;
  OV::USI_MessageCache q = NewCache();
  OV::USI_Receiver receiver(q, in.r);
  const std::string start = "position startpos moves 7g7f";
  std::thread writer([&] {
    in.Write("isready\n" + start);
    const std::string chunk(64 * 1024, ' ');
    for (std::size_t sent = 0; sent <= OV::USI_Receiver::kMaxLine + chunk.size(); sent += chunk.size()) in.Write(chunk);
    in.Write("\ngo\n");
  });
  ASSERT_TRUE(WaitCount(q, 3, 10000ms));
  writer.join();
  std::this_thread::sleep_for(30ms);
  const std::string head =
      OV::USI_Receiver::kOverlongMark + start + std::string(OV::USI_LineSplitter::kOverlongHead - start.size(), ' ');
  EXPECT_EQ(Drain(q), (std::vector<std::string>{"isready", head, "go"}));
  receiver.RequestStop();
}

// The limit holds to the byte, however the bytes arrive: a line that comes
// whole in one read is measured as well as one that grows over many, and
// either way the head of a dropped line comes in its place.
TEST(UsiLineSplitterTest, TheLineLimitIsExact) {
  const std::size_t limit = OV::USI_LineSplitter::kMaxLine;
  const std::size_t head = OV::USI_LineSplitter::kOverlongHead;
  for (const bool oneRead : {true, false}) {
    for (const std::string end : {"\n", "\r\n"}) {
      SCOPED_TRACE(std::string(oneRead ? "one read" : "pieces") + (end.size() == 2 ? ", CRLF" : ", LF"));
      OV::USI_LineSplitter splitter("dropped\n");
      std::vector<std::string> seen;
      const std::string input = std::string(limit + 1, 'x') + end + std::string(limit, 'y') + end + "ok" + end;
      std::string pending;
      const std::size_t piece = oneRead ? input.size() : 64 * 1024;
      for (std::size_t at = 0; at < input.size(); at += piece) {
        pending.append(input, at, piece);
        splitter.Split(
            pending,
            [&](const std::string& line) {
              seen.push_back(std::to_string(line.size()) + " " + line.substr(0, 1));
              return true;
            },
            [&](const std::string& dropped) { seen.push_back("dropped " + dropped); });
      }
      EXPECT_EQ(seen,
                (std::vector<std::string>{"dropped " + std::string(head, 'x'), std::to_string(limit) + " y", "2 o"}));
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
