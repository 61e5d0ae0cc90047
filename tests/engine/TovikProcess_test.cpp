// The built tovik program, started from another working directory with two
// pipes, plays a short dialogue and exits with 0.

#include <gtest/gtest.h>

#include <unistd.h>

#include "tests/engine/EngineTestProcess.h"

using enginetest::TovikChild;

TEST(TovikProcess, PlaysThroughPipesAndExitsWithZero)
{
    ASSERT_EQ(access(enginetest::TovikPath().c_str(), X_OK), 0) << enginetest::TovikPath() << " is not built";
    // From a working directory without any parameter files.
    TovikChild tovik("/");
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
}
