// The windowed message box and file dialogs: zenity as a child process,
// started with an argument vector (never through a shell), while the calling
// thread serves its messages in a nested modal loop.
#include "platform/testing.h"
#include "platform/dialogs/zenity.h"

#include "platform/kernel.h"
#include "platform/user.h"
#include "platform/user/video.h"
#include "platform/user/x_root_watch.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace pel::zzz_ {

namespace {

// Serves sent and posted messages, WM_PAINT and timers until the child
// ends; a WM_QUIT met meanwhile is posted again afterwards. The child's
// window is tied to the owner's whenever it shows, however late.
void ModalLoop(HWND owner, pid_t pid, int out, std::string& output, int& status) {
  // Its windows are looked for (a round trip per window) at the start and
  // then only after the root told of a new one: a helper slow to show costs
  // nothing meanwhile, nor does one whose windows are not on our display (a
  // Wayland client).
  video::RootWatch shown(owner);
  bool tied = !shown.Active();
  bool quit = false;
  int quitCode = 0;
  bool ended = false;
  char buffer[4096];
  while (!ended) {
    for (;;) {
      const ssize_t n = read(out, buffer, sizeof buffer);
      if (n > 0) {
        output.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      break;
    }
    // Seen ended but not yet reaped: its number stays its own until it is
    // unlisted.
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) {
      ended = true;
      break;
    }
    if (!tied && shown.Changed()) tied = video::TieHelperWindows(owner, pid);
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) {
        quit = true;
        quitCode = static_cast<int>(m.wParam);
        continue;
      }
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    pel::WaitMessageFor(10);
  }
  for (;;) {
    const ssize_t n = read(out, buffer, sizeof buffer);
    if (n <= 0) break;
    output.append(buffer, static_cast<std::size_t>(n));
  }
  if (!tied)
    OutputDebugStringA("zenity: no window of it showed on the display: the dialog was not tied to its owner\n");
  video::UnlistDisplayHelper(pid);
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  if (quit) PostQuitMessage(quitCode);
}

}  // namespace

std::vector<std::string> ZenityEnvironment(char* const* environment, bool onX11) {
  static constexpr char kBackend[] = "GDK_BACKEND=";
  std::vector<std::string> result;
  for (char* const* e = environment; e != nullptr && *e != nullptr; ++e) {
    if (onX11 && std::strncmp(*e, kBackend, sizeof kBackend - 1) == 0) continue;
    result.emplace_back(*e);
  }
  if (onX11) result.push_back(std::string(kBackend) + "x11");
  return result;
}

ZenityResult RunZenity(HWND owner, const std::vector<std::string>& args) {
  ZenityResult result;
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    result.failure = "no display";
    return result;
  }
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    result.failure = "no pipe";
    return result;
  }
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  std::vector<std::string> argv{"zenity"};
  argv.insert(argv.end(), args.begin(), args.end());
  // Transient for its owner and modal, so that a window manager keeps it
  // above the window it belongs to (a click on the owner would otherwise
  // bury it under a window that takes no input).
  if (const unsigned long window = owner != nullptr ? video::XWindowOf(owner) : 0; window != 0) {
    argv.push_back("--attach=" + std::to_string(window));
    argv.push_back("--modal");
  }
  std::vector<char*> raw;
  for (auto& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  std::vector<std::string> environment = ZenityEnvironment(environ, video::OnX11());
  std::vector<char*> rawEnvironment;
  for (auto& e : environment) rawEnvironment.push_back(e.data());
  rawEnvironment.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, "zenity", &actions, &attr, raw.data(), rawEnvironment.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    result.failure = "zenity is missing";
    return result;
  }
  if (!video::ListDisplayHelper(pid)) OutputDebugStringA("zenity: too many dialogs to end with the display\n");
  // The owner takes no input while the dialog is up, as on Windows.
  const bool disable = owner != nullptr && IsWindowEnabled(owner);
  if (disable) EnableWindow(owner, FALSE);
  int status = 0;
  ModalLoop(owner, pid, fds[0], result.output, status);
  close(fds[0]);
  if (disable && IsWindow(owner)) EnableWindow(owner, TRUE);
  result.ran = true;
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  while (!result.output.empty() && (result.output.back() == '\n' || result.output.back() == '\r'))
    result.output.pop_back();
  return result;
}

}  // namespace pel::zzz_
