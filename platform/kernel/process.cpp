/*
 * Runs child processes and pipes behind Windows-style handles. CreatePipe, DuplicateHandle and
 * GetStdHandle put PipeEnd objects in the handle table; CreateProcessA connects such ends to the
 * child's descriptors 0 to 2 and registers a Process plus a ProcessThread that shares it. Waiting,
 * killing and exit codes find the Process through ProcessOf, and Process::Poll is the one place
 * where a child is reaped. A reader sees the end of a pipe only when every write end is closed, so
 * the parent must close its own copy of the end it gave to a child.
 */
#include "platform/kernel/process.h"

#include "platform/kernel.h"
#include "platform/kernel/event_object.h"
#include "platform/testing.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// One end of a pipe. An end that does not own its descriptor (a standard
// descriptor, or one a test keeps) leaves it open when closed.
class PipeEnd : public pel::KernelObject {
 public:
  PipeEnd(int fd, bool inherit, bool owned = true) : fd_(fd), inherit_(inherit), owned_(owned) {}
  ~PipeEnd() override {
    // Runs when the last reference goes, so a read or write under way on another thread keeps the
    // descriptor open and its number cannot be reused beneath it.
    if (owned_ && fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }
  bool inherit() const { return inherit_; }

 private:
  int fd_;
  bool inherit_;
  bool owned_;
};

// A child process. The process handle and the thread handle share it.
// A child started with a process group of its own takes what is left of
// that group along when it ends or is killed, so nothing it started (the
// program behind a wrapper script) outlives it.
class Process : public pel::KernelObject {
 public:
  Process(pid_t pid, bool ownGroup) : pid_(pid), ownGroup_(ownGroup) {}
  ~Process() override {
    // Reap a child that has ended, so no zombie stays behind; a running
    // child goes on (as a process does when its handles are closed).
    std::lock_guard<std::mutex> guard(lock_);
    Poll(false);
  }
  pid_t pid() const { return pid_; }

  // True once the child has ended (and been reaped).
  bool Ended() {
    std::lock_guard<std::mutex> guard(lock_);
    return Poll(false);
  }
  // An endless wait blocks in the kernel, a limited one polls. With 0 ms it checks once and
  // returns. True means the child has ended and its status is stored.
  bool WaitFor(DWORD ms) {
    if (ms == INFINITE) {
      // Wait without reaping and without the lock, so that a kill from
      // another thread is not held up; then reap under the lock.
      for (;;) {
        if (Ended()) return true;
        siginfo_t info;
        std::memset(&info, 0, sizeof info);
        // WNOWAIT leaves the ended child unreaped, so the next turn of the loop can reap it in
        // Poll. An error other than EINTR, such as no such child, goes to Ended as well, which
        // settles the state.
        if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) != 0 && errno != EINTR) return Ended();
      }
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    auto step = std::chrono::microseconds(100);
    for (;;) {
      if (Ended()) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(step);
      // The pauses run 100, 200, 400 and so on up to 6400 microseconds, then stay there: a
      // short-lived child is noticed quickly, and a long wait costs few wake-ups.
      if (step < std::chrono::milliseconds(5)) step *= 2;
    }
  }
  // Only sends the signal. The child is reaped by a later wait, exit code query or the destructor.
  void Kill() {
    std::lock_guard<std::mutex> guard(lock_);
    // Unreaped, the child still holds its pid and so its group's id.
    if (!ended_) ::kill(ownGroup_ ? -pid_ : pid_, SIGKILL);
  }
  DWORD ExitCode() {
    std::lock_guard<std::mutex> guard(lock_);
    // Does not block, but reaps a child that has ended, since the status is known only after that.
    if (!Poll(false)) return STILL_ACTIVE;
    if (WIFEXITED(status_)) return static_cast<DWORD>(WEXITSTATUS(status_));
    // Follows the shell convention: a child ended by SIGKILL (9) gives 137.
    if (WIFSIGNALED(status_)) return static_cast<DWORD>(128 + WTERMSIG(status_));
    return 1;
  }

 private:
  // Under lock_. One reaping per child, so the pid is never waited for
  // after it could have been reused.
  bool Poll(bool block) {
    // Once set, ended_ stays set and the pid is not used for system calls again, as the system may
    // have given it to another process.
    if (ended_) return true;
    if (ownGroup_) {
      // The group goes while its leader is a zombie: its id cannot have
      // been given to another group yet.
      siginfo_t info;
      // Zeroed because waitid with WNOHANG also succeeds when nothing has ended. si_pid is then 0,
      // and the test below does not kill the group of a leader that still runs.
      std::memset(&info, 0, sizeof info);
      while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT | (block ? 0 : WNOHANG)) != 0 &&
             errno == EINTR) {}
      if (info.si_pid == pid_) ::kill(-pid_, SIGKILL);
    }
    for (;;) {
      int status = 0;
      // Returns the pid when the child was reaped just now, 0 when it still runs, and -1 on an
      // error.
      const pid_t r = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
      if (r == pid_) {
        ended_ = true;
        status_ = status;
        return true;
      }
      if (r == 0) return false;
      if (errno == EINTR) continue;
      // Reaped elsewhere (or never ours): treat as ended.
      ended_ = true;
      return true;
    }
  }

  // Guards ended_ and status_; pid_ and ownGroup_ do not change after construction.
  std::mutex lock_;
  pid_t pid_;
  bool ownGroup_;
  bool ended_ = false;
  int status_ = 0;
};

// The thread handle of a child: waits on the same process.
class ProcessThread : public pel::KernelObject {
 public:
  // Sharing the Process keeps it alive until both the process handle and the thread handle are
  // closed, in either order.
  explicit ProcessThread(std::shared_ptr<Process> process) : process_(std::move(process)) {}
  const std::shared_ptr<Process>& process() const { return process_; }

 private:
  std::shared_ptr<Process> process_;
};

// A marker, not an entry in the table. DuplicateHandle accepts it by comparing values, while
// ProcessOf finds nothing for it, so waiting on or terminating the current process fails with
// ERROR_INVALID_HANDLE.
HANDLE const kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));

// Accepts the process handle or the thread handle of a child. The returned reference keeps the
// Process alive during a long wait even if another thread closes the handle.
std::shared_ptr<Process> ProcessOf(HANDLE h) {
  if (auto p = pel::LookupHandleAs<Process>(h)) return p;
  if (auto t = pel::LookupHandleAs<ProcessThread>(h)) return t->process();
  return {};
}

// Splits a command line into words: blanks separate, "double quotes" group.
std::vector<std::string> SplitCommandLine(const char* text) {
  // Quotes are dropped and may stand inside a word: a"b c"d is the single word ab cd. A backslash
  // is an ordinary character here and does not escape a quote. An unclosed quote runs to the end
  // of the text.
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  for (const char* p = text; *p != '\0'; ++p) {
    const char c = *p;
    if (c == '"') {
      quoted = !quoted;
      // Marks a word even if nothing follows, so that "" yields an empty argument instead of none.
      inWord = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

// Also takes the code posix_spawn returns. Errors not listed come out as ERROR_INVALID_PARAMETER.
DWORD ErrorFromErrno(int e) {
  switch (e) {
    case ENOENT:
    case ENOTDIR:
      return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
      return ERROR_ACCESS_DENIED;
    case ENOEXEC:
      return ERROR_BAD_FORMAT;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ERROR_INVALID_PARAMETER;
  }
}

}  // namespace

namespace pel {

// With the signal ignored, writing to a pipe without readers fails with EPIPE instead of ending
// the program. The setting holds for the whole process.
void IgnoreSigpipe() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = SIG_IGN;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGPIPE, &sa, nullptr);
  });
}

// The descriptor is lent: it stays with the handle, so the caller must not close it or use it
// after the handle is closed.
int PipeReadDescriptor(HANDLE pipe) {
  auto end = LookupHandleAs<PipeEnd>(pipe);
  return end ? end->fd() : -1;
}

bool WaitPipeReadable(HANDLE pipe, DWORD milliseconds) {
  auto end = LookupHandleAs<PipeEnd>(pipe);
  if (!end) return false;
  struct pollfd pfd = {end->fd(), POLLIN, 0};
  // poll takes an int and treats a negative value as no limit, so larger waits are capped instead
  // of turning endless.
  const int timeout = milliseconds == INFINITE ? -1 : static_cast<int>(std::min<DWORD>(milliseconds, 0x7FFFFFFF));
  for (;;) {
    const int r = ::poll(&pfd, 1, timeout);
    if (r < 0 && errno == EINTR) continue;
    // A closed write end counts too, since poll reports the hang-up. True therefore means that a
    // read will not block, not that bytes are waiting.
    return r > 0;
  }
}

HANDLE HandleFromDescriptor(int fd) { return RegisterHandle(std::make_shared<PipeEnd>(fd, false, false)); }

// True only if the child ended by itself in time. After a kill it waits until the child is reaped,
// so on return the process is gone and its exit code can be read. False also stands for a handle
// that names no process.
bool WaitOrKillProcess(HANDLE process, DWORD milliseconds) {
  auto p = ProcessOf(process);
  if (!p) return false;
  if (p->WaitFor(milliseconds)) return true;
  p->Kill();
  p->WaitFor(INFINITE);
  return false;
}

}  // namespace pel

HANDLE GetCurrentProcess() { return kCurrentProcess; }

HANDLE GetStdHandle(DWORD which) {
  // Made together at the first call and the same from then on. They do not own descriptors 0 to 2,
  // so closing one of these handles leaves the descriptor open.
  static const HANDLE handles[3] = {pel::HandleFromDescriptor(0), pel::HandleFromDescriptor(1),
                                    pel::HandleFromDescriptor(2)};
  if (which != STD_INPUT_HANDLE && which != STD_OUTPUT_HANDLE && which != STD_ERROR_HANDLE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  // The constants count down from -10, so the unsigned difference is the descriptor: for output,
  // -10 - (-11) = 1.
  return handles[static_cast<DWORD>(-10) - which];
}

BOOL CreatePipe(HANDLE* readPipe, HANDLE* writePipe, LPSECURITY_ATTRIBUTES attributes, DWORD size) {
  if (readPipe == nullptr || writePipe == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  pel::IgnoreSigpipe();
  int fds[2];
  // Close-on-exec is set in the same step as the pipe is made, so a program started by another
  // thread at that moment cannot inherit a write end and keep the reader waiting.
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return FALSE;
  }
  // The size is a wish: the result is not checked, and if the system refuses, the pipe works on
  // with the capacity it has.
  if (size > 65536) ::fcntl(fds[1], F_SETPIPE_SZ, static_cast<int>(size));
  const bool inherit = attributes != nullptr && attributes->bInheritHandle;
  *readPipe = pel::RegisterHandle(std::make_shared<PipeEnd>(fds[0], inherit));
  *writePipe = pel::RegisterHandle(std::make_shared<PipeEnd>(fds[1], inherit));
  return TRUE;
}

BOOL DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, HANDLE* target, DWORD access,
                     BOOL inherit, DWORD options) {
  if (sourceProcess != kCurrentProcess || targetProcess != kCurrentProcess || target == nullptr) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  auto end = pel::LookupHandleAs<PipeEnd>(source);
  if (!end) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The lowest number allowed is 3, so a copy does not land on a standard descriptor that happens
  // to be closed.
  const int fd = ::fcntl(end->fd(), F_DUPFD_CLOEXEC, 3);
  if (fd < 0) {
    SetLastError(ErrorFromErrno(errno));
    return FALSE;
  }
  *target = pel::RegisterHandle(std::make_shared<PipeEnd>(fd, inherit != FALSE));
  if (options & DUPLICATE_CLOSE_SOURCE) CloseHandle(source);
  return TRUE;
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD size, DWORD* read, OVERLAPPED* overlapped) {
  if (read != nullptr) *read = 0;
  if (overlapped != nullptr) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  auto end = pel::LookupHandleAs<PipeEnd>(file);
  if (!end) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (size == 0) return TRUE;
  if (buffer == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  for (;;) {
    // One successful read ends the call, so fewer bytes than asked for may come back. Callers that
    // need a full amount must loop on the count.
    const ssize_t n = ::read(end->fd(), buffer, size);
    if (n > 0) {
      if (read != nullptr) *read = static_cast<DWORD>(n);
      return TRUE;
    }
    if (n == 0) {
      // The end of the stream is reported as a failure, as Windows does for pipes, so a loop
      // around ReadFile ends on FALSE with this code.
      SetLastError(ERROR_BROKEN_PIPE);
      return FALSE;
    }
    if (errno == EINTR) continue;
    // EAGAIN comes from a non-blocking descriptor that has nothing to read just now; the pipe is
    // still open.
    SetLastError(errno == EAGAIN ? ERROR_NO_DATA : ErrorFromErrno(errno));
    return FALSE;
  }
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD size, DWORD* written, OVERLAPPED* overlapped) {
  if (written != nullptr) *written = 0;
  if (overlapped != nullptr) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  auto end = pel::LookupHandleAs<PipeEnd>(file);
  if (!end) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (size != 0 && buffer == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Repeated here because an end made by HandleFromDescriptor can be written to without CreatePipe
  // having run.
  pel::IgnoreSigpipe();
  const char* p = static_cast<const char*>(buffer);
  DWORD done = 0;
  // Goes on until everything is written, blocking while the pipe is full. The count is updated
  // after each part, so if 60 of 100 bytes went out before an error, the caller sees 60.
  while (done < size) {
    const ssize_t n = ::write(end->fd(), p + done, size - done);
    if (n > 0) {
      done += static_cast<DWORD>(n);
      if (written != nullptr) *written = done;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // A pipe without readers gives ERROR_NO_DATA. A write that takes nothing without an error is
    // treated as EIO, so the loop cannot spin.
    SetLastError(n < 0 && errno == EPIPE ? ERROR_NO_DATA : ErrorFromErrno(n < 0 ? errno : EIO));
    return FALSE;
  }
  return TRUE;
}

BOOL PeekNamedPipe(HANDLE pipe, LPVOID buffer, DWORD size, DWORD* read, DWORD* available, DWORD* leftThisMessage) {
  if (read != nullptr) *read = 0;
  if (leftThisMessage != nullptr) *leftThisMessage = 0;
  if (available != nullptr) *available = 0;
  auto end = pel::LookupHandleAs<PipeEnd>(pipe);
  if (!end) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Only the number of waiting bytes can be asked for; looking at the bytes without taking them is
  // refused.
  if (buffer != nullptr && size != 0) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  int n = 0;
  if (::ioctl(end->fd(), FIONREAD, &n) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return FALSE;
  }
  if (n == 0) {
    // Nothing waiting: tell an idle pipe from one whose writers are gone.
    struct pollfd pfd = {end->fd(), POLLIN, 0};
    // The timeout of 0 makes this a look, not a wait. Once the hang-up shows, nobody can write any
    // more, so the count taken after it is final.
    if (::poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLHUP | POLLERR)) != 0) {
      // Bytes may have arrived between the two looks.
      if (::ioctl(end->fd(), FIONREAD, &n) == 0 && n > 0) {
        if (available != nullptr) *available = static_cast<DWORD>(n);
        return TRUE;
      }
      SetLastError(ERROR_BROKEN_PIPE);
      return FALSE;
    }
  }
  if (available != nullptr) *available = static_cast<DWORD>(n);
  return TRUE;
}

BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL inheritHandles, DWORD creationFlags, LPVOID environment, LPCSTR currentDirectory,
                    LPSTARTUPINFOA startupInfo, LPPROCESS_INFORMATION processInformation) {
  if (processInformation == nullptr || startupInfo == nullptr ||
      (applicationName == nullptr && commandLine == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Windows and consoles do not exist here; other flags would change the
  // meaning of the call and are refused.
  if ((creationFlags & ~static_cast<DWORD>(CREATE_NO_WINDOW | CREATE_NEW_CONSOLE | CREATE_NEW_PROCESS_GROUP)) != 0) {
    OutputDebugStringA("CreateProcessA: unsupported creation flags\n");
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  std::vector<std::string> args;
  // The command line gives the child's arguments, its first word included, even when
  // applicationName decides which program runs.
  if (commandLine != nullptr) args = SplitCommandLine(commandLine);
  std::string path = applicationName != nullptr ? std::string(applicationName) : std::string();
  if (path.empty()) {
    if (args.empty()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    // posix_spawn does not search PATH, so this word must be a path to the program, not just a
    // command name.
    path = args[0];
  }
  if (args.empty()) args.push_back(path);

  // The standard handles: given ones when asked for (and inheritable, as
  // Windows requires), /dev/null otherwise.
  std::shared_ptr<PipeEnd> stdEnds[3];
  // The references taken here keep the descriptors open until the spawn is done, even if another
  // thread closes the handles meanwhile. A null or invalid handle falls back to /dev/null, while
  // one that is not an open pipe end fails the call.
  if (startupInfo->dwFlags & STARTF_USESTDHANDLES) {
    const HANDLE given[3] = {startupInfo->hStdInput, startupInfo->hStdOutput, startupInfo->hStdError};
    for (int i = 0; i < 3; ++i) {
      if (given[i] == nullptr || given[i] == INVALID_HANDLE_VALUE) continue;
      stdEnds[i] = pel::LookupHandleAs<PipeEnd>(given[i]);
      if (!stdEnds[i]) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
      }
      if (!inheritHandles) stdEnds[i].reset();
    }
  }

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  // The child carries out these actions in the order they are added. The copies to 0, 1 and 2 must
  // come before the closing of everything from 3 up, which would take away their sources. A copy
  // made by dup2 is not close-on-exec, so it survives into the program.
  for (int i = 0; i < 3; ++i) {
    if (stdEnds[i])
      posix_spawn_file_actions_adddup2(&actions, stdEnds[i]->fd(), i);
    else
      posix_spawn_file_actions_addopen(&actions, i, "/dev/null", i == 0 ? O_RDONLY : O_WRONLY, 0);
  }
  // Nothing else reaches the child, whatever its close-on-exec state.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  // Changes the folder in the child only; the parent's current directory stays as it is.
  if (currentDirectory != nullptr && currentDirectory[0] != '\0')
    posix_spawn_file_actions_addchdir_np(&actions, currentDirectory);
  // The child starts with default signal handling (SIGPIPE is ignored here).
  sigset_t defaults;
  // An ignored signal stays ignored across exec, so without this the child would not be ended by
  // writing to a closed pipe, as many command-line programs expect.
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  sigset_t none;
  // The child would otherwise start with the signals blocked that the calling thread has blocked.
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  const bool ownGroup = (creationFlags & CREATE_NEW_PROCESS_GROUP) != 0;
  short spawnFlags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (ownGroup) {
    // A group of 0 means a new group whose id is the child's pid. Process relies on this when it
    // signals -pid_.
    posix_spawnattr_setpgroup(&attr, 0);
    spawnFlags |= POSIX_SPAWN_SETPGROUP;
  }
  posix_spawnattr_setflags(&attr, spawnFlags);

  std::vector<char*> argv;
  // The pointers lead into the strings of args, which must not change until posix_spawn returns.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> envStore;
  std::vector<char*> envp;
  // Without an environment block the child gets the parent's environment.
  char** env = environ;
  if (environment != nullptr) {
    // The block is a row of terminated strings closed by an empty one: "A=1\0B=2\0\0" gives A=1
    // and B=2.
    for (const char* p = static_cast<const char*>(environment); *p != '\0'; p += std::strlen(p) + 1)
      envStore.emplace_back(p);
    // Pointers are taken only when envStore is complete, since growing the vector moves its
    // strings and would leave earlier pointers dangling.
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
    env = envp.data();
  }

  pid_t pid = 0;
  // The error comes back as the return value, not in errno.
  const int rc = ::posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), env);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    SetLastError(ErrorFromErrno(rc));
    return FALSE;
  }
  auto process = std::make_shared<Process>(pid, ownGroup);
  // The caller owns both handles and closes each of them. Closing them does not stop the child.
  processInformation->hProcess = pel::RegisterHandle(process);
  processInformation->hThread = pel::RegisterHandle(std::make_shared<ProcessThread>(process));
  processInformation->dwProcessId = static_cast<DWORD>(pid);
  // On Linux the first thread of a process has the process id as its thread id.
  processInformation->dwThreadId = static_cast<DWORD>(pid);
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  // Events are tried first; other handles must name a child process or its thread.
  if (auto event = pel::EventOf(handle)) return pel::WaitEvent(event, milliseconds);
  auto p = ProcessOf(handle);
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  return p->WaitFor(milliseconds) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

// Returns once the signal is sent, so the child may still be ending; wait on the handle to be
// sure. The exit code passed in is not kept: a child ended this way reports 137.
BOOL TerminateProcess(HANDLE process, UINT) {
  auto p = ProcessOf(process);
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  p->Kill();
  return TRUE;
}

// Does not wait: a child that still runs gives STILL_ACTIVE and TRUE.
BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode) {
  auto p = ProcessOf(process);
  if (!p || exitCode == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *exitCode = p->ExitCode();
  return TRUE;
}

// Gives 0 for a handle that names no child and leaves the last error alone. The id is still
// returned after the child has been reaped, when the system may already have reused it.
DWORD GetProcessId(HANDLE process) {
  auto p = ProcessOf(process);
  return p ? static_cast<DWORD>(p->pid()) : 0;
}
