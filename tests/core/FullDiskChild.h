#pragma once
// Runs a save in a child process whose files cannot grow past a few bytes
// (RLIMIT_FSIZE), which is what a full disk looks like to a writer: write
// and flush fail with EFBIG. The child reports the save's result in its
// exit status.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace testdisk {

enum class Result { Saved, Failed, ChildBroke };

inline Result SaveOnFullDisk(rlim_t maxFileBytes, const std::function<bool()>& save) {
  const pid_t pid = fork();
  if (pid < 0) return Result::ChildBroke;
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);  // the write fails instead of killing the child
    rlimit lim{maxFileBytes, maxFileBytes};
    if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(3);
    _exit(save() ? 0 : 1);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return Result::ChildBroke;
  if (WEXITSTATUS(status) == 0) return Result::Saved;
  return WEXITSTATUS(status) == 1 ? Result::Failed : Result::ChildBroke;
}

}  // namespace testdisk
