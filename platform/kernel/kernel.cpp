/*
 * Supplies debug output, clocks, sleeping, the last error and the program's own path on Linux.
 * Debug text from either OutputDebugString form meets in Deliver, which hands it to the installed
 * sink and, if wanted, to stderr, all under one lock. DebugCapture builds on this by installing a
 * sink of its own and putting the earlier one back when it is destroyed. The tick and performance
 * counters share one monotonic clock, and the last error is kept per thread.
 */
#include "platform/kernel.h"
#include "platform/crt.h"
#include "platform/testing.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// One lock keeps each text whole and in call order, for the sink and stderr.
std::recursive_mutex& OutputMutex() {
  // Recursive because the sink runs with the lock held and may itself call back into the debug
  // output on the same thread.
  static std::recursive_mutex m;
  return m;
}

pel::DebugSink& Sink() {
  static pel::DebugSink sink;
  return sink;
}

int& StderrFlag() {
  // -1: not read yet.
  static int flag = -1;
  return flag;
}

// Called with OutputMutex held. The variable is read once, at the first need: unset, empty or "0"
// means off, anything else on. A SetDebugToStderr before that means it is not read at all.
bool StderrWanted() {
  int& flag = StderrFlag();
  if (flag < 0) {
    const char* v = std::getenv("PEL_DEBUG_OUTPUT");
    flag = (v != nullptr && v[0] != '\0' && std::strcmp(v, "0") != 0) ? 1 : 0;
  }
  return flag == 1;
}

void WriteAll(int fd, const char* p, size_t n) {
  // write may take only part: if 4 of 10 bytes go out, the loop goes on with the remaining 6. On
  // an error other than EINTR the rest is dropped.
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
}

void Deliver(std::string_view text) {
  std::lock_guard<std::recursive_mutex> lock(OutputMutex());
  if (Sink()) Sink()(text);
  if (StderrWanted()) WriteAll(2, text.data(), text.size());
}

thread_local DWORD t_lastError = 0;

ULONGLONG MonotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<ULONGLONG>(ts.tv_sec) * 1000000000ull + static_cast<ULONGLONG>(ts.tv_nsec);
}

std::string ExePathUtf8() {
  std::string path(256, '\0');
  for (;;) {
    ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n < 0) return std::string();
    // readlink cuts a long path without saying so. A result that fills the buffer may be cut, so a
    // 256-byte answer is read again with room for 512.
    if (static_cast<size_t>(n) < path.size()) {
      path.resize(static_cast<size_t>(n));
      return path;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace

void OutputDebugStringA(LPCSTR text) {
  if (text == nullptr) return;
  Deliver(std::string_view(text));
}

void OutputDebugStringW(LPCWSTR text) {
  if (text == nullptr) return;
  std::string utf8 = pel::Utf16ToUtf8(std::wstring_view(text));
  Deliver(utf8);
}

ULONGLONG GetTickCount64() { return MonotonicNs() / 1000000ull; }
// Wraps to 0 after 2^32 ms, about 49.7 days; unsigned subtraction of two readings still gives the
// right interval across one wrap.
DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }
DWORD timeGetTime() { return static_cast<DWORD>(GetTickCount64()); }

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (count == nullptr) return FALSE;
  count->QuadPart = static_cast<LONGLONG>(MonotonicNs());
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (frequency == nullptr) return FALSE;
  // The counter is in nanoseconds, so this must stay at 10^9 per second.
  frequency->QuadPart = 1000000000;
  return TRUE;
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }
DWORD GetCurrentThreadId() { return static_cast<DWORD>(::syscall(SYS_gettid)); }

void Sleep(DWORD milliseconds) {
  if (milliseconds == 0) {
    sched_yield();
    return;
  }
  timespec ts;
  ts.tv_sec = static_cast<time_t>(milliseconds / 1000);
  // 1500 ms becomes 1 s and 500000000 ns; tv_nsec must stay below 10^9.
  ts.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
  // nanosleep writes the time left back into ts, so a signal does not lengthen the sleep.
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {}
}

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD code) { t_lastError = code; }

namespace {

// Sizes count characters of CharT, terminator included. A path of 10 does not fit a size of 10: 9
// are copied, the terminator follows, and 10 is returned. A result equal to size therefore means
// the path was cut.
template <typename CharT>
DWORD CopyModulePath(const std::basic_string<CharT>& path, CharT* buffer, DWORD size) {
  if (buffer == nullptr || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (path.empty()) {
    buffer[0] = 0;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  if (path.size() < size) {
    std::memcpy(buffer, path.data(), path.size() * sizeof(CharT));
    buffer[path.size()] = 0;
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(path.size());
  }
  std::memcpy(buffer, path.data(), (size - 1) * sizeof(CharT));
  buffer[size - 1] = 0;
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return size;
}

}  // namespace

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
  if (module != nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  return CopyModulePath(pel::Utf8ToUtf16(ExePathUtf8()), buffer, size);
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
  if (module != nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  return CopyModulePath(ExePathUtf8(), buffer, size);
}

namespace pel {

DebugSink SetDebugSink(DebugSink sink) {
  std::lock_guard<std::recursive_mutex> lock(OutputMutex());
  DebugSink previous = std::move(Sink());
  Sink() = std::move(sink);
  return previous;
}

bool DebugToStderr() {
  std::lock_guard<std::recursive_mutex> lock(OutputMutex());
  return StderrWanted();
}

void SetDebugToStderr(bool on) {
  std::lock_guard<std::recursive_mutex> lock(OutputMutex());
  StderrFlag() = on ? 1 : 0;
}

// On the heap because the sink keeps a pointer to it. It has its own mutex since the reading
// methods do not take the output lock.
struct DebugCapture::State {
  mutable std::mutex m;
  std::vector<std::string> texts;
};

DebugCapture::DebugCapture() : state_(new State) {
  State* s = state_;
  previous_ = SetDebugSink([s](std::string_view text) {
    std::lock_guard<std::mutex> lock(s->m);
    s->texts.emplace_back(text);
  });
}

DebugCapture::~DebugCapture() {
  // The sink goes back first: SetDebugSink waits for a delivery under way, so none can reach the
  // state once it is deleted. Nested captures must end in reverse order, as each restores the sink
  // it found.
  SetDebugSink(std::move(previous_));
  delete state_;
}

std::vector<std::string> DebugCapture::Texts() const {
  std::lock_guard<std::mutex> lock(state_->m);
  return state_->texts;
}

std::string DebugCapture::Joined() const {
  std::lock_guard<std::mutex> lock(state_->m);
  std::string all;
  for (const auto& t : state_->texts) all += t;
  return all;
}

void DebugCapture::Clear() {
  std::lock_guard<std::mutex> lock(state_->m);
  state_->texts.clear();
}

std::string ModuleFolderUtf8() {
  std::string path = ExePathUtf8();
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  // Keeps the slash: "/opt/app/run" gives "/opt/app/".
  return path.substr(0, slash + 1);
}

}  // namespace pel
