#include "platform/kernel.h"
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

bool StderrWanted() {
  int& flag = StderrFlag();
  if (flag < 0) {
    const char* v = std::getenv("PEL_DEBUG_OUTPUT");
    flag = (v != nullptr && v[0] != '\0' && std::strcmp(v, "0") != 0) ? 1 : 0;
  }
  return flag == 1;
}

void WriteAll(int fd, const char* p, size_t n) {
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
DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }
DWORD timeGetTime() { return static_cast<DWORD>(GetTickCount64()); }

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (count == nullptr) return FALSE;
  count->QuadPart = static_cast<LONGLONG>(MonotonicNs());
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (frequency == nullptr) return FALSE;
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
  ts.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {}
}

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD code) { t_lastError = code; }

namespace {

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

void AppendUtf8(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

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

std::string Utf16ToUtf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned u = static_cast<unsigned>(text[i]);
    if (u > 0xFFFF) {
      // Not a UTF-16 unit.
      AppendUtf8(out, 0xFFFD);
    } else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && static_cast<unsigned>(text[i + 1]) >= 0xDC00 &&
               static_cast<unsigned>(text[i + 1]) <= 0xDFFF) {
      unsigned lo = static_cast<unsigned>(text[i + 1]);
      AppendUtf8(out, 0x10000 + ((u & 0x3FF) << 10) + (lo & 0x3FF));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      AppendUtf8(out, 0xFFFD);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

std::wstring Utf8ToUtf16(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    unsigned b0 = p[i];
    unsigned cp = 0xFFFD;
    size_t len = 1;
    unsigned min = 0;
    if (b0 < 0x80) {
      cp = b0;
    } else if ((b0 & 0xE0) == 0xC0) {
      len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
      len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
      len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
      len = 0;
    }
    if (len > 1) {
      bool ok = i + len <= n;
      for (size_t k = 1; ok && k < len; ++k) {
        if ((p[i + k] & 0xC0) != 0x80)
          ok = false;
        else
          cp = (cp << 6) | (p[i + k] & 0x3F);
      }
      if (!ok || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        cp = 0xFFFD;
        len = 1;
      }
    } else if (len == 0) {
      cp = 0xFFFD;
      len = 1;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<wchar_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<wchar_t>(cp));
    }
    i += len;
  }
  return out;
}

std::string ModuleFolderUtf8() {
  std::string path = ExePathUtf8();
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  return path.substr(0, slash + 1);
}

}  // namespace pel
