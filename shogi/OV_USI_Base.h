// The USI line transport shared by both programs: a thread that reads lines
// from standard input into a receive queue, a thread that writes queued
// lines to standard output, and the endpoint base that owns both.
#pragma once

#include "core/VTR_Core_Thread.h"
#include "platform/kernel.h"
#include "shogi/OV_LogFile.h"
#include "shogi/OV_USI_MessageCache.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

namespace OV {

// The handles the transport reads and writes: the standard ones unless
// given; null leaves that side idle (the GUI has no console: its engine links
// read and write pipes of their own).
struct USI_Io {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  static USI_Io Idle() { return USI_Io{nullptr, nullptr}; }
};

// Cuts a stream of bytes into lines at each line feed (a carriage return
// before it is dropped). A line longer than kMaxLine is dropped whole, with
// `dropMessage` as a debug line, so that no input can make the pending text
// grow without bound; onOverlong, when given, gets its first kOverlongHead
// bytes, in its place among the lines.
class USI_LineSplitter {
 public:
  static constexpr std::size_t kMaxLine = 1 << 20;
  static constexpr std::size_t kOverlongHead = 64;

  explicit USI_LineSplitter(const char* dropMessage) : dropMessage_(dropMessage) {}

  // Hands each complete line of `pending` to onLine and keeps the unfinished
  // rest. onLine returns false to stop: the rest of `pending` is dropped.
  template <typename OnLine>
  void Split(std::string& pending, OnLine&& onLine) {
    Split(pending, onLine, [](const std::string&) {});
  }

  template <typename OnLine, typename OnOverlong>
  void Split(std::string& pending, OnLine&& onLine, OnOverlong&& onOverlong) {
    std::size_t start = 0;
    for (;;) {
      const std::size_t lf = pending.find('\n', start);
      if (lf == std::string::npos) break;
      const std::size_t begin = start;
      start = lf + 1;
      if (discarding_) {  // the end of a line that was dropped
        discarding_ = false;
        continue;
      }
      std::size_t length = lf - begin;
      if (length > 0 && pending[lf - 1] == '\r') --length;
      if (length > kMaxLine) {  // whole in one read, and still too long
        ReportOverlong();
        onOverlong(pending.substr(begin, kOverlongHead));
        continue;
      }
      std::string line = pending.substr(begin, length);
      if (!onLine(line)) {
        pending.clear();
        return;
      }
    }
    pending.erase(0, start);
    // The unfinished rest may still lose a '\r' before its line feed.
    if (pending.size() > kMaxLine + 1) {
      DropOverlong();
      onOverlong(pending.substr(0, kOverlongHead));
      pending.clear();
    } else if (discarding_) {
      pending.clear();
    }
  }

 private:
  void DropOverlong();
  void ReportOverlong();

  const char* dropMessage_;
  bool discarding_ = false;
};

// Reads lines (without their line feed) from the input into the queue. A line
// "quit" is queued and then ends the thread. An over-long line is queued as
// kOverlongMark followed by its first bytes: no line read holds a line
// feed, so the mark stands for nothing else. At the end of the input the
// queue is woken (its reader sees IsInputEnded) and the thread idles until a
// stop is requested. The thread sleeps until input comes or a stop is
// requested: idle, it costs nothing.
class USI_Receiver : public VTR::Core::ThreadEx {
 public:
  static constexpr std::size_t kMaxLine = USI_LineSplitter::kMaxLine;
  static constexpr char kOverlongMark = '\n';

  USI_Receiver(USI_MessageCache queue, HANDLE input);
  ~USI_Receiver() override;

  int Run() override;
  // Also wakes the thread from its wait for input.
  void RequestStop() override;

  // True once the input has ended (closed by the other side, or unreadable);
  // every line before the end has been queued by then.
  bool IsInputEnded() const { return inputEnded_.load(); }

 private:
  bool Deliver(std::string& pending);

  USI_MessageCache queue_;
  std::shared_ptr<LogFile> log_;  // no creator fills it
  HANDLE input_;
  USI_LineSplitter lines_{"USI_Receiver: an over-long input line was dropped\n"};
  std::atomic<bool> inputEnded_{false};
  HANDLE stopEvent_ = nullptr;  // set by RequestStop
};

// Writes queued lines to the output, each followed by a line feed, at least
// 20 ms apart, and logs each as "S:" + line + "\n" when a log is set. A line
// queued after a quiet spell leaves at once; the thread sleeps until a line
// is queued or a stop is requested.
class USI_Sender : public VTR::Core::ThreadEx {
 public:
  USI_Sender(USI_MessageCache queue, std::shared_ptr<LogFile> log, HANDLE output);
  ~USI_Sender() override;

  int Run() override;
  // Also wakes the thread from its wait for a line.
  void RequestStop() override;

  // Waits, at most for the bound, until every queued line has been written.
  // True when the queue drained.
  bool WaitDrained(std::chrono::milliseconds bound);

 private:
  USI_MessageCache queue_;
  std::shared_ptr<LogFile> log_;
  HANDLE output_;
  std::atomic<bool> writing_{false};
};

// Endpoint base: owns the receive queue, the send queue, the log and the two
// transport threads. Its own thread is started by the derived class.
class USI_Base : public VTR::Core::ThreadEx {
 public:
  USI_Base(std::shared_ptr<LogFile> log, std::shared_ptr<std::recursive_timed_mutex> sendMutex, USI_Io io = USI_Io());
  ~USI_Base() override;

  USI_MessageCache& ReceiveQueue() { return receiveQueue_; }
  USI_MessageCache& SendQueue() { return sendQueue_; }
  const std::shared_ptr<LogFile>& Log() const { return log_; }
  const std::shared_ptr<USI_Sender>& Sender() const { return sender_; }
  const std::shared_ptr<USI_Receiver>& Receiver() const { return receiver_; }

 protected:
  USI_MessageCache receiveQueue_;
  USI_MessageCache sendQueue_;
  std::shared_ptr<LogFile> log_;
  std::shared_ptr<USI_Receiver> receiver_;
  std::shared_ptr<USI_Sender> sender_;
};

}  // namespace OV
