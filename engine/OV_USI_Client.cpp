#include "engine/OV_USI_Client.h"

#include <chrono>

#include "engine/OV_USI_ClientText.h"

namespace OV {

USI_Client::USI_Client(std::shared_ptr<LogFile> log, std::shared_ptr<std::recursive_timed_mutex> sendMutex, USI_Io io)
    : USI_Base(std::move(log), std::move(sendMutex), io) {}

USI_Client::~USI_Client() {
  // The dialogue thread must be gone before the derived parts are.
  RequestStop();
  Join();
}

std::string USI_Client::GetName() const { return std::string(); }

void USI_Client::WriteLog(const std::string& text) {
  std::shared_ptr<LogFile> log = log_;
  if (log) log->Write(text);
}

void USI_Client::SendLine(const std::string& line) { sendQueue_.Push(line); }

int USI_Client::Run() {
  WriteLog("\n*** start ***\n");
  while (!IsStopRequested()) {
    // Sleeps until a line arrives, the tick falls due, or a wake (the end of
    // the input, a stop, a node count gathered).
    const bool ended = receiver_ && receiver_->IsInputEnded();
    if (!ended && !receiveQueue_.HasMessages()) receiveQueue_.WaitUntil(NextTickDue());
    std::string line;
    if (receiveQueue_.Pop(line)) {
      std::string reply;
      if (!line.empty() && line[0] == USI_Receiver::kOverlongMark) {
        const std::string head = line.substr(1);
        WriteLog("S:" + head + "... (over-long line dropped)\n");
        RefuseOverlong(reply, head);
      } else {
        WriteLog("S:" + line + "\n");
        Dispatch(reply, line);
      }
      if (!reply.empty()) SendLine(reply);
    } else if (receiver_ && receiver_->IsInputEnded() && !receiveQueue_.HasMessages()) {
      // The end of the input without "quit" ends the dialogue as "quit" does.
      std::string reply;
      On_Quit(reply);
    }
    OnTick();
  }
  // Whatever the dialogue queued still goes out before the engine ends.
  if (sender_) sender_->WaitDrained(std::chrono::milliseconds(kDrainMilliseconds));
  WriteLog("*** end ***\n");
  return 0;
}

std::chrono::steady_clock::time_point USI_Client::NextTickDue() { return std::chrono::steady_clock::time_point::max(); }

void USI_Client::RequestStop() {
  USI_Base::RequestStop();
  Wake();
}

void USI_Client::Dispatch(std::string& reply, const std::string& line) {
  VTR::Core::LexicalAnalysis lex(line, VTR::Core::LexicalAnalysis::ShiftJIS, false);
  lex.SetupWordSyntax();
  VTR::Core::LexicalAnalysis::Token word;
  // Only space and tab may come before the command word: a line that starts
  // with another control byte names no command.
  if (!lex.NextToken(word, false)) return;
  if (word.kind == VTR::Core::LexicalAnalysis::Blank && word.text.find_first_not_of(" \t") == std::string::npos &&
      !lex.NextToken(word, false))
    return;
  const std::string& w = word.text;
  if (w == "usi") {
    On_Usi(reply);
  } else if (w == "isready") {
    On_IsReady(reply);
  } else if (w == "setoption") {
    VTR::Core::LexicalAnalysis::Token t, name, value;
    lex.NextToken(t, true);  // "name"
    lex.NextToken(name, true);
    lex.SkipToken(VTR::Core::LexicalAnalysis::Blank);
    lex.SkipToken(VTR::Core::LexicalAnalysis::Word);  // "value"
    lex.NextToken(value, true);
    // The value runs to the next blank: "4096xyz;" is one value (refused
    // by a number option), not "4096xyz" with the rest dropped.
    for (VTR::Core::LexicalAnalysis::Token more;
         value.kind != VTR::Core::LexicalAnalysis::Blank && lex.NextToken(more, false);) {
      if (more.kind == VTR::Core::LexicalAnalysis::Blank || more.kind == VTR::Core::LexicalAnalysis::Newline) break;
      value.text += more.text;
    }
    On_SetOption(reply, name.text.c_str(), value.text.c_str());
  } else if (w == "usinewgame") {
    On_UsiNewGame(reply);
  } else if (w == "position") {
    ParsePosition(reply, lex);
  } else if (w == "go") {
    ParseGo(reply, lex);
  } else if (w == "stop") {
    On_Stop(reply);
  } else if (w == "ponderhit") {
    On_PonderHit(reply);
  } else if (w == "quit") {
    On_Quit(reply);
  } else if (w == "gameover") {
    On_GameOver(reply);
  }
}

void USI_Client::RefuseOverlong(std::string& reply, const std::string& head) {
  const std::string why = "line longer than " + std::to_string(USI_Receiver::kMaxLine) + " bytes";
  // Only the head of the line is kept: its first word says what was lost.
  // A lost position must not leave the one before it to be searched.
  VTR::Core::LexicalAnalysis lex(head, VTR::Core::LexicalAnalysis::ShiftJIS, false);
  lex.SetupWordSyntax();
  VTR::Core::LexicalAnalysis::Token word;
  if (lex.NextToken(word, true) && word.text == "position")
    On_PositionRefused(reply, why);
  else
    reply = "info string " + why + " refused";
}

void USI_Client::ParsePosition(std::string& reply, VTR::Core::LexicalAnalysis& lex) {
  zzz_::PositionCommand cmd;
  std::string problem;
  if (!zzz_::ReadPositionCommand(lex, cmd, problem)) {
    On_PositionRefused(reply, problem);
    return;
  }
  On_Position(reply, cmd.position, cmd.side, cmd.moveCount, cmd.lastMove);
}

void USI_Client::ParseGo(std::string& reply, VTR::Core::LexicalAnalysis& lex) {
  const zzz_::GoCommand g = zzz_::ReadGoCommand(lex);
  // "go mate" is answered by one "checkmate" line and nothing else.
  if (!g.problem.empty() && g.kind != zzz_::GoCommand::Mate) SendLine("info string " + g.problem);
  switch (g.kind) {
    case zzz_::GoCommand::Ponder:
      On_GoPonder(reply);
      break;
    case zzz_::GoCommand::Mate:
      On_GoMate(reply, g.mate);
      break;
    default:
      On_Go(reply, g.btime, g.wtime, g.byoyomi);
      break;
  }
}

std::string USI_Client::MoveToUsiText(const OVE::Move& move) { return zzz_::MoveToUsiText(move); }

void USI_Client::On_Usi(std::string& reply) { reply = "usiok"; }
void USI_Client::On_IsReady(std::string& reply) { reply = "readyok"; }
void USI_Client::On_SetOption(std::string& reply, const char*, const char*) { reply.clear(); }
void USI_Client::On_UsiNewGame(std::string& reply) { reply.clear(); }
void USI_Client::On_Position(std::string& reply, const OVE::Position&, int, int, const OVE::Move&) { reply.clear(); }
void USI_Client::On_GoPonder(std::string& reply) { reply.clear(); }
void USI_Client::On_Go(std::string& reply, int, int, int) { reply.clear(); }
void USI_Client::On_GoMate(std::string& reply, int) { reply.clear(); }
void USI_Client::On_Stop(std::string& reply) { reply.clear(); }
void USI_Client::On_PonderHit(std::string& reply) { reply.clear(); }
void USI_Client::On_GameOver(std::string& reply) { reply.clear(); }

void USI_Client::On_Quit(std::string& reply) {
  RequestStop();
  reply.clear();
}

void USI_Client::On_PositionRefused(std::string& reply, const std::string& problem) {
  reply = "info string position refused: " + problem;
}

}  // namespace OV
