/*
 * Tests the GUI's end of a USI engine link without an engine: the test holds the engine's ends of
 * both pipes, writes lines as an engine would and reads what the server sends. The server's reader
 * turns incoming bytes into lines and passes them to the virtual handlers, which TestServer
 * records under a lock, so tests wait with a deadline before they compare. Lines of both
 * directions also land in the dialogue copy, marked S for sent or C for received plus the engine's
 * id. The last tests need no link and check only the conversion of positions and moves to and from
 * text.
 */
#include "platform/kernel.h"
#include "shogi/OV_Position.h"
#include "shogi/OV_USI_Server.h"

#include <gtest/gtest.h>

#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Mutex = std::recursive_timed_mutex;

// A server without an engine process: the test plays the engine through
// the engine's ends of the two pipes, and records what the handlers got.
class TestServer : public OV::USI_Server {
 public:
  // The null first argument stands for the absent process. A small copyBound lets a test force the
  // dialogue copy to fold its lines.
  explicit TestServer(int id = 0, std::size_t copyBound = OV::USI_MessageCache::kUnbounded)
      : OV::USI_Server(nullptr, std::make_shared<Mutex>(), std::make_shared<Mutex>(),
                       OV::USI_MessageCache(std::make_shared<Mutex>(), copyBound), id) {
    // Started in the body because the reader calls the overrides below: by now lock_ and calls_
    // are constructed and virtual calls reach this class.
    StartReader();
  }
  // The reader has to stop here and not in the base destructor. By then lock_ and calls_ would be
  // gone and the overrides no longer in effect.
  ~TestServer() override { StopReader(); }

  // What the engine writes.
  void EngineWrites(const std::string& bytes) {
    DWORD n = 0;
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_TRUE(WriteFile(EngineOutput(), bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr));
  }
  // What the engine has been sent so far.
  std::string EngineReads() {
    std::string out;
    DWORD avail = 0;
    // Peeking first keeps the read from blocking on an empty pipe. The result is a snapshot that
    // may end in the middle of a line, so tests that send from another thread call this in a loop.
    while (PeekNamedPipe(EngineInput(), nullptr, 0, nullptr, &avail, nullptr) && avail > 0) {
      std::string buf(avail, '\0');
      DWORD got = 0;
      if (!ReadFile(EngineInput(), buf.data(), avail, &got, nullptr)) break;
      out.append(buf.data(), got);
    }
    return out;
  }
  HANDLE EngineIn() const { return EngineInput(); }

  // Returns a copy, so the caller can look through it while the reader keeps recording.
  std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> g(lock_);
    return calls_;
  }
  // Waits until n handler calls were recorded.
  bool WaitCalls(std::size_t n) {
    const auto end = std::chrono::steady_clock::now() + 3s;
    while (Calls().size() < n) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }

  void OnIdName(const std::string& t) override {
    // The base handler stores the name before the call is recorded, so whoever sees the record
    // also finds the engine info filled in. The author and option handlers keep the same order.
    USI_Server::OnIdName(t);
    Add("name[" + t + "]");
  }
  void OnIdAuthor(const std::string& t) override {
    USI_Server::OnIdAuthor(t);
    Add("author[" + t + "]");
  }
  // Records the state of the flag at the time of the call, which shows that it is set before the
  // handler runs.
  void OnUsiOk() override { Add(IsUsiOk() ? "usiok(flag set)" : "usiok(flag not set)"); }
  void OnBestMove(const std::string& m) override { Add("bestmove[" + m + "]"); }
  // Flattens the groups into one string, with bars between words and parentheses around each
  // group: "info depth 3" becomes "info (depth|3)".
  void OnInfo(const OV::USI_InfoGroups& groups) override {
    std::string s = "info";
    for (const auto& g : groups) {
      s += " (";
      for (std::size_t i = 0; i < g.size(); ++i) s += (i ? "|" : "") + g[i];
      s += ")";
    }
    Add(s);
  }
  void OnOption(const std::string& name, const std::string& type, const std::string& value) override {
    USI_Server::OnOption(name, type, value);
    Add("option[" + name + "][" + type + "][" + value + "]");
  }

 private:
  void Add(std::string s) {
    std::lock_guard<std::mutex> g(lock_);
    calls_.push_back(std::move(s));
  }
  std::mutex lock_;
  std::vector<std::string> calls_;
};

// Takes the entries out oldest first and leaves the cache empty, so a second call shows only what
// was added since.
std::vector<std::string> Drain(OV::USI_MessageCache& c) {
  std::vector<std::string> out;
  std::string s;
  while (c.Pop(s)) out.push_back(s);
  return out;
}

TEST(UsiServerTest, CommandsAreWrittenExactly) {
  TestServer server;
  server.SendUsi();
  // No engine line has come in yet, so the built-in rows go out: USI_Hash 32 and USI_Ponder true,
  // followed by "isready".
  server.SendEngineOptions();
  // Every type of row: a text value may be empty, a button goes out only
  // when pressed, and a row of another type without a value is left out.
  OV::USI_OptionMap custom;
  // A row is a value and a type. The rows are filled in out of order on purpose of the comparison
  // below, where they appear sorted by name.
  custom["Clear Hash"] = OV::USI_OptionRow("", "button");
  custom["Reset Learning"] = OV::USI_OptionRow(OV::kUsiButtonPressed, "button");
  custom["Book File"] = OV::USI_OptionRow("my book.db", "filename");
  custom["Eval Dir"] = OV::USI_OptionRow("", "filename");
  custom["Comment"] = OV::USI_OptionRow("", "string");
  custom["Style"] = OV::USI_OptionRow("Normal", "combo");
  custom["Threads"] = OV::USI_OptionRow("4", "spin");
  custom["MultiPV"] = OV::USI_OptionRow("", "spin");
  custom["Use Book"] = OV::USI_OptionRow("false", "check");
  server.SendOptions(custom);
  // The last argument is the byoyomi; at 0 the word is left out of the line altogether.
  server.SendGo(60000, 59000, 0);
  server.SendGo(60000, 59000, 10000);
  server.SendGo(-1, 0, 0);  // as unsigned 32-bit
  server.SendPosition(false, {}, 0);
  server.SendUsiNewGame();
  server.SendQuit();
  // The sends have written their bytes by the time they return, so one read without waiting gets
  // everything.
  EXPECT_EQ(server.EngineReads(),
            "usi\n"
            "setoption name USI_Hash value 32\n"
            "setoption name USI_Ponder value true\n"
            "isready\n"
            "setoption name Book File value my book.db\n"
            "setoption name Comment value <empty>\n"
            "setoption name Eval Dir value <empty>\n"
            "setoption name Reset Learning\n"
            "setoption name Style value Normal\n"
            "setoption name Threads value 4\n"
            "setoption name Use Book value false\n"
            "isready\n"
            "go btime 60000 wtime 59000\n"
            "go btime 60000 wtime 59000 byoyomi 10000\n"
            "go btime 4294967295 wtime 0\n"
            "position startpos\n"
            "usinewgame\n"
            "stop\n"  // still thinking on the last "go"
            "quit\n");
}

TEST(UsiServerTest, PositionLinesCarryTheSfenAndEveryMove) {
  TestServer server(1);
  OV::Position start(OV::kStartEven);
  // The flag true in SendPosition asks for the SFEN of this stored position in place of
  // "startpos", so it has to be set first.
  server.SetStartPosition(start);
  // x 6, y 6 is file 7, rank g, so the first move reads 7g7f. The last two arguments are the side
  // and the promotion.
  const std::vector<OV::Move> two = {OV::Move::Board(6, 6, 6, 5, 0, false), OV::Move::Board(2, 2, 2, 3, 1, false)};
  server.SendPosition(true, two, 0);
  EXPECT_EQ(server.EngineReads(),
            "position sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1 moves 7g7f 3c3d\n");

  // A long game: the line goes whole to the engine and to the copy.
  std::vector<OV::Move> many;
  // Moves run along rank e and wrap at the edge. Each third one promotes, so i = 0 gives 1e2e+ and
  // i = 1 gives 2e3e; legality plays no part in writing the line.
  for (int i = 0; i < 1000; ++i) many.push_back(OV::Move::Board(i % 9, 4, (i + 1) % 9, 4, i & 1, i % 3 == 0));
  std::string read;
  // Reads while the main thread sends, so a line longer than the pipe's room cannot block the
  // sender for good. The string is touched by the main thread only after the join.
  std::thread reader([&] {
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (read.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
      pel::WaitPipeReadable(server.EngineIn(), 10);
      read += server.EngineReads();
    }
  });
  // Discards the copy of the first position line, which leaves the long one as the single entry.
  Drain(server.GetDialogueCopy());
  server.SendPosition(false, many, 0);
  reader.join();
  // The full line has 5358 bytes: 23 for the opening words, 5 for each of 1000 moves with its
  // space, 334 plus signs and the line end.
  ASSERT_GT(read.size(), 5000u);
  EXPECT_EQ(read.rfind("position startpos moves 1e2e+ 2e3e ", 0), 0u) << read.substr(0, 60);
  auto copy = Drain(server.GetDialogueCopy());
  ASSERT_EQ(copy.size(), 1u);
  EXPECT_EQ(copy[0], "S1:" + read);
}

TEST(UsiServerTest, EngineLinesAreUnderstood) {
  struct Case {
    const char* line;
    std::vector<std::string> calls;
  };
  // A best move keeps its first word and drops the ponder move. An option's default runs up to the
  // next keyword, so it may hold spaces, and <empty> becomes an empty value. In "info", the text
  // after "string" stays whole, double spaces included.
  const Case cases[] = {
      {"id name My Engine  2.0", {"name[My Engine  2.0]"}},
      {"id author Foo", {"author[Foo]"}},
      {"usiok", {"usiok(flag set)"}},
      {"bestmove 7g7f ponder 3c3d", {"bestmove[7g7f]"}},
      {"bestmove resign", {"bestmove[resign]"}},
      {"bestmove", {"bestmove[]"}},
      {"option name USI_Hash type spin default 256 min 1 max 1024", {"option[USI_Hash][spin][256]"}},
      {"option name Threads type spin min 1 max 16 default 4", {"option[Threads][spin][4]"}},
      {"option name X type check", {"option[X][check][]"}},
      {"option name Book File type string default <empty>", {"option[Book File][string][]"}},
      {"option name Book File type filename default my books/a.db", {"option[Book File][filename][my books/a.db]"}},
      {"option name Style type combo default Solid Line var Normal var Solid Line",
       {"option[Style][combo][Solid Line]"}},
      {"option name Clear Hash type button", {"option[Clear Hash][button][]"}},
      {"info depth 3 score cp -120 pv 7g7f 3c3d", {"info (depth|3) (score|cp|-120) (pv|7g7f|3c3d)"}},
      {"info nps 1000 score cp 35 string x  y", {"info (nps|1000) (score|cp|35) (string|x  y)"}},
      {"info depth 5 seldepth 9 multipv 2 score mate -3 lowerbound nodes 100 hashfull 12 time 8 currmove 2g2f",
       {"info (depth|5) (seldepth|9) (multipv|2) (score|mate|-3|lowerbound) (nodes|100) (hashfull|12) (time|8) "
        "(currmove|2g2f)"}},
      {"info score mate +", {"info (score|mate|+)"}},
      {"unknown words only", {}},
      {"", {}},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.line);
    TestServer server;
    // The second line is a marker. Lines are handled in order, so once its author call is
    // recorded, the calls of the line under test have been made; the marker is then removed before
    // comparing.
    server.EngineWrites(std::string(tc.line) + "\nid author end\n");
    ASSERT_TRUE(server.WaitCalls(tc.calls.size() + 1));
    auto calls = server.Calls();
    calls.pop_back();
    EXPECT_EQ(calls, tc.calls);
  }
}

TEST(UsiServerTest, OptionsAndIdsReachTheEngineInfo) {
  TestServer server;
  server.EngineWrites(
      "id name Deep Thought 3\r\n"
      "option name USI_Hash type spin default 256\n"
      "option name Use Book type check default false\n"
      "usiok\n");
  // One name, two options and "usiok" make four calls.
  ASSERT_TRUE(server.WaitCalls(4));
  ASSERT_TRUE(server.IsUsiOk());
  const OV::EngineInfo& info = server.GetEngineInfo();
  EXPECT_EQ(info.name, "Deep Thought 3");
  OV::USI_OptionMap expected;
  expected["USI_Hash"] = {"256", "spin"};
  // The engine never offered USI_Ponder, yet the built-in row stays and is sent along; USI_Hash
  // was offered, so 256 replaces the built-in 32.
  expected["USI_Ponder"] = {"true", "check"};
  expected["Use Book"] = {"false", "check"};
  EXPECT_EQ(info.options, expected);
  server.SendEngineOptions();
  EXPECT_EQ(server.EngineReads(),
            "setoption name USI_Hash value 256\n"
            "setoption name USI_Ponder value true\n"
            "setoption name Use Book value false\n"
            "isready\n");
}

TEST(UsiServerTest, ReadsAreSplitJoinedAndCleanedIntoLines) {
  TestServer server(1);
  // Split inside a line end, two lines in one read, a partial line, a NUL
  // byte inside a line, a lone CR.
  server.EngineWrites("id name A\r");
  // The pause gives the reader time to take the first half by itself; without it both writes could
  // arrive as one read and the split would go untested.
  std::this_thread::sleep_for(20ms);
  server.EngineWrites("\nid author B\nid name C");
  std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(server.WaitCalls(2));
  EXPECT_EQ(server.Calls().size(), 2u);  // "id name C" waits for its line end
  // The length is given because the text contains a NUL, at which a plain literal would end. The
  // NUL is dropped, so C, D and E join to CDE, while a CR without LF stays in the line.
  server.EngineWrites(std::string("D\0E\nid name F\rG\n", 16));
  ASSERT_TRUE(server.WaitCalls(4));
  EXPECT_EQ(server.Calls(), (std::vector<std::string>{"name[A]", "author[B]", "name[CDE]", "name[F\rG]"}));
  EXPECT_EQ(Drain(server.GetDialogueCopy()),
            (std::vector<std::string>{"C1:id name A\n", "C1:id author B\n", "C1:id name CDE\n", "C1:id name F\rG\n"}));
}

TEST(UsiServerTest, AnOverlongLineIsDroppedWithoutEndlessGrowth) {
  TestServer server;
  std::thread writer([&] {
    const std::string chunk(32 * 1024, 'x');
    server.EngineWrites("info string ");
    // The loop stops only after more than kMaxLine plus one chunk has been sent, so the line is
    // over the limit whatever its value.
    for (std::size_t sent = 0; sent <= OV::USI_Server::kMaxLine + chunk.size(); sent += chunk.size())
      server.EngineWrites(chunk);
    server.EngineWrites("\nusiok\n");
  });
  // The first recorded call is "usiok": the huge line never reached OnInfo, and its line end let
  // the reader start afresh with the next one.
  ASSERT_TRUE(server.WaitCalls(1));
  writer.join();
  EXPECT_EQ(server.Calls(), (std::vector<std::string>{"usiok(flag set)"}));
}

// The copy for the window may fold what only tells of the search ("info",
// or words the dialogue does not know) once it is full; the lines the
// dialogue answers to stay. With a bound of one byte every foldable line
// folds at once.
TEST(UsiServerTest, TheCopyFoldsOnlyLinesThatTellOfTheSearch) {
  TestServer server(0, 1);
  server.EngineWrites(
      "id name X\n"
      "info depth 1 score cp 3\n"
      "some noise\n"
      "usiok\n"
      "info string usiok\n"
      "option name A type check default true\n"
      "id\n"
      "readyok\n"
      "id author Y\n"
      "bestmove 7g7f\n");
  ASSERT_TRUE(server.WaitCalls(7));  // "some noise", "id" and "readyok" call no recorded handler
  const auto notice = [](std::size_t lines) { return OV::USI_MessageCache::DroppedNotice(lines, "C0:"); };
  // Neighbouring folded lines share one notice, as the first two do, and it stands where they
  // stood, so the order of the dialogue survives. "info string usiok" folds because its first word
  // counts. Draining right after the wait needs each line to be copied before its handler is
  // called.
  EXPECT_EQ(Drain(server.GetDialogueCopy()),
            (std::vector<std::string>{"C0:id name X\n", notice(2), "C0:usiok\n", notice(1),
                                      "C0:option name A type check default true\n", notice(1), "C0:readyok\n",
                                      "S0:usinewgame\n", "C0:id author Y\n", "C0:bestmove 7g7f\n"}));
}

// An engine that writes megabytes of "info" before its best move while
// nobody takes the copy: the copy stays within its bound, and the move is
// played and shown.
TEST(UsiServerTest, AFloodBeforeTheBestMoveKeepsTheCopyBounded) {
  constexpr std::size_t kBound = 256 << 10;
  TestServer server(1, kBound);
  std::thread engine([&] {
    std::string block;
    for (int i = 0; i < 40000; ++i)
      block += "info depth 12 seldepth 20 score cp " + std::to_string(i % 100) + " nodes " + std::to_string(i) +
               " pv 7g7f 3c3d 2g2f\n";
    server.EngineWrites(block);  // some 3 MB
    server.EngineWrites("bestmove 2g2f\n");
  });
  // A guard against a hang only: under the sanitizers on two busy cores the
  // 3 MB take more than half a minute.
  const auto end = std::chrono::steady_clock::now() + 300s;
  // The bound is checked while the flood is running as well as afterwards, since a copy that grew
  // and shrank again would pass a check at the end.
  while (server.Calls().empty() || server.Calls().back() != "bestmove[2g2f]") {
    ASSERT_LT(std::chrono::steady_clock::now(), end) << "no best move";
    EXPECT_LE(server.GetDialogueCopy().Bytes(), kBound);
    std::this_thread::sleep_for(1ms);
  }
  engine.join();
  EXPECT_LE(server.GetDialogueCopy().Bytes(), kBound);
  const std::vector<std::string> copy = Drain(server.GetDialogueCopy());
  // At least one notice, one "info" line and the best move. All entries but the first and last are
  // kept "info" lines, so the notice has to count the rest: a copy of 1002 entries would mean
  // 39000 folded.
  ASSERT_GE(copy.size(), 3u);
  // The notice names the engine whose lines it stands for.
  EXPECT_EQ(copy.front(), OV::USI_MessageCache::DroppedNotice(40000 - (copy.size() - 2), "C1:"));
  // Folding takes the oldest lines first, so the newest one, i = 39999 with 39999 % 100 = 99, is
  // still there.
  EXPECT_EQ(copy[copy.size() - 2], "C1:info depth 12 seldepth 20 score cp 99 nodes 39999 pv 7g7f 3c3d 2g2f\n");
  EXPECT_EQ(copy.back(), "C1:bestmove 2g2f\n");
}

TEST(UsiServerTest, ReadyOkIsAnsweredWithUsiNewGameBeforeTheFlag) {
  TestServer server;
  // An empty map sends no option line, only "isready".
  server.SendOptions({});
  EXPECT_FALSE(server.IsReadyOk());
  server.EngineWrites("readyok\n");
  const auto end = std::chrono::steady_clock::now() + 3s;
  while (!server.IsReadyOk() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
  // "usinewgame" is written before the flag is set, so a caller that waits for the flag can send a
  // position without overtaking it.
  ASSERT_TRUE(server.IsReadyOk());
  server.SendPosition(false, {}, 0);
  EXPECT_EQ(server.EngineReads(), "isready\nusinewgame\nposition startpos\n");
  // The copy shows the dialogue in its order.
  EXPECT_EQ(Drain(server.GetDialogueCopy()),
            (std::vector<std::string>{"S0:isready\n", "C0:readyok\n", "S0:usinewgame\n", "S0:position startpos\n"}));
  // A new "isready" waits for a new "readyok".
  server.SendOptions({});
  EXPECT_FALSE(server.IsReadyOk());
}

TEST(UsiServerTest, LinesFromTwoThreadsNeverInterleave) {
  TestServer server;
  // Each line has 20013 bytes, too long for a pipe write to be atomic by itself. The server has to
  // hold its lock until the whole line is out.
  const std::string a = "info string " + std::string(20000, 'a') + "\n";
  const std::string b = "info string " + std::string(20000, 'b') + "\n";
  constexpr int kEach = 20;
  std::string read;
  std::thread reader([&] {
    const auto end = std::chrono::steady_clock::now() + 10s;
    // Forty lines make 800520 bytes, more than a pipe usually holds, so the senders can finish
    // only while this loop drains them. The deadline ends it if bytes go missing.
    while (read.size() < 2 * kEach * a.size() && std::chrono::steady_clock::now() < end) {
      pel::WaitPipeReadable(server.EngineIn(), 10);
      read += server.EngineReads();
    }
  });
  std::thread ta([&] {
    for (int i = 0; i < kEach; ++i) server.Send(a);
  });
  std::thread tb([&] {
    for (int i = 0; i < kEach; ++i) server.Send(b);
  });
  ta.join();
  tb.join();
  reader.join();
  ASSERT_EQ(read.size(), 2 * kEach * a.size());
  // Both lines have the same length, so cutting at fixed steps hits the line borders, and a mixed
  // line would equal neither.
  for (std::size_t pos = 0; pos < read.size(); pos += a.size()) {
    const std::string line = read.substr(pos, a.size());
    EXPECT_TRUE(line == a || line == b) << "at " << pos;
  }
}

TEST(UsiServerTest, SendingAfterThePipesAreGoneFailsQuietly) {
  TestServer server;
  CloseHandle(server.EngineIn());  // nobody reads any more
  server.SendUsi();
  server.SendQuit();
  // Both commands are in the copy although no engine could read them. There is no "stop" before
  // "quit", as no "go" was sent.
  EXPECT_EQ(server.GetDialogueCopy().Count(), 2u);
}

TEST(UsiServerTest, TheGuiEndNeverReadsStandardInput) {
  // Standard input becomes a pipe holding a line; the link must leave it.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // Keeps the real standard input so that it can be put back for the tests that follow in the same
  // process.
  const int savedIn = dup(0);
  ASSERT_GE(savedIn, 0);
  ASSERT_EQ(dup2(fds[0], 0), 0);
  ASSERT_EQ(write(fds[1], "usi\n", 4), 4);
  {
    TestServer server;
    server.SendUsi();
    // Leaves a reader on the wrong handle time to take the line.
    std::this_thread::sleep_for(60ms);
    EXPECT_FALSE(server.ReceiveQueue().HasMessages());
  }
  int waiting = 0;
  // Asks for the number of unread bytes without consuming them; all 4 bytes of the line must still
  // be there.
  EXPECT_EQ(ioctl(0, FIONREAD, &waiting), 0);
  EXPECT_EQ(waiting, 4);
  dup2(savedIn, 0);
  close(savedIn);
  close(fds[0]);
  close(fds[1]);
}

TEST(UsiTextTest, SfenOfPositions) {
  OV::Position start(OV::kStartEven);
  EXPECT_EQ(OV::USI_Server::MakeSfen(start, 0), "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1");
  EXPECT_EQ(OV::USI_Server::MakeSfen(start, 1), "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1");

  OV::Position p;  // empty board, kings placed by the caller
  p.SquareAt(4, 8) = OV::kKing;
  p.SquareAt(4, 0) = OV::kKing + OV::kSecond;
  // x 0 is file 1, which an SFEN row writes last, so this dragon ends the first row as +r.
  p.SquareAt(0, 0) = OV::kDragon + OV::kSecond;
  p.SquareAt(8, 4) = OV::kProPawn;
  p.HandOf(0).Set(OV::kHandPawn, 2);
  p.HandOf(0).Set(OV::kHandBishop, 1);
  p.HandOf(1).Set(OV::kHandRook, 1);
  p.HandOf(1).Set(OV::kHandPawn, 10);
  // Hands in the usual SFEN order: rook first, the first player's hand first.
  EXPECT_EQ(OV::USI_Server::MakeSfen(p, 0), "4k3+r/9/9/9/+P8/9/9/9/4K4 b B2Pr10p 1");
}

TEST(UsiTextTest, MoveTextsRoundTrip) {
  struct Case {
    OV::Move move;
    const char* text;
  };
  const Case cases[] = {
      {OV::Move::Board(6, 6, 6, 5, 0, false), "7g7f"},  {OV::Move::Board(1, 6, 1, 1, 0, true), "2g2b+"},
      {OV::Move::Board(7, 7, 1, 1, 0, true), "8h2b+"},  {OV::Move::Drop(OV::kHandSilver, 4, 4, 0), "S*5e"},
      {OV::Move::Drop(OV::kHandPawn, 4, 4, 1), "P*5e"}, {OV::Move::Drop(OV::kHandRook, 0, 8, 1), "R*1i"},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.text);
    EXPECT_EQ(OV::USI_Server::MoveToUsiText(tc.move), tc.text);
    OV::Move parsed;
    parsed.bytes[1] = 0;
    // Move text names no side, and drops use a capital letter for both players. The parser takes
    // the side from bit 0 of the move it is given, so that bit has to be set beforehand.
    parsed.bytes[2] = static_cast<std::uint8_t>(tc.move.Side());
    ASSERT_TRUE(OV::USI_Server::UsiTextToMove(tc.text, parsed));
    EXPECT_EQ(parsed, tc.move);
    EXPECT_EQ(OV::USI_Server::MoveToUsiText(parsed), tc.text);
  }
}

TEST(UsiTextTest, TextsThatAreNoMoveAreReported) {
  // Words such as "win" and "resign", texts cut short, and ranks beyond i are all refused, so a
  // caller has to handle resignation before parsing.
  for (const char* text : {"", "win", "7g", "7g7", "P*", "resign", "9z9y"}) {
    SCOPED_TRACE(text);
    OV::Move m;
    EXPECT_FALSE(OV::USI_Server::UsiTextToMove(text, m));
  }
  // The side bit is kept, promotion and drop are cleared first.
  OV::Move m = OV::Move::Drop(OV::kHandGold, 1, 1, 1);
  // Sets the promotion bit on top of the drop kind, so that both leftovers would spoil the
  // comparison if parsing did not clear them.
  m.bytes[2] |= 2;
  ASSERT_TRUE(OV::USI_Server::UsiTextToMove("7g7f", m));
  EXPECT_EQ(m, OV::Move::Board(6, 6, 6, 5, 1, false));
}

}  // namespace
