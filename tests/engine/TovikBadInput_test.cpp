// The built tovik program against parameter files and commands that try to
// break it: damaged weights, absurd depths, a memory cap below USI_Hash.
// Each set is written beside a tovik of its own.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "shogi/OV_AI_Param.h"
#include "shogi/OV_EvaluationParam3.h"
#include "shogi/OV_SearchParamV2.h"
#include "shogi/OV_USI_Base.h"
#include "tests/engine/EngineTestProcess.h"

using enginetest::EngineSet;
using enginetest::TovikChild;
using std::chrono::seconds;

namespace {

namespace fs = std::filesystem;

bool Built() { return access(enginetest::TovikPath().c_str(), X_OK) == 0; }

// Whether the process has a shared library of this name mapped.
bool MapsLibrary(pid_t pid, const std::string& name) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find(name) != std::string::npos) return true;
  return false;
}

// "go" is answered with a legal move, "isready" after it too, and "quit"
// ends the process with 0.
void ExpectAnswersAndEnds(TovikChild& tovik, const std::string& go, const char* what) {
  std::string line;
  tovik.Send("position startpos moves 7g7f");
  tovik.Send(go);
  if (go.find("infinite") != std::string::npos || go.find("ponder") != std::string::npos) {
    std::this_thread::sleep_for(seconds(2));
    tovik.Send("stop");
  }
  ASSERT_TRUE(tovik.ReadUntil("bestmove ", line, seconds(60))) << what << ": no bestmove";
  EXPECT_TRUE(enginetest::LegalAfter("startpos moves 7g7f", line.substr(9))) << what << ": " << line;
  tovik.Send("isready");
  EXPECT_TRUE(tovik.ReadUntil("readyok", line, seconds(30))) << what << ": no readyok after the answer";
  EXPECT_EQ(tovik.Quit(seconds(20)), 0) << what << ": tovik did not end after quit";
}

}  // namespace

// NaN and infinite weights (hand edits can leave them) refuse the file,
// with an info line; the default set plays and no search waits on them.
TEST(TovikBadInput, NonFiniteWeightsNeverHangTheSearch) {
  ASSERT_TRUE(Built());
  const float kBad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity()};
  auto eva = OV::EvaluationParam3::Create();
  // Empty squares of every king plane, at every attack level, and the
  // hand weights: every evaluation meets them.
  int k = 0;
  for (auto& king : eva->positionWeights)
    for (auto& square : king)
      for (auto& b : square)
        for (auto& a : b) a[0] = kBad[k++ % 3];
  for (auto& hand : eva->handWeights) hand[0] = kBad[k++ % 3];
  EngineSet set("nan");
  set.Write(*eva, "eva", "ovep");
  set.Write(OV::SearchParamV2(), "sch", "ovsp");
  set.WriteAI(4);
  for (const char* threads : {"1", "4"}) {
    TovikChild tovik(set.Folder());
    ASSERT_TRUE(tovik.Running());
    std::string before;
    ASSERT_TRUE(tovik.Ready(
        "setoption name AI_Name value " + set.Name() + "\nsetoption name ThreadNum value " + threads, &before));
    EXPECT_NE(before.find("not finite"), std::string::npos) << before;
    ExpectAnswersAndEnds(tovik, "go btime 0 wtime 0 byoyomi 1500", "NaN weights");
  }
}

// An AI set that is missing or damaged: an info line names the real file
// and why, and the engine plays with the default set instead of resigning.
TEST(TovikBadInput, AMissingOrDamagedAISetIsNamedAndTheDefaultSetPlays) {
  ASSERT_TRUE(Built());
  const OV::AI_Param whole;
  const std::string bytes(reinterpret_cast<const char*>(&whole), sizeof whole);
  const struct {
    const char* what;
    const char* tag;
    std::string file;  // empty: no file at all
    const char* reason;
  } cases[] = {
      {"missing", "missing", "", "cannot be opened (No such file or directory)"},
      {"half length", "half", bytes.substr(0, bytes.size() / 2), "is cut short (564 bytes where a set has 1128)"},
      {"1000 bytes of text", "text", std::string(1000, 'a'), "is not a parameter set of this kind"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EngineSet set(c.tag);
    const fs::path file = fs::canonical(set.Folder().Path()) / "aip" / (set.Name() + ".ovai");
    if (!c.file.empty()) set.WriteBytes(c.file, "aip", "ovai");
    TovikChild tovik(set.Folder());
    ASSERT_TRUE(tovik.Running());
    std::string before;
    ASSERT_TRUE(tovik.Ready("setoption name AI_Name value " + set.Name(), &before));
    EXPECT_NE(before.find("info string AI file " + file.string() + " " + c.reason), std::string::npos) << before;
    EXPECT_EQ(before.find("eva/.ovep"), std::string::npos) << before;
    ExpectAnswersAndEnds(tovik, "go btime 0 wtime 0 byoyomi 1000", c.what);
  }
}

// Depths read from a search file are held to what the search can take; a
// search without a time limit runs until "stop".
TEST(TovikBadInput, AbsurdDepthsFromAFileAreBounded) {
  ASSERT_TRUE(Built());
  struct Case {
    int depth, quiescence, step;
  } cases[] = {{100000, 5, 1},
               {3, std::numeric_limits<int>::max(), 1},
               {std::numeric_limits<int>::min(), -7, -1},
               {2, 2, std::numeric_limits<int>::max()}};
  for (const Case& c : cases) {
    EngineSet set("depth");
    set.Write(*OV::EvaluationParam3::Create(), "eva", "ovep");
    set.Write(OV::SearchParamV2(0, 2.0f, 0.75f, c.depth, c.quiescence, c.step), "sch", "ovsp");
    set.WriteAI();
    const std::string what = "depth " + std::to_string(c.depth) + ", quiescence " + std::to_string(c.quiescence) +
                             ", step " + std::to_string(c.step);
    for (const char* go : {"go infinite", "go ponder"}) {
      TovikChild tovik(set.Folder());
      ASSERT_TRUE(tovik.Running());
      ASSERT_TRUE(tovik.Ready("setoption name AI_Name value " + set.Name())) << what;
      ExpectAnswersAndEnds(tovik, go, (what + ", " + go).c_str());
    }
  }
}

// USI_Hash far beyond the memory the process may have: the pool keeps what
// it can get and the answer still comes, legal, with an info line.
TEST(TovikBadInput, HashBeyondTheMemoryCapStillAnswers) {
  ASSERT_TRUE(Built());
  // No node limit: the search goes on until the pool meets the cap.
  EngineSet set("hash");
  set.Write(*OV::EvaluationParam3::Create(), "eva", "ovep");
  set.Write(OV::SearchParamV2(), "sch", "ovsp");
  set.WriteAI(2);
  TovikChild tovik(set.Folder());
  ASSERT_TRUE(tovik.Running());
  // Cap the address space a little above what the engine holds before
  // "isready": the node pool is mapped there, and only part of it fits.
  // Its first answer shows it has started (and its sanitizer, if any, has
  // reserved its memory).
  std::string line, before;
  tovik.Send("usi");
  ASSERT_TRUE(tovik.ReadUntil("usiok", line, seconds(30), nullptr, nullptr));
  long vmKb = 0;
  {
    std::ifstream status("/proc/" + std::to_string(tovik.Pid()) + "/status");
    std::string key;
    while (status >> key)
      if (key == "VmSize:") {
        status >> vmKb;
        break;
      }
  }
  ASSERT_GT(vmKb, 0);
  // A sanitized engine takes its memory from shadow ranges it reserves
  // itself, where an address-space cap fails the sanitizer, not the pool.
  if (vmKb > (64l << 20) || MapsLibrary(tovik.Pid(), "libasan"))
    GTEST_SKIP() << "tovik is built with AddressSanitizer (" << (vmKb >> 20)
                 << " GB of address space): a cap cannot work there; run with PEL_BUILD_DIR of a plain build";
  // Room for the evaluation set, the threads and their stacks, and a pool
  // far smaller than the 32 GB asked for.
  const rlim_t cap = static_cast<rlim_t>(vmKb) * 1024 + (256u << 20);
  const rlimit lim{cap, cap};
  ASSERT_EQ(prlimit(tovik.Pid(), RLIMIT_AS, &lim, nullptr), 0);
  ASSERT_TRUE(tovik.Ready("setoption name AI_Name value " + set.Name() +
                          "\nsetoption name USI_Hash value 32768\nsetoption name ThreadNum value 2"));
  tovik.Send("position startpos");
  tovik.Send("go btime 0 wtime 0 byoyomi 12000");
  ASSERT_TRUE(tovik.ReadUntil("bestmove ", line, seconds(60), nullptr, &before)) << "no bestmove";
  EXPECT_TRUE(enginetest::LegalAfter("startpos", line.substr(9))) << line;
  EXPECT_NE(before.find("info string USI_Hash is more than the memory"), std::string::npos) << before;
  EXPECT_EQ(tovik.Quit(), 0);
}

namespace {

// After refusals, an ordinary position is taken and played without a word
// of refusal, and tovik ends cleanly.
void ExpectAnOrdinaryPositionPlayed(TovikChild& tovik) {
  tovik.Send("position startpos moves 7g7f");
  tovik.Send("go btime 0 wtime 0 byoyomi 100");
  std::string line, before;
  ASSERT_TRUE(tovik.ReadUntil("bestmove ", line, seconds(30), nullptr, &before));
  EXPECT_TRUE(enginetest::LegalAfter("startpos moves 7g7f", line.substr(9))) << line;
  EXPECT_EQ(before.find("refused"), std::string::npos) << before;
  EXPECT_EQ(tovik.Quit(), 0);
}

}  // namespace

// Every malformed "position" line is refused with an info line saying what
// is wrong, before the "bestmove resign" of the next "go"; a good line
// afterwards is played again.
TEST(TovikBadInput, MalformedPositionsAreRefusedWithTheReason) {
  ASSERT_TRUE(Built());
  const struct {
    const char* line;
    const char* reason;
  } cases[] = {
      {"position sfen 4k4/9/9/9/4K4 b - 1", "sfen board with fewer than nine rows"},
      {"position sfen 4k4/9/9/9/9/9/9/9/4K4/9 b - 1", "sfen board with more than nine rows"},
      {"position sfen 4k4/9/9/9/9/9/9/9/4K3 b - 1", "sfen row 9 with fewer than nine squares"},
      {"position sfen", "sfen without a board"},
      {"position sfen 4k4/9/9/9/9/9/9/9/4K4", "sfen without a side to move"},
      {"position sfen 4k4/9/9/9/9/9/9/9/4K4 x - 1", "sfen side to move x is neither b nor w"},
      {"position sfen 4k4/9/9/9/9/9/9/9/4K4 b", "sfen without hands"},
      {"position sfen 4kP3/9/9/9/9/9/9/9/4K4 b - 1", "sfen board with P on 4a, where it can never move"},
      {"position sfen 4k4/9/9/9/9/9/9/n8/4K4 w - 1", "sfen board with n on 9h, where it can never move"},
      {"position sfen 4k4/9/9/9/9/9/9/9/4K4 b 2Z 1", "sfen hand with Z, which is no piece"},
      {"position sfen 4k4/9/9/9/9/9/9/9/4K4 b 5G 1", "sfen hand count 5 of G is more than a set holds"},
      {"position sfen 4k4/9/9/9/9/9/9/9/4K4 b K 1", "sfen hand with a king"},
      {"position sfen 4k4/9/9/9/9/9/9/9/4K4 b - x", "sfen move number x is not a number"},
      {"position garbage", "position garbage is neither startpos nor sfen"},
      {"position startpos 7g7f", "startpos followed by 7g7f where moves or the end belongs"},
      {"position", "position without startpos or sfen"},
  };
  TovikChild tovik("/");
  ASSERT_TRUE(tovik.Running());
  ASSERT_TRUE(tovik.Ready());
  std::string line;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    tovik.Send(c.line);
    tovik.Send("go btime 0 wtime 0 byoyomi 100");
    std::string before;
    ASSERT_TRUE(tovik.ReadUntil("bestmove ", line, seconds(30), nullptr, &before));
    EXPECT_EQ(line, "bestmove resign");
    EXPECT_NE(before.find(std::string("info string position refused: ") + c.reason + "\n"), std::string::npos)
        << before;
  }
  ExpectAnOrdinaryPositionPlayed(tovik);
}

namespace {

// "position startpos moves ..." padded with blanks to exactly `bytes`.
std::string PaddedPosition(const std::string& line, std::size_t bytes) {
  return line + std::string(bytes - line.size(), ' ');
}

}  // namespace

// Positions no game can reach and lines tovik cannot read, each for both
// sides: each follows a position that was taken, is refused with its reason
// (quoting no raw byte), and the next "go" resigns instead of answering the
// position before it.
TEST(TovikBadInput, UnreachablePositionsAndUnreadableLinesAreRefused) {
  ASSERT_TRUE(Built());
  const std::size_t limit = OV::USI_LineSplitter::kMaxLine;
  const std::string tooLong = "line longer than " + std::to_string(limit) + " bytes";
  const struct {
    std::string line;
    std::string reason;
  } cases[] = {
      // The king of the side not to move could be taken.
      {"position sfen 4k4/9/9/9/4R4/9/9/9/4K4 b - 1", "sfen position with w in check while b is to move"},
      {"position sfen 4k4/9/9/9/4r4/9/9/9/4K4 w - 1", "sfen position with b in check while w is to move"},
      {"position sfen 4k4/9/3N5/9/9/9/9/9/4K4 b - 1", "sfen position with w in check while b is to move"},
      {"position sfen 4k4/9/9/9/9/9/3n5/9/4K4 w - 1", "sfen position with b in check while w is to move"},
      // Two unpromoted pawns of one side on one file.
      {"position sfen 4k4/9/9/9/4P4/4P4/9/9/4K4 b - 1", "sfen board with two unpromoted P on file 5"},
      {"position sfen 4k4/9/9/p8/9/p8/9/9/4K4 w - 1", "sfen board with two unpromoted p on file 9"},
      // Move tokens that only begin as a move.
      {"position startpos moves 7g7fxyz", "move 7g7fxyz is not a move"},
      {"position startpos moves 7g7f 3c3dxyz", "move 3c3dxyz is not a move"},
      {"position startpos moves 7g7f+x", "move 7g7f+x is not a move"},
      {"position startpos moves 7g7f 3c3d P*5e*", "move P*5e* is not a move"},
      // Raw bytes are quoted escaped.
      {"position startpos moves \xff\xfe", "move \\xff\\xfe is not a move"},
      {"position startpos moves 7g7f \xfe\xff", "move \\xfe\\xff is not a move"},
      // Control bytes other than tab separate nothing: they are quoted escaped.
      {"position startpos moves 7g7f\x07", "move 7g7f\\x07 is not a move"},
      {"position startpos moves 7g7f 3c3d\x08", "move 3c3d\\x08 is not a move"},
      {"position startpos moves 7g7f\a3c3d", "move 7g7f\\x073c3d is not a move"},
      {"position startpos moves 7g7f 3c3d\f2g2f", "move 3c3d\\x0c2g2f is not a move"},
      {"position sfen 4k4/9/9/9/9/9/9/9/4K4 b\x07- 1", "sfen side to move b\\x07- is neither b nor w"},
      {"position sfen 4k4/9/9/9/9/9/9/9/4K4 w\x0b- 1", "sfen side to move w\\x0b- is neither b nor w"},
      // One byte past what tovik reads, for either side's move.
      {PaddedPosition("position startpos moves 7g7f", limit + 1), tooLong},
      {PaddedPosition("position startpos moves 7g7f 3c3d", limit + 1), tooLong},
  };
  TovikChild tovik("/");
  ASSERT_TRUE(tovik.Running());
  ASSERT_TRUE(tovik.Ready());
  std::string line;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line.substr(0, 64));
    tovik.Send("position startpos");
    tovik.Send(c.line);
    tovik.Send("go btime 2000 wtime 2000 byoyomi 0");
    std::string before;
    ASSERT_TRUE(tovik.ReadUntil("bestmove ", line, seconds(30), nullptr, &before));
    EXPECT_EQ(line, "bestmove resign");
    EXPECT_NE(before.find("info string position refused: " + c.reason + "\n"), std::string::npos) << before;
    EXPECT_TRUE(std::all_of(before.begin(), before.end(), [](char ch) {
      return ch == '\n' || (ch >= ' ' && ch < 0x7F);
    })) << before;
  }
  ExpectAnOrdinaryPositionPlayed(tovik);
}

// Positions a game can reach, however unusual, are still played: handicap
// starts, the side to move in check, sides without kings, pawns of both
// sides or a promoted one on one file, fields parted by tabs, and a line of
// exactly the length tovik reads.
TEST(TovikBadInput, ReachablePositionsArePlayed) {
  ASSERT_TRUE(Built());
  const std::size_t limit = OV::USI_LineSplitter::kMaxLine;
  const std::string cases[] = {
      "sfen lnsgkgsn1/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
      "sfen lnsgkgsnl/1r7/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
      "sfen 2sgkgs2/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
      "sfen 4k4/9/9/9/4R4/9/9/9/4K4 w - 1",
      "sfen 4k4/9/9/9/4r4/9/9/9/4K4 b - 1",
      "sfen 4k4/9/3N5/9/9/9/9/9/4K4 w - 1",
      "sfen 9/9/9/9/4R4/9/9/9/4K4 b - 1",
      "sfen 4k4/9/9/9/4r4/9/9/9/9 w - 1",
      "sfen 9/9/4g4/9/9/9/4G4/9/9 b G 1",
      "sfen 4k4/9/4p4/9/9/9/4P4/9/4K4 b - 1",
      "sfen 4k4/9/9/9/4+P4/9/4P4/9/4K4 b - 1",
      "sfen 4k4/9/4p4/9/4+p4/9/9/9/4K4 w - 1",
  };
  TovikChild tovik("/");
  ASSERT_TRUE(tovik.Running());
  ASSERT_TRUE(tovik.Ready());
  std::string line;
  auto expectPlayed = [&](const std::string& sent, const std::string& args) {
    tovik.Send(sent);
    tovik.Send("go btime 2000 wtime 2000 byoyomi 0");
    std::string before;
    ASSERT_TRUE(tovik.ReadUntil("bestmove ", line, seconds(30), nullptr, &before));
    EXPECT_TRUE(enginetest::LegalAfter(args, line.substr(9))) << line;
    EXPECT_EQ(before.find("refused"), std::string::npos) << before;
  };
  for (const std::string& args : cases) {
    SCOPED_TRACE(args);
    expectPlayed("position " + args, args);
  }
  {
    SCOPED_TRACE("tabs between the fields and at the end");
    expectPlayed("position startpos moves 7g7f\t", "startpos moves 7g7f");
    expectPlayed("position\tstartpos\tmoves\t7g7f\t3c3d\t\t", "startpos moves 7g7f 3c3d");
    expectPlayed("position sfen 4k4/9/9/9/9/9/9/9/4K4\tb\t-\t1\t", "sfen 4k4/9/9/9/9/9/9/9/4K4 b - 1");
  }
  SCOPED_TRACE("a line of exactly the longest length");
  expectPlayed(PaddedPosition("position startpos moves 7g7f", limit), "startpos moves 7g7f");
  EXPECT_EQ(tovik.Quit(), 0);
}
