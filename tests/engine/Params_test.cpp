/*
 * Exercises the reading of AI, search and evaluation sets from an engine folder, plus the limits
 * put on thread counts and search depths. The disk tests share a fixture that builds a temporary
 * folder; a test writes real record objects there, whole, cut short or spoiled, then reads them
 * back by bare name. Refusals are judged by the untouched record or null result and often by the
 * exact problem text, so rewording a message breaks these tests. The OrDefault readers are checked
 * for what they fall back to and what they report.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "core/VTR_Core_Encoding.h"
#include "core/VTR_Core_EngineText.h"
#include "engine/OVE_Params.h"

namespace fs = std::filesystem;

namespace {

// A private engine folder with aip/, eva/ and sch/ below it.
class EngineFolder : public ::testing::Test {
 protected:
  // mkdtemp replaces the X's in place, so the template has to be a writable array and not a string
  // literal. A failed ASSERT here ends SetUp, and gtest then skips the test body.
  void SetUp() override {
    char tmpl[] = "/tmp/tovik_params_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    for (const char* sub : {"aip", "eva", "sch"}) fs::create_directories(dir_ / sub);
    // The trailing slash matters: the readers get this as a prefix, in the same form
    // GetFolderOfPath returns.
    folder_ = VTR::Core::Utf8ToWide(dir_.string() + "/");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // n may be smaller than the object behind data, which is how the tests make truncated files. The
  // stream closes on return, so the bytes are on file before the next read.
  void Write(const std::string& rel, const void* data, size_t n) {
    std::ofstream f(dir_ / rel, std::ios::binary);
    f.write(static_cast<const char*>(data), static_cast<std::streamsize>(n));
  }

  fs::path dir_;
  // The same folder as dir_, wide for the reader calls; dir_ stays narrow for building paths and
  // expected messages.
  std::wstring folder_;
};

}  // namespace

TEST_F(EngineFolder, SearchRecordBodyLengths) {
  OV::SearchParamV2 file(7, 1.5f, 0.5f, 9, 8, 4);
  // Whole record: every field.
  Write("sch/full.ovsp", &file, 56);
  OV::SearchParamV2 rec;
  ASSERT_TRUE(OVE::ReadSearchParam(rec, folder_, "full"));
  EXPECT_EQ(rec.searchMode, 7);
  // 1.5 and 0.5 have exact binary forms, so plain equality holds even though they were passed as
  // floats.
  EXPECT_EQ(rec.weightCoefficient, 1.5);
  EXPECT_EQ(rec.priorityCorrection, 0.5);
  EXPECT_EQ(rec.initialDepth, 9);
  EXPECT_EQ(rec.quiescenceDepth, 8);
  EXPECT_EQ(rec.researchDepth, 4);
  // 20 bytes: refused, nothing taken from it, and the file named by its
  // real path with the reason.
  Write("sch/short.ovsp", &file, 20);
  OV::SearchParamV2 part;
  std::string problem;
  EXPECT_FALSE(OVE::ReadSearchParam(part, folder_, "short", &problem));
  // 0 and 3 are what a default-constructed record holds. The file has 7 and 9 there, so any
  // partial copy would show.
  EXPECT_EQ(part.searchMode, 0);
  EXPECT_EQ(part.initialDepth, 3);
  EXPECT_EQ(problem,
            "search file " + (dir_ / "sch/short.ovsp").string() + " is cut short (20 bytes where a set has 56)");
  // The signature alone, a broken terminator, a foreign signature: refused.
  Write("sch/sig.ovsp", &file, 16);
  std::vector<char> bad(reinterpret_cast<const char*>(&file), reinterpret_cast<const char*>(&file) + 56);
  // Index 15 is the last byte of the 16-byte signature; everything else in this copy stays valid.
  bad[15] = 'x';
  Write("sch/bad.ovsp", bad.data(), bad.size());
  OV::AI_Param ai;
  Write("sch/other.ovsp", &ai, sizeof ai);
  for (const char* name : {"sig", "bad", "other", "missing"}) {
    OV::SearchParamV2 r;
    EXPECT_FALSE(OVE::ReadSearchParam(r, folder_, name)) << name;
    EXPECT_EQ(r.searchMode, 0) << name;
  }
}

TEST_F(EngineFolder, AiRecordStartsFromZerosAndKeepsThemWhenMissing) {
  OV::AI_Param rec = OVE::StartAIParam();
  // The text has 15 characters, so comparing 16 bytes covers the terminating zero too.
  EXPECT_EQ(std::memcmp(rec.signature, "PEL_AI_Param1.0", 16), 0);
  EXPECT_FALSE(OVE::ReadAIParam(rec, folder_, "default"));
  EXPECT_EQ(rec.maxThinkMs, 0);
  EXPECT_EQ(rec.threadCount, 0);
  EXPECT_EQ(rec.EvaluationName(), "");
  // A cap of 0, as left by the failed read, still gives one thread.
  EXPECT_EQ(OVE::SearchThreadCount(1, rec.threadCount), 1);

  OV::AI_Param file(1.0f, 5.0f, 5, 100, 2500, "strong", 4);
  file.SetSearchName(0, "a");
  file.SetSearchName(1, "b");
  Write("aip/strong.ovai", &file, sizeof file);
  ASSERT_TRUE(OVE::ReadAIParam(rec, folder_, "strong"));
  EXPECT_EQ(rec.maxThinkMs, 2500);
  EXPECT_EQ(rec.EvaluationName(), "strong");
  EXPECT_EQ(rec.SearchName(1), "b");
}

TEST(EngineParams, SearchThreadCount) {
  struct Case {
    int requested, cap, threads;
  };
  // A positive cap limits the request (8 with cap 4 gives 4), a cap of 0 gives one thread, and a
  // negative cap sets no limit (16 with -1 stays 16).
  const Case cases[] = {{8, 4, 4}, {2, 16, 2}, {4, 0, 1}, {1, 1, 1}, {16, -1, 16}, {3, 2, 2}};
  for (const Case& c : cases)
    EXPECT_EQ(OVE::SearchThreadCount(c.requested, c.cap), c.threads) << c.requested << "/" << c.cap;
}

TEST_F(EngineFolder, NamesNeverLeaveTheFolders) {
  // A record one level up that a crafted name would reach.
  OV::AI_Param outside(1.0f, 5.0f, 5, 100, 777, "x", 1);
  Write("outside.ovai", &outside, sizeof outside);
  // The same bytes under an acceptable name: reading "ok" succeeds below, so the refusals come
  // from the names and not from the content.
  Write("aip/ok.ovai", &outside, sizeof outside);
  // Two dots in a row are refused even inside a name, as in "x..y", while the single dot of "v1.5"
  // passes below.
  for (const char* name : {"../outside", "..\\outside", "/tmp/x", "a/b", "a\\b", "..", "x..y"}) {
    EXPECT_FALSE(OVE::IsPlainName(name)) << name;
    OV::AI_Param rec = OVE::StartAIParam();
    EXPECT_FALSE(OVE::ReadAIParam(rec, folder_, name)) << name;
    EXPECT_EQ(rec.maxThinkMs, 0) << name;
    EXPECT_TRUE(OVE::ParamPath(folder_, L"aip", name, L"ovai").empty()) << name;
  }
  for (const char* name : {"default", "strong_2", "v1.5", "", "名前"}) EXPECT_TRUE(OVE::IsPlainName(name)) << name;
  OV::AI_Param rec = OVE::StartAIParam();
  EXPECT_TRUE(OVE::ReadAIParam(rec, folder_, "ok"));
  std::string problem;
  // The evaluation reader applies the name rule as well and gives it as the reason, rather than a
  // failure to open.
  EXPECT_EQ(OVE::ReadEvaluation(folder_, "../eva/x", problem), nullptr);
  EXPECT_NE(problem.find("plain"), std::string::npos);
}

TEST_F(EngineFolder, EvaluationRecordIsTakenOnlyWhole) {
  std::string problem;
  EXPECT_EQ(OVE::ReadEvaluation(folder_, "default", problem), nullptr);
  EXPECT_EQ(problem, "evaluation file " + (dir_ / "eva/default.ovep").string() +
                         " cannot be opened (No such file or directory)");

  // A file cut after the hand weights: refused, no table left at zero.
  auto full = OV::EvaluationParam3::Create();
  // Only the first 144 bytes of the object are written.
  Write("eva/cut.ovep", full.get(), 144);
  problem.clear();
  EXPECT_EQ(OVE::ReadEvaluation(folder_, "cut", problem), nullptr);
  EXPECT_NE(problem.find("is cut short (144 bytes where a set has 13437072)"), std::string::npos) << problem;

  Write("eva/full.ovep", full.get(), sizeof *full);
  const auto whole = OVE::ReadEvaluation(folder_, "full", problem);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->positionWeights[76][40][0][0][7], 7.35f);
}

// A set that cannot be read never leaves the engine without one: the
// default set of the kind, else the built-in values, each refusal a line
// naming the real file.
TEST_F(EngineFolder, UnreadableSetsFallBackToTheDefaultSet) {
  const std::string root = dir_.string() + "/";
  OV::AI_Param fallback(1.0f, 5.0f, 5, 100, 4321, "", 2);
  Write("aip/default.ovai", &fallback, sizeof fallback);
  std::string problems;
  OV::AI_Param ai;
  OVE::ReadAIParamOrDefault(ai, folder_, "abc", problems);
  EXPECT_EQ(ai.maxThinkMs, 4321);
  EXPECT_EQ(problems, "AI file " + root + "aip/abc.ovai cannot be opened (No such file or directory); " + root +
                          "aip/default.ovai used");

  // No default file either: the built-in evaluation, two lines.
  problems.clear();
  const auto eva = OVE::ReadEvaluationOrDefault(folder_, "lost", problems);
  ASSERT_NE(eva, nullptr);
  // Create() puts 7.35 in this cell, so finding it with no file on disk shows the built-in set was
  // returned.
  EXPECT_EQ(eva->positionWeights[76][40][0][0][7], 7.35f);
  EXPECT_NE(problems.find("evaluation file " + root + "eva/lost.ovep cannot be opened"), std::string::npos) << problems;
  EXPECT_NE(problems.find(root + "eva/default.ovep unreadable too, built-in values used"), std::string::npos)
      << problems;

  // An empty search name is the default set without a complaint; a named
  // one that is missing is said once however many threads use it.
  problems.clear();
  // Depth 9 differs from the constructor's 3, so the checks below can tell the default file from
  // an untouched record.
  OV::SearchParamV2 search(0, 1.0f, 0.5f, 9, 9, 9);
  Write("sch/default.ovsp", &search, sizeof search);
  OV::SearchParamV2 a, b, c;
  OVE::ReadSearchParamOrDefault(a, folder_, "", problems);
  EXPECT_EQ(a.initialDepth, 9);
  EXPECT_TRUE(problems.empty()) << problems;
  OVE::ReadSearchParamOrDefault(b, folder_, "gone", problems);
  // The second read passes the same problems string; the exact comparison below fails if its line
  // were added again.
  OVE::ReadSearchParamOrDefault(c, folder_, "gone", problems);
  EXPECT_EQ(c.initialDepth, 9);
  EXPECT_EQ(problems, "search file " + root + "sch/gone.ovsp cannot be opened (No such file or directory); " + root +
                          "sch/default.ovsp used");
}

TEST(EngineText, FolderOfPath) {
  // The last separator of either kind is kept, and a bare file name gives an empty folder.
  EXPECT_EQ(VTR::Core::GetFolderOfPath(L"C:\\games\\engine\\tovik.exe"), L"C:\\games\\engine\\");
  EXPECT_EQ(VTR::Core::GetFolderOfPath(L"/opt/pel/engine/tovik"), L"/opt/pel/engine/");
  EXPECT_EQ(VTR::Core::GetFolderOfPath(L"tovik.exe"), L"");
  std::wstring s = L"a";
  // A null pointer appends nothing.
  VTR::Core::AppendWide(s, nullptr);
  VTR::Core::AppendWide(s, L"b");
  EXPECT_EQ(s, L"ab");
}

TEST_F(EngineFolder, NonFiniteOrAbsurdWeightsAreRefused) {
  const struct {
    const char* name;
    float weight;
    const char* reason;
  } cases[] = {
      {"nan", std::numeric_limits<float>::quiet_NaN(), "holds values that are not finite numbers"},
      {"inf", -std::numeric_limits<float>::infinity(), "holds values that are not finite numbers"},
      {"huge", 3e38f, "holds weights beyond +-100000"},
  };
  // One weight is spoiled in an otherwise valid, full-length set, so neither length nor signature
  // can cause the refusal. 3e38 still fits a float, so it passes the finite test and has to be
  // caught by the range limit.
  for (const auto& c : cases) {
    auto eva = OV::EvaluationParam3::Create();
    eva->positionWeights[76][40][0][0][7] = c.weight;
    Write(std::string("eva/") + c.name + ".ovep", eva.get(), sizeof *eva);
    std::string problem;
    EXPECT_EQ(OVE::ReadEvaluation(folder_, c.name, problem), nullptr) << c.name;
    EXPECT_EQ(problem, "evaluation file " + (dir_ / "eva").string() + "/" + c.name + ".ovep " + c.reason);
  }
}

TEST(EngineParams, DepthsAreHeldToWhatTheSearchCanTake) {
  const int kMax = OVE::kMaxSearchDepth;
  struct Case {
    int depth, quiescence, step;
    OVE::SearchDepths bounded;
  } cases[] = {
      {3, 5, 1, {3, 5, 1}},
      {100000, 5, 1, {kMax, 5, 1}},
      {INT_MAX, INT_MAX, INT_MAX, {kMax, kMax, kMax}},
      {INT_MIN, -1, -5, {0, 0, 0}},
      {kMax, kMax, kMax, {kMax, kMax, kMax}},
  };
  for (const Case& c : cases) {
    // Each depth is clamped on its own to 0..kMax: 100000 becomes kMax while its neighbours 5 and
    // 1 stay, and negatives become 0. The record's last argument, researchDepth, comes out as
    // step.
    const OVE::SearchDepths d = OVE::BoundDepths(OV::SearchParamV2(0, 2.0f, 0.75f, c.depth, c.quiescence, c.step));
    EXPECT_EQ(d.initial, c.bounded.initial) << c.depth;
    EXPECT_EQ(d.quiescence, c.bounded.quiescence) << c.quiescence;
    EXPECT_EQ(d.step, c.bounded.step) << c.step;
  }
  // Every ply the tree can reach below the longest position fits 16 bits.
  EXPECT_LE(OVE::kMaxGamePlies + OVE::kMaxTreePlies + 16, 32767);
  // Main and quiescence depth can both reach the maximum on one line, so the tree needs room for
  // their sum and two plies more. Raising kMaxSearchDepth means checking both limits here.
  EXPECT_GE(OVE::kMaxTreePlies, 2 * OVE::kMaxSearchDepth + 2);
}
