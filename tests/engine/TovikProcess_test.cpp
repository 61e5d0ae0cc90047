// The built tovik program, started from another working directory with two
// pipes, plays a short dialogue and exits with 0.

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/OV_USI_ClientText.h"
#include "tests/engine/EngineTestDialogue.h"

extern char** environ;

namespace {

std::string TovikPath()
{
    const char* dir = std::getenv("PEL_BUILD_DIR");
    return std::string(dir ? dir : PEL_BUILD_DIR) + "/engine/tovik";
}

bool LegalAfter(const std::string& positionArgs, const std::string& move)
{
    OV::zzz_::Lexer lex(positionArgs + " " + move, OV::zzz_::Lexer::ShiftJIS, false);
    lex.SetupWordSyntax();
    OV::zzz_::PositionCommand cmd;
    std::string problem;
    return OV::zzz_::ReadPositionCommand(lex, cmd, problem);
}

} // namespace

TEST(TovikProcess, PlaysThroughPipesAndExitsWithZero)
{
    const std::string exe = TovikPath();
    ASSERT_EQ(access(exe.c_str(), X_OK), 0) << exe << " is not built";
    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, in[1]);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    // From a working directory without any parameter files.
    posix_spawn_file_actions_addchdir_np(&fa, "/");
    char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    close(in[0]);
    close(out[1]);

    enginetest::LineReader reader(out[0]);
    std::string line;
    enginetest::WriteLine(in[1], "usi");
    EXPECT_TRUE(reader.ReadUntil("usiok", line));
    enginetest::WriteLine(in[1], "isready");
    std::string before;
    EXPECT_TRUE(reader.ReadUntil("readyok", line, &before));
    EXPECT_EQ(before, "") << "the default parameter files were not found";
    enginetest::WriteLine(in[1], "usinewgame");
    enginetest::WriteLine(in[1], "position startpos moves 7g7f 3c3d");
    enginetest::WriteLine(in[1], "go btime 10000 wtime 10000 byoyomi 1000");
    ASSERT_TRUE(reader.ReadUntil("bestmove ", line));
    EXPECT_TRUE(LegalAfter("startpos moves 7g7f 3c3d", line.substr(9))) << line;
    enginetest::WriteLine(in[1], "quit");

    int status = 0;
    pid_t done = 0;
    for (int i = 0; i < 2000 && done == 0; ++i) {
        done = waitpid(pid, &status, WNOHANG);
        if (done == 0)
            usleep(10000);
    }
    if (done == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "tovik did not end after quit";
    }
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    close(in[1]);
    close(out[0]);
}
