// The built tovik program, started from another working directory with two
// pipes: a short dialogue that exits with 0, and two of them in grid roles
// on the loopback address.

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/OVE_Grid.h"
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

// One tovik process on two pipes, run from a working directory without any
// parameter files; killed if it is still running at the end.
class Tovik {
public:
    Tovik()
    {
        const std::string exe = TovikPath();
        if (access(exe.c_str(), X_OK) != 0 || pipe(in_) != 0 || pipe(out_) != 0)
            return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in_[0], 0);
        posix_spawn_file_actions_adddup2(&fa, out_[1], 1);
        posix_spawn_file_actions_addclose(&fa, in_[1]);
        posix_spawn_file_actions_addclose(&fa, out_[0]);
        posix_spawn_file_actions_addchdir_np(&fa, "/");
        char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
        if (posix_spawn(&pid_, exe.c_str(), &fa, nullptr, argv, environ) != 0)
            pid_ = 0;
        posix_spawn_file_actions_destroy(&fa);
        close(in_[0]);
        close(out_[1]);
        in_[0] = out_[1] = -1;
        reader_ = std::make_unique<enginetest::LineReader>(out_[0]);
    }
    ~Tovik()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        for (int fd : {in_[0], in_[1], out_[0], out_[1]})
            if (fd >= 0)
                close(fd);
    }

    bool Running() const { return pid_ > 0; }
    void Send(const std::string& line) { enginetest::WriteLine(in_[1], line); }
    bool ReadUntil(const std::string& prefix, std::string& line, std::string* skipped = nullptr)
    {
        return reader_->ReadUntil(prefix, line, skipped);
    }
    // "isready"; what came before "readyok" (empty when all went well).
    std::string Sync()
    {
        Send("isready");
        std::string line, before;
        EXPECT_TRUE(ReadUntil("readyok", line, &before));
        return before;
    }
    // Sends "quit" and returns the exit status, or -1 when the process did
    // not end within 20 s.
    int Quit()
    {
        Send("quit");
        int status = 0;
        pid_t done = 0;
        for (int i = 0; i < 2000 && done == 0; ++i) {
            done = waitpid(pid_, &status, WNOHANG);
            if (done == 0)
                usleep(10000);
        }
        if (done != pid_)
            return -1;
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    int in_[2] = {-1, -1};
    int out_[2] = {-1, -1};
    pid_t pid_ = 0;
    std::unique_ptr<enginetest::LineReader> reader_;
};

} // namespace

TEST(TovikProcess, PlaysThroughPipesAndExitsWithZero)
{
    Tovik tovik;
    ASSERT_TRUE(tovik.Running()) << TovikPath() << " is not built";
    std::string line;
    tovik.Send("usi");
    EXPECT_TRUE(tovik.ReadUntil("usiok", line));
    EXPECT_EQ(tovik.Sync(), "") << "the default parameter files were not found";
    tovik.Send("usinewgame");
    tovik.Send("position startpos moves 7g7f 3c3d");
    tovik.Send("go btime 10000 wtime 10000 byoyomi 1000");
    ASSERT_TRUE(tovik.ReadUntil("bestmove ", line));
    EXPECT_TRUE(LegalAfter("startpos moves 7g7f 3c3d", line.substr(9))) << line;
    EXPECT_EQ(tovik.Quit(), 0) << "tovik did not end with 0 after quit";
}

// A grid server and a master on the protocol's port: the master's position
// reaches the server, which builds its root list for the side to move and
// reports it to the master every 2 s.
TEST(TovikProcess, GridServerReportsTheMastersPositionEveryTwoSeconds)
{
    Tovik server;
    ASSERT_TRUE(server.Running()) << TovikPath() << " is not built";
    server.Send("setoption name GridMode value server");
    const std::string failure = server.Sync();
    if (failure.find("grid mode server failed: socket error 10048") != std::string::npos)
        GTEST_SKIP() << "port " << OVE::kGridPort << " is busy on this machine: " << failure;
    ASSERT_EQ(failure, "");

    Tovik master;
    ASSERT_TRUE(master.Running());
    master.Send("setoption name GridMode value master");
    ASSERT_EQ(master.Sync(), "");
    const std::string position = "startpos moves 7g7f";
    master.Send("position " + position);

    // Reports before the position arrived carry no moves; wait for the
    // second player's 30 root moves.
    const std::string prefix = "info string grid server: ";
    const std::string full = prefix + "30 root moves, best ";
    std::string line;
    bool found = false;
    for (int i = 0; i < 5 && !found; ++i) {
        ASSERT_TRUE(master.ReadUntil(prefix, line)) << "no report from the server";
        found = line.rfind(full, 0) == 0;
    }
    ASSERT_TRUE(found) << line;
    const auto first = std::chrono::steady_clock::now();
    const std::string best = line.substr(full.size(), line.find(' ', full.size()) - full.size());
    EXPECT_TRUE(LegalAfter(position, best)) << line;

    ASSERT_TRUE(master.ReadUntil(prefix, line));
    const double gap = std::chrono::duration<double>(std::chrono::steady_clock::now() - first).count();
    EXPECT_EQ(line.rfind(full, 0), 0u) << line;
    EXPECT_GT(gap, 1.0);
    EXPECT_LT(gap, 8.0);

    EXPECT_EQ(master.Quit(), 0);
    EXPECT_EQ(server.Quit(), 0);
}
