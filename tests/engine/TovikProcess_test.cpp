// The built tovik program, started from another working directory with two
// pipes: a short dialogue ending with 0, and two engines in grid roles.

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "engine/OVE_Grid.h"
#include "tests/engine/EngineTestProcess.h"

using enginetest::TovikChild;

TEST(TovikProcess, PlaysThroughPipesAndExitsWithZero) {
  ASSERT_EQ(access(enginetest::TovikPath().c_str(), X_OK), 0) << enginetest::TovikPath() << " is not built";
  // From a working directory without any parameter files.
  const enginetest::TovikFolder folder;
  TovikChild tovik(folder, "/");
  ASSERT_TRUE(tovik.Running());
  std::string before;
  ASSERT_TRUE(tovik.Ready("", &before));
  EXPECT_EQ(before, "") << "the default parameter files were not found";
  tovik.Send("usinewgame");
  tovik.Send("position startpos moves 7g7f 3c3d");
  tovik.Send("go btime 10000 wtime 10000 byoyomi 1000");
  std::string line;
  ASSERT_TRUE(tovik.ReadUntil("bestmove ", line, std::chrono::seconds(60)));
  EXPECT_TRUE(enginetest::LegalAfter("startpos moves 7g7f 3c3d", line.substr(9))) << line;
  EXPECT_EQ(tovik.Quit(), 0) << "tovik did not end after quit with 0";
  // The log is kept beside the program it was started as: in its own
  // folder, not in the build's.
  std::ifstream log(folder.Path() / "usi_log_clt.txt");
  const std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(logged.find("S:go btime 10000 wtime 10000 byoyomi 1000\n"), std::string::npos) << logged;
}

// A grid server and a master on the protocol's port: the master's position
// reaches the server, which builds its root list for the side to move and
// reports it to the master every 2 s.
TEST(TovikProcess, GridServerReportsTheMastersPositionEveryTwoSeconds) {
  using enginetest::LegalAfter;
  using std::chrono::seconds;
  ASSERT_EQ(access(enginetest::TovikPath().c_str(), X_OK), 0) << enginetest::TovikPath() << " is not built";
  TovikChild server;
  std::string failure;
  ASSERT_TRUE(server.Ready("setoption name GridMode value server", &failure));
  if (failure.find("grid mode server failed: socket error 10048") != std::string::npos)
    GTEST_SKIP() << "port " << OVE::kGridPort << " is busy on this machine: " << failure;
  ASSERT_EQ(failure, "");

  TovikChild master;
  failure.clear();
  ASSERT_TRUE(master.Ready("setoption name GridMode value master", &failure));
  ASSERT_EQ(failure, "");
  const std::string position = "startpos moves 7g7f";
  master.Send("position " + position);

  // Reports before the position arrived carry no moves; wait for the
  // second player's 30 root moves.
  const std::string prefix = "info string grid server: ";
  const std::string full = prefix + "30 root moves, best ";
  std::string line;
  bool found = false;
  for (int i = 0; i < 5 && !found; ++i) {
    ASSERT_TRUE(master.ReadUntil(prefix, line, seconds(20))) << "no report from the server";
    found = line.rfind(full, 0) == 0;
  }
  ASSERT_TRUE(found) << line;
  const auto first = std::chrono::steady_clock::now();
  const std::string best = line.substr(full.size(), line.find(' ', full.size()) - full.size());
  EXPECT_TRUE(LegalAfter(position, best)) << line;

  ASSERT_TRUE(master.ReadUntil(prefix, line, seconds(20)));
  const double gap = std::chrono::duration<double>(std::chrono::steady_clock::now() - first).count();
  EXPECT_EQ(line.rfind(full, 0), 0u) << line;
  EXPECT_GT(gap, 1.0);
  EXPECT_LT(gap, 8.0);

  EXPECT_EQ(master.Quit(), 0);
  EXPECT_EQ(server.Quit(), 0);
}
