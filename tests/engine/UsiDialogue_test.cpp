// The engine's USI dialogue, driven through pipes in the test process.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/OVE_Params.h"
#include "engine/OVE_UsiManager.h"
#include "engine/OV_USI_ClientText.h"
#include "platform/testing.h"
#include "tests/engine/EngineTestDialogue.h"

using enginetest::LineReader;
using enginetest::TempEngineFolder;

namespace {

class Dialogue : public ::testing::Test {
 protected:
  void Start(bool withParams = true) {
    folder_ = std::make_unique<TempEngineFolder>(withParams);
    ASSERT_EQ(pipe(in_), 0);
    ASSERT_EQ(pipe(out_), 0);
    engineIo_ = OV::USI_Io{pel::HandleFromDescriptor(in_[0]), pel::HandleFromDescriptor(out_[1])};
    engine_ = std::make_unique<OVE::UsiManager>(engineIo_, folder_->Wide());
    // A grid server here takes any free port: the protocol's port is
    // left to the test of two engine processes.
    engine_->SetGridPort(gridPort_);
    reader_ = std::make_unique<LineReader>(out_[0]);
    ASSERT_TRUE(engine_->Start());
  }

  void TearDown() override {
    if (engine_) {
      close(in_[1]);
      in_[1] = -1;
      engine_.reset();
    }
    for (HANDLE h : {engineIo_.input, engineIo_.output})
      if (h) CloseHandle(h);
    for (int fd : {in_[0], in_[1], out_[0], out_[1]})
      if (fd >= 0) close(fd);
  }

  void Send(const std::string& line) { enginetest::WriteLine(in_[1], line); }

  int gridPort_ = 0;

  std::string Next() {
    std::string line;
    EXPECT_TRUE(reader_->Read(line)) << "no line from the engine";
    return line;
  }

  // Sends "isready" and returns what came before "readyok".
  std::string Sync() {
    Send("isready");
    std::string line, before;
    EXPECT_TRUE(reader_->ReadUntil("readyok", line, &before));
    return before;
  }

  std::string BestMove() {
    std::string line;
    EXPECT_TRUE(reader_->ReadUntil("bestmove ", line));
    return line.substr(9);
  }

  // Ends the dialogue and waits for its thread; the state may be read afterwards.
  void Quit() {
    Send("quit");
    engine_->Join();
  }

  std::unique_ptr<TempEngineFolder> folder_;
  OV::USI_Io engineIo_ = OV::USI_Io::Idle();
  int in_[2] = {-1, -1};
  int out_[2] = {-1, -1};
  std::unique_ptr<OVE::UsiManager> engine_;
  std::unique_ptr<LineReader> reader_;
};

// Is the text a legal move of the side to move after the "position" arguments?
bool LegalAfter(const std::string& positionArgs, const std::string& move) {
  OV::zzz_::Lexer lex(positionArgs + " " + move, OV::zzz_::Lexer::ShiftJIS, false);
  lex.SetupWordSyntax();
  OV::zzz_::PositionCommand cmd;
  std::string problem;
  return OV::zzz_::ReadPositionCommand(lex, cmd, problem);
}

}  // namespace

TEST_F(Dialogue, UsiAnswersSevenLinesUsiokLast) {
  Start();
  Send("usi");
  const char* expected[] = {
      "id name Pelmora",
      "id author Kavdrel",
      "option name AI_Name type string default default",
      "option name ServerAddress type string default localhost",
      "option name GridMode type string default No",
      "option name ThreadNum type string default 1",
      "usiok",
  };
  for (const char* e : expected) EXPECT_EQ(Next(), e);
  EXPECT_EQ(Sync(), "");
  Quit();
  const std::string log = folder_->Log();
  EXPECT_EQ(log.rfind("\n*** start ***\nS:usi\n", 0), 0u) << log;
  EXPECT_NE(log.find("S:id name Pelmora\nS:id author Kavdrel\n"), std::string::npos);
  EXPECT_NE(log.find("S:quit\n"), std::string::npos);
  EXPECT_EQ(log.substr(log.size() - 12), "*** end ***\n");
}

TEST_F(Dialogue, IsReadyBuildsAFreshAIEachTime) {
  Start();
  EXPECT_EQ(Sync(), "");
  EXPECT_EQ(Sync(), "");
  Quit();
  const std::string log = folder_->Log();
  size_t n = 0;
  for (size_t at = log.find("AI Build (game_count:0, thread_max:1)\n"); at != std::string::npos;
       at = log.find("AI Build", at + 1))
    ++n;
  EXPECT_EQ(n, 2u);
  ASSERT_NE(engine_->AI(), nullptr);
  EXPECT_TRUE(engine_->AI()->HasEvaluation());
  EXPECT_EQ(engine_->PoolBytes(), 256ll << 20);
}

TEST_F(Dialogue, OptionsTakenIgnoredAndRefused) {
  Start();
  // A second AI set in the engine folder, which AI_Name switches to.
  OV::AI_Param strong(1.0f, 5.0f, 5, 100000, 4321, "default", 1);
  folder_->Save(strong, "aip/strong.ovai");
  struct Case {
    const char* line;
    const char* info;  // expected start of an "info string" reply, or nullptr
  };
  const Case cases[] = {
      {"setoption name ThreadNum value 16", nullptr},
      {"setoption name ThreadNum value 0", "info string ThreadNum"},
      {"setoption name ThreadNum value 17", "info string ThreadNum"},
      {"setoption name ThreadNum value many", "info string ThreadNum"},
      {"setoption name ThreadNum", "info string ThreadNum"},
      {"setoption name USI_Hash value 32", nullptr},
      {"setoption name USI_Hash value 0", "info string USI_Hash"},
      {"setoption name USI_Hash value 99999999999", "info string USI_Hash"},
      {"setoption name USI_Hash value x", "info string USI_Hash"},
      {"setoption name ServerAddress value 10.0.0.5 extra", nullptr},
      {"setoption name GridMode value server", nullptr},
      {"setoption name GridMode value No", nullptr},
      {"setoption name USI_Ponder value true", nullptr},
      {"setoption name AI_Name value ../strong", "info string AI_Name"},
      {"setoption name AI_Name value strong", nullptr},
      {"setoption", nullptr},
  };
  for (const Case& c : cases) {
    Send(c.line);
    const std::string before = Sync();
    if (c.info)
      EXPECT_EQ(before.rfind(c.info, 0), 0u) << c.line << " gave: " << before;
    else
      EXPECT_EQ(before, "") << c.line;
  }
  Quit();
  EXPECT_EQ(engine_->ThreadNum(), 16);
  EXPECT_EQ(engine_->UsiHash(), 32);
  EXPECT_EQ(engine_->PoolBytes(), 32ll << 20);
  EXPECT_EQ(engine_->ServerAddress(), "10.0.0.5");
  EXPECT_FALSE(engine_->GridModeOn());
  EXPECT_EQ(engine_->GridRole(), 1);
  EXPECT_EQ(engine_->AIName(), "strong");
  // The last "isready" loaded the strong set from the engine's folder.
  ASSERT_NE(engine_->AI(), nullptr);
  EXPECT_EQ(engine_->AI()->Param().maxThinkMs, 4321);
}

// A number option takes only a whole decimal integer in its range; anything
// else is refused with a line naming the option, the value and the range,
// and the value before it stays.
TEST_F(Dialogue, NumberOptionsTakeOnlyWholeDecimalsInRange) {
  Start();
  struct Case {
    const char* name;
    const char* value;
    bool taken;
    int64_t threads, hash;  // the values afterwards
  };
  const Case cases[] = {
      {"USI_Hash", "64", true, 1, 64},
      {"USI_Hash", "1e9", false, 1, 64},
      {"USI_Hash", "4096xyz", false, 1, 64},
      {"USI_Hash", "4096;", false, 1, 64},
      {"USI_Hash", "0x100", false, 1, 64},
      {"USI_Hash", "0", false, 1, 64},
      {"USI_Hash", "-1", false, 1, 64},
      {"USI_Hash", "32769", false, 1, 64},
      {"USI_Hash", "99999999999999999999999", false, 1, 64},
      {"USI_Hash", "", false, 1, 64},
      {"USI_Hash", "+", false, 1, 64},
      {"USI_Hash", "32768", true, 1, 32768},
      {"USI_Hash", "0016", true, 1, 16},
      {"ThreadNum", "4", true, 4, 16},
      {"ThreadNum", "0", false, 4, 16},
      {"ThreadNum", "17", false, 4, 16},
      {"ThreadNum", "-1", false, 4, 16},
      {"ThreadNum", "2147483648", false, 4, 16},
      {"ThreadNum", "2^31", false, 4, 16},
      {"ThreadNum", "8.0", false, 4, 16},
      {"ThreadNum", "+16", true, 16, 16},
      {"ThreadNum", "1", true, 1, 16},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.name) + " \"" + c.value + "\"";
    Send(std::string("setoption name ") + c.name + " value " + c.value);
    Send("usi");
    std::string line, before;
    ASSERT_TRUE(reader_->ReadUntil("usiok", line, &before)) << what;
    const size_t info = before.find("info string");
    if (c.taken) {
      EXPECT_EQ(info, std::string::npos) << what << " gave: " << before;
    } else {
      ASSERT_EQ(info, 0u) << what << " gave: " << before;
      const std::string range = c.name == std::string("ThreadNum") ? "1..16" : "1..32768";
      const std::string text = before.substr(0, before.find('\n'));
      EXPECT_EQ(text.rfind(std::string("info string ") + c.name + " " + c.value + " ", 0), 0u) << text;
      EXPECT_NE(text.find(range), std::string::npos) << text;
    }
    // The dialogue thread has handled the option before it answered "usi".
    EXPECT_EQ(engine_->ThreadNum(), c.threads) << what;
    EXPECT_EQ(engine_->UsiHash(), c.hash) << what;
  }
  Quit();
}

TEST_F(Dialogue, AiNameReloadReadsFromTheEngineFolder) {
  Start();
  OV::AI_Param strong(1.0f, 5.0f, 5, 100000, 2468, "default", 1);
  folder_->Save(strong, "aip/strong.ovai");
  Send("setoption name AI_Name value strong");
  Sync();
  // With an AI, the option rereads the record in place, from the engine's
  // folder (the working directory holds no aip folder).
  Send("setoption name AI_Name value default");
  Send("usi");
  std::string line;
  ASSERT_TRUE(reader_->ReadUntil("usiok", line));
  Quit();
  EXPECT_EQ(engine_->AIName(), "default");
  EXPECT_EQ(engine_->AI()->Param().maxThinkMs, OV::AI_Param::kDefaultMaxThinkMs);
}

TEST_F(Dialogue, PositionAndGoAnswerALegalMove) {
  Start();
  Sync();
  const char* positions[] = {
      "startpos",
      "startpos moves 7g7f",
      "startpos moves 7g7f 3c3d 8h2b+",
      "sfen 4k4/9/9/9/9/9/9/9/4K4 b G 1",
      "sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1 moves 3c3d",
  };
  for (const char* p : positions) {
    Send(std::string("position ") + p);
    Send("go btime 0 wtime 0 byoyomi 1000");
    const std::string move = BestMove();
    const std::string args =
        std::string(p).find("moves") == std::string::npos ? std::string(p) + " moves" : std::string(p);
    EXPECT_TRUE(LegalAfter(args, move)) << p << " answered " << move;
  }
  // Mated: no legal move.
  Send("position sfen 4k4/4G4/4P4/9/9/9/9/9/4K4 w - 1");
  Send("go btime 0 wtime 0 byoyomi 1000");
  EXPECT_EQ(BestMove(), "resign");
}

TEST_F(Dialogue, GridFailuresAreInfoLinesAndTheDialogueGoesOn) {
  // A port that is bound but not listening refuses every connection.
  const int blocker = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(blocker, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(blocker, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  socklen_t len = sizeof a;
  ASSERT_EQ(getsockname(blocker, reinterpret_cast<sockaddr*>(&a), &len), 0);
  gridPort_ = ntohs(a.sin_port);

  Start();
  Sync();
  Send("setoption name ServerAddress value 127.0.0.1");
  for (const char* role : {"master", "client"}) {
    Send(std::string("setoption name GridMode value ") + role);
    const std::string before = Sync();
    EXPECT_EQ(before.rfind(std::string("info string grid mode ") + role + " failed: socket error 10061", 0), 0u)
        << before;
  }

  // Grid mode is off again: the engine answers by itself.
  Send("position startpos moves 7g7f");
  Send("go btime 0 wtime 0 byoyomi 500");
  EXPECT_TRUE(LegalAfter("startpos moves 7g7f", BestMove()));
  Quit();
  EXPECT_FALSE(engine_->GridModeOn());
  close(blocker);
}

TEST_F(Dialogue, GridClientSearchesThePositionsTheServerForwards) {
  // The server and the master are grid objects of the test; the engine
  // is the only AI in this process.
  OVE::Grid server({});
  server.SetPort(0);
  ASSERT_EQ(server.SetOption("GridMode", "server"), "");
  gridPort_ = server.ListeningPort();
  Start();
  Sync();
  Send("setoption name GridMode value client");
  ASSERT_EQ(Sync(), "");
  OVE::Grid master({});
  master.SetPort(gridPort_);
  ASSERT_EQ(master.SetOption("GridMode", "master"), "");
  const uint64_t generation = engine_->AI()->PositionGeneration();

  OVE::Position p;
  OVE::SetStartPosition(p);
  master.OnPosition(p, 1);
  // The engine's search runs on the forwarded position: its node count
  // grows, although no "go" came over USI.
  bool searching = false;
  for (int i = 0; i < 20000 && !searching; ++i) {
    server.Tick();
    master.Tick();
    searching = engine_->AI()->PositionGeneration() > generation && engine_->AI()->NodeTotal() > 0;
    usleep(500);
  }
  EXPECT_TRUE(searching);
  // A client answers nothing by itself.
  Send("usi");
  std::string line, before;
  ASSERT_TRUE(reader_->ReadUntil("id name", line, &before));
  EXPECT_EQ(before, "");
  Quit();
  EXPECT_TRUE(engine_->GridModeOn());
  EXPECT_EQ(engine_->GridRole(), 2);
}

TEST_F(Dialogue, MalformedLinesNeverEndTheEngine) {
  Start();
  Send("position startpos moves 7g7f");  // before "isready"
  Sync();
  const std::vector<std::string> lines = {
      "",
      "stopx",
      "STOP",
      "go btime",
      "go btime x wtime 99999999999999999999",
      "go mate",
      "go byoyomi -5",
      "setoption name",
      "position",
      "position sfen",
      "position sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNLLLL b - 1",
      "position sfen 9/9/9/9/9/9/9/9/9/9/9/9 b - 1",
      "position sfen 4k4/9/9/9/9/9/9/9/4K4 b 300P 1",
      "position sfen 4k4/9/9/9/9/9/9/9/4K4 b 99999999999999999999999R 1",
      "position startpos moves 7g7f 7g7f",
      "position startpos moves 9z9z",
      "position startpos moves P*5e",
      "position startpos moves 7g7f 3c3d 8h2b+ Q*5e",
      std::string("\x81\x40\x82\xa0 position"),
      std::string(5000, 'x'),
      std::string("position startpos moves ") + std::string(3000, '7'),
      "gameover win",
      "usinewgame",
      "ponderhit",
  };
  for (const std::string& l : lines) Send(l);
  Sync();
  // A refused position is not played from: "go" resigns rather than guess.
  Send("position startpos moves 7g7f 7g7f");
  Send("go btime 0 wtime 0 byoyomi 1000");
  EXPECT_EQ(BestMove(), "resign");
  // The next good position is played again.
  Send("position startpos moves 7g7f");
  Send("go btime 0 wtime 0 byoyomi 1000");
  EXPECT_TRUE(LegalAfter("startpos moves 7g7f", BestMove()));
}

// Without a mate search every "go mate" gets the one standard answer, and
// nothing else: no search starts, no "bestmove" follows.
TEST_F(Dialogue, GoMateAnswersNotImplemented) {
  Start();
  const char* lines[] = {"go mate 1000", "go mate infinite", "go mate", "go mate soon"};
  for (bool ready : {false, true}) {
    if (ready) {
      Sync();
      Send("position startpos moves 7g7f");
    }
    for (const char* l : lines) {
      Send(l);
      EXPECT_EQ(Next(), "checkmate notimplemented") << l << (ready ? " after isready" : " before isready");
    }
    Send("usi");
    std::string line, before;
    ASSERT_TRUE(reader_->ReadUntil("id name", line, &before));
    EXPECT_EQ(before, "");
    ASSERT_TRUE(reader_->ReadUntil("usiok", line));
  }
  // A "go" afterwards searches and answers as ever.
  Send("go btime 0 wtime 0 byoyomi 1000");
  EXPECT_TRUE(LegalAfter("startpos moves 7g7f", BestMove()));
}

TEST_F(Dialogue, GoAndStopBeforeIsReadyDoNothing) {
  Start();
  Send("go btime 0 wtime 0 byoyomi 1000");
  Send("stop");
  Send("go ponder");
  Send("usi");
  std::string line, before;
  ASSERT_TRUE(reader_->ReadUntil("usiok", line, &before));
  EXPECT_EQ(before.find("bestmove"), std::string::npos) << before;
}

// An engine folder without its sets: each missing file is named by its
// real path, and the built-in sets play rather than resign.
TEST_F(Dialogue, MissingSetsAreNamedAndTheBuiltInSetsPlay) {
  Start(false);
  Send("isready");
  std::string line, before;
  ASSERT_TRUE(reader_->ReadUntil("readyok", line, &before));
  const std::string dir = folder_->Path().string();
  EXPECT_NE(before.find("info string AI file " + dir +
                        "/aip/default.ovai cannot be opened (No such file or "
                        "directory); built-in values used"),
            std::string::npos)
      << before;
  EXPECT_NE(before.find("info string evaluation file " + dir + "/eva/default.ovep cannot be opened"), std::string::npos)
      << before;
  EXPECT_EQ(before.find("eva/.ovep"), std::string::npos) << before;
  Send("position startpos");
  Send("go btime 0 wtime 0 byoyomi 1000");
  const std::string move = BestMove();
  EXPECT_TRUE(LegalAfter("startpos moves", move)) << move;
}

TEST_F(Dialogue, QueuedLinesLeaveBeforeQuitEnds) {
  Start();
  Send("usi");
  Send("quit");
  engine_->Join();
  int n = 0;
  std::string line;
  while (reader_->Read(line, std::chrono::milliseconds(200))) ++n;
  EXPECT_EQ(n, 7);
}

TEST_F(Dialogue, EndOfInputEndsTheDialogueAsQuitDoes) {
  Start();
  Send("usi");
  close(in_[1]);
  in_[1] = -1;
  engine_->Join();  // returns only because the dialogue ended by itself
  int n = 0;
  std::string line;
  while (reader_->Read(line, std::chrono::milliseconds(200))) ++n;
  EXPECT_EQ(n, 7);
  EXPECT_NE(folder_->Log().find("*** end ***"), std::string::npos);
}

TEST_F(Dialogue, LogSaveFalseFirstLeavesThreeEntries) {
  Start();
  Send("setoption name LogSave value false");
  Send("usi");
  std::string line;
  ASSERT_TRUE(reader_->ReadUntil("usiok", line));
  Quit();
  EXPECT_EQ(folder_->Log(), "\n*** start ***\nS:setoption name LogSave value false\nLogSave = false\n");
}

// A set name from a record file is never a way into the dialogue: a name
// with a line break is refused like one with a folder, and shown without
// its control characters.
TEST_F(Dialogue, SetNamesWithLineBreaksAreRefused) {
  Start();
  OV::AI_Param ai(1.0f, 5.0f, 5, 100000, 1000, "default", 1);
  ASSERT_TRUE(ai.SetEvaluationName("x\nreadyok\nbestmove 1a1b"));
  ASSERT_TRUE(ai.SetSearchName(0, "default\r\nreadyok"));
  folder_->Save(ai, "aip/inject.ovai");
  Send("setoption name AI_Name value inject");
  Send("isready");
  std::string line, before;
  ASSERT_TRUE(reader_->ReadUntil("readyok", line, &before));
  EXPECT_EQ(line, "readyok");
  EXPECT_NE(before.find("info string evaluation set name \"x?readyok?bestmove 1a1b\" is not a plain file name"),
            std::string::npos)
      << before;
  // The default sets stand in for the refused names: the engine plays.
  Send("position startpos");
  Send("go btime 0 wtime 0 byoyomi 100");
  const std::string move = BestMove();
  EXPECT_TRUE(LegalAfter("startpos moves", move)) << move;
  for (const char* name : {"a\nb", "a\rb", "a\tb", "a\x7f"}) EXPECT_FALSE(OVE::IsPlainName(name)) << name;
  EXPECT_TRUE(OVE::IsPlainName("default"));
}

// The search counts plies in 16 bits from the move count of the position:
// a position with more moves than that can hold is refused.
TEST_F(Dialogue, PositionsPastThePlyRangeAreRefused) {
  Start();
  Sync();
  auto shuffle = [](int plies) {
    std::string s = "startpos moves";
    const char* moves[] = {" 5i4h", " 5a4b", " 4h5i", " 4b5a"};
    for (int i = 0; i < plies; ++i) s += moves[i % 4];
    return s;
  };
  // "usi" rather than "isready" to see what the position gave: "isready"
  // would build a new AI without the position.
  auto answers = [&] {
    Send("usi");
    std::string line, before;
    EXPECT_TRUE(reader_->ReadUntil("usiok", line, &before));
    return before;
  };
  Send("position " + shuffle(32768));
  std::string before = answers();
  EXPECT_NE(before.find("info string position refused: more than"), std::string::npos) << before.substr(0, 200);
  Send("go btime 0 wtime 0 byoyomi 200");
  EXPECT_EQ(BestMove(), "resign");
  // The longest position taken is searched and answered.
  const int longest = OVE::kMaxGamePlies / 4 * 4;
  Send("position " + shuffle(longest));
  before = answers();
  EXPECT_EQ(before.find("refused"), std::string::npos) << before.substr(0, 200);
  Send("go btime 0 wtime 0 byoyomi 500");
  const std::string move = BestMove();
  EXPECT_TRUE(LegalAfter(shuffle(longest), move)) << move;
}
