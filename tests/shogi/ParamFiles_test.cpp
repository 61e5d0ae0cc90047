/*
 * Pins down the on-disk form of the search, AI and evaluation records, and how Save and Load
 * behave when a file is foreign, damaged, missing or cannot be written. The tests rely on a file
 * being the record's own memory image, so a round trip is checked by comparing whole records with
 * memcmp. The refusal tests share one pattern: put crafted bytes on disk, load them into a record
 * holding unusual values, then check that the load failed and those values survived. Tests that
 * touch the disk use a fixture with a scratch folder of their own; the default weight, layout and
 * name tests work in memory alone.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "shogi/OV_AI_Param.h"
#include "shogi/OV_EvaluationParam3.h"
#include "shogi/OV_SearchParamV2.h"
#include "tests/core/FullDiskChild.h"

namespace {

namespace fs = std::filesystem;
using namespace OV;
using VTR::Core::Point2;

// Fixture that gives a test an empty folder before it runs and deletes it afterwards.
// PEL_BUILD_DIR has to come from the build as a string, since it starts the path.
class ParamFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side apart, and the test name keeps
    // tests within one process apart.
    dir_ =
        fs::path(PEL_BUILD_DIR) / "test_tmp" /
        ("params_" + std::to_string(getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an aborted run with the same process id may have left; a stray file would upset
    // the test that counts the folder's entries.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Path(const std::string& name) const { return dir_ / name; }
  // Save and Load take wide paths. One byte becomes one wide character here, which is a correct
  // conversion for ASCII paths.
  static std::wstring Wide(const fs::path& p) {
    const std::string s = p.string();
    return std::wstring(s.begin(), s.end());
  }
  // A file that cannot be opened gives an empty vector, so callers assert the size before they
  // look at offsets.
  static std::vector<char> ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The stream closes when the function returns, so the bytes have left its buffer before a
  // following Load opens the file.
  static void WriteAll(const fs::path& p, const void* data, size_t n) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(n));
  }
  // Reads a value of type T at a byte offset. memcpy is used because an offset in a char buffer
  // need not be aligned for T. There is no range check: the caller must have asserted a size of at
  // least offset + sizeof(T).
  template <class T>
  static T At(const std::vector<char>& bytes, size_t offset) {
    T v;
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
  }

  fs::path dir_;
};

TEST_F(ParamFiles, DefaultSearchRecordFileBytes) {
  const SearchParamV2 rec;
  const fs::path p = Path("default.ovsp");
  ASSERT_TRUE(rec.Save(Wide(p).c_str()));
  const std::vector<char> bytes = ReadAll(p);
  // Must stay an ASSERT: the reads below go up to byte 51 and would run past a shorter buffer.
  ASSERT_EQ(bytes.size(), 56u);
  // Sixteen bytes are compared, so the NUL closing the 15 characters is part of the signature.
  EXPECT_EQ(std::memcmp(bytes.data(), "PEL_SchParam2.0\0", 16), 0);
  EXPECT_EQ(At<int32_t>(bytes, 16), 0);
  // The int at 16 ends at byte 20, but the double starts at 24, on an 8-byte boundary. Likewise
  // the last int ends at 52 while the record has 56 bytes.
  EXPECT_EQ(At<double>(bytes, 24), 2.0);
  EXPECT_EQ(At<double>(bytes, 32), 0.75);
  EXPECT_EQ(At<int32_t>(bytes, 40), 3);
  EXPECT_EQ(At<int32_t>(bytes, 44), 5);
  EXPECT_EQ(At<int32_t>(bytes, 48), 1);

  // None of these arguments equals the matching stored value, so a field that Load skipped would
  // show in the memcmp.
  SearchParamV2 back(1, 9.0f, 0.1f, 7, 0, 4);
  ASSERT_TRUE(back.Load(Wide(p).c_str()));
  EXPECT_EQ(std::memcmp(&back, &rec, sizeof rec), 0);
  EXPECT_FALSE(back.IsSimulation());
}

TEST_F(ParamFiles, DefaultAIRecordFileBytes) {
  const AI_Param rec;
  const fs::path p = Path("aip/default.ovai");
  ASSERT_TRUE(rec.Save(Wide(p).c_str()));  // the folder is created
  const std::vector<char> bytes = ReadAll(p);
  // The size adds up as 16 signature bytes, five 4-byte numbers up to 36, a 64-byte name up to
  // 100, one int up to 104, and 16 search names of 64 bytes: 104 + 1024 = 1128.
  ASSERT_EQ(bytes.size(), 1128u);
  EXPECT_EQ(std::memcmp(bytes.data(), "PEL_AI_Param1.0\0", 16), 0);
  EXPECT_EQ(At<float>(bytes, 16), 1.0f);
  EXPECT_EQ(At<float>(bytes, 20), 5.0f);
  EXPECT_EQ(At<int32_t>(bytes, 24), 5);
  EXPECT_EQ(At<int32_t>(bytes, 28), 100000);
  EXPECT_EQ(At<int32_t>(bytes, 32), 10000);
  // The initializer fills the rest of the array with zeros, so the comparison also proves that
  // nothing follows the name in its field.
  char name[64] = "default";
  EXPECT_EQ(std::memcmp(bytes.data() + 36, name, 64), 0);
  EXPECT_EQ(At<int32_t>(bytes, 100), 1);
  for (size_t i = 104; i < 1128; ++i) ASSERT_EQ(bytes[i], 0) << i;

  AI_Param back(2.0f, 1.0f, 1, 1, 1, "other", 16);
  // Dirties a search name that is empty in the file; Load has to bring the zeros back as well.
  back.SetSearchName(3, "x");
  ASSERT_TRUE(back.Load(Wide(p).c_str()));
  EXPECT_EQ(std::memcmp(&back, &rec, sizeof rec), 0);
  EXPECT_EQ(back.EvaluationName(), "default");
}

TEST_F(ParamFiles, DefaultEvaluationRecordFileLoadsBackEqual) {
  const auto rec = EvaluationParam3::Create();
  const fs::path p = Path("eva/default.ovep");
  ASSERT_TRUE(rec->Save(Wide(p).c_str()));
  // 16 signature bytes and 8 x 4 hand weights of 4 bytes make 144. The table adds 81 x 81 x 4 x 4
  // x 32 floats, or 13436928 bytes, for a total of 13437072.
  EXPECT_EQ(fs::file_size(p), 13437072u);
  const std::vector<char> bytes = ReadAll(p);
  ASSERT_EQ(bytes.size(), sizeof(EvaluationParam3));
  EXPECT_EQ(std::memcmp(bytes.data(), rec.get(), bytes.size()), 0);

  auto back = EvaluationParam3::Create();
  // One change in the table and one in the hand weights, so that a load restoring just one of the
  // two parts fails the comparison.
  back->Value(5, 1, 2, {3, 4}, {4, 8}) = 123.0f;
  back->handWeights[1][0] = -1.0f;
  ASSERT_TRUE(back->Load(Wide(p).c_str()));
  EXPECT_EQ(std::memcmp(back.get(), rec.get(), sizeof(EvaluationParam3)), 0);
}

TEST(EvaluationDefaults, WeightsOfANewRecord) {
  const auto rec = EvaluationParam3::Create();
  EXPECT_EQ(std::memcmp(rec->signature, "PEL_EvaParam3.0\0", 16), 0);

  // The columns scale a row's first weight by 1, 1.8, 2.6 and 3.4; row 2 comes to about 2.65,
  // 4.77, 6.89 and 9.01. The products are written out in float because EXPECT_EQ wants the same
  // rounding, and a decimal literal could differ in the last bit.
  const float hand[8][4] = {
      {0, 0, 0, 0},
      {1.0f, 1.8f, 2.6f, 3.4f},
      {2.65f * 1.0f, 2.65f * 1.8f, 2.65f * 2.6f, 2.65f * 3.4f},
      {2.95f * 1.0f, 2.95f * 1.8f, 2.95f * 2.6f, 2.95f * 3.4f},
      {4.25f * 1.0f, 4.25f * 1.8f, 4.25f * 2.6f, 4.25f * 3.4f},
      {5.1f, 5.1f * 1.8f, 5.1f * 2.6f, 5.1f * 3.4f},
      {6.55f * 1.0f, 6.55f * 1.8f, 6.55f * 2.6f, 6.55f * 3.4f},
      {7.35f, 7.35f * 1.8f, 7.35f * 2.6f, 7.35f * 3.4f},
  };
  for (int k = 0; k < 8; ++k)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(rec->handWeights[k][c], hand[k][c]) << k << "," << c;
  // Ties two of the products to plain decimals: 5.1 x 1.8 = 9.18 and 7.35 x 3.4 = 24.99.
  EXPECT_NEAR(rec->handWeights[5][1], 9.18f, 1e-5);
  EXPECT_NEAR(rec->handWeights[7][3], 24.99f, 1e-5);

  struct Slot {
    int code;
    float value;
  };
  // Where a code and the code 16 above it are both listed, the weights are opposite: 7 has 7.35
  // and 23 has -7.35.
  const Slot slots[] = {
      {15, 30.0f}, {31, -30.0f}, {7, 7.35f},  {23, -7.35f}, {1, 1.0f},  {17, -1.0f},   {9, 6.1f},
      {25, -6.1f}, {10, 5.6f},   {11, 5.85f}, {12, 5.7f},   {13, 9.5f}, {30, -10.85f}, {5, 5.1f},
      {21, -5.1f}, {6, 6.55f},   {2, 2.65f},  {3, 2.95f},   {4, 4.25f},
  };
  const float* row = rec->Table();
  for (const Slot& s : slots) EXPECT_EQ(row[s.code], s.value) << s.code;
  for (int code : {0, 8, 16, 24}) {
    EXPECT_EQ(row[code], 0.0f) << code;
    // The unused codes hold negative zero. It compares equal to 0.0f, so the sign needs a check of
    // its own, and it matters to any bytewise comparison of records.
    EXPECT_TRUE(std::signbit(row[code])) << code;
  }
  // Every row of every block and plane is that same row, bit for bit.
  const float* t = rec->Table();
  // 128 bytes are the 32 floats of one row. memcmp rather than == also tells -0.0 from 0.0.
  for (size_t i = 0; i < EvaluationParam3::kTableFloats; i += EvaluationParam3::kRowFloats)
    ASSERT_EQ(std::memcmp(t + i, row, 128), 0) << i;
}

TEST(EvaluationLayout, AccessorsAddressTheRecordsBytes) {
  auto rec = EvaluationParam3::Create();
  const char* base = reinterpret_cast<const char*>(rec.get());
  const float* slot = &rec->Value(5, 1, 2, {3, 4}, {4, 8});
  // Worked address: the last point {4, 8} picks plane 8 * 9 + 4 = 76, and the point {3, 4} picks
  // block 4 * 9 + 3 = 39 in it. The row is 2 * 4 + 1 = 9 of 16, at 128 bytes each, and code 5 is
  // the float within the row. The 144 skips the signature and hand weights.
  EXPECT_EQ(reinterpret_cast<const char*>(slot) - base, 144 + ((76 * 81 + 39) * 16 + 2 * 4 + 1) * 128 + 5 * 4);

  // The corners of the table.
  EXPECT_EQ(reinterpret_cast<const char*>(&rec->Value(0, 0, 0, {0, 0}, {0, 0})) - base, 144);
  // The highest indices must land on the record's last float, 4 bytes before its end.
  EXPECT_EQ(reinterpret_cast<const char*>(&rec->Value(31, 3, 3, {8, 8}, {8, 8})) - base, 13437072 - 4);

  // Step by step through the composition.
  float* plane = EvaluationParam3::KingPlane(rec->Table(), Point2<int>(1, 0));
  // These differences count floats, not bytes. A block is 16 rows of 32, so 512 floats, and a
  // plane is 81 blocks.
  EXPECT_EQ(plane - rec->Table(), 81 * 512);
  float* block = EvaluationParam3::SquareBlock(plane, Point2<int>(0, 1));
  EXPECT_EQ(block - plane, 9 * 512);
  float* arow = EvaluationParam3::AttackRow(block, 3, 1);
  // The last argument steps over groups of four rows (4 * 32 = 128 floats), the one before it over
  // single rows.
  EXPECT_EQ(arow - block, 128 + 3 * 32);
  EXPECT_EQ(EvaluationParam3::PieceSlot(arow, 31) - arow, 31);

  // A count of zero has no class, and -1 is no valid column, so it must be tested for before
  // indexing. Counts of 4 and 18 share the last class.
  EXPECT_EQ(EvaluationParam3::CountClass(0), -1);
  EXPECT_EQ(EvaluationParam3::CountClass(1), 0);
  EXPECT_EQ(EvaluationParam3::CountClass(4), 3);
  EXPECT_EQ(EvaluationParam3::CountClass(18), 3);
}

TEST_F(ParamFiles, ForeignSignaturesLeaveTheRecordAsItWas) {
  const fs::path eva = Path("x.ovep");
  const fs::path ai = Path("x.ovai");
  ASSERT_TRUE(EvaluationParam3::Create()->Save(Wide(eva).c_str()));
  ASSERT_TRUE(AI_Param().Save(Wide(ai).c_str()));

  SearchParamV2 search(1, 3.0f, 0.5f, 4, 6, 2);
  const SearchParamV2 searchBefore = search;
  EXPECT_FALSE(search.Load(Wide(eva).c_str()));
  EXPECT_FALSE(search.Load(Wide(ai).c_str()));
  EXPECT_EQ(std::memcmp(&search, &searchBefore, sizeof search), 0);

  // Right characters but no NUL at byte 15; another version digit.
  struct Bad {
    const char* why;
    // Exactly 16 bytes: a 15-character literal fills it together with its NUL, while the first
    // case needs a brace list to leave the NUL out.
    char head[16];
  };
  const Bad bad[] = {
      {"no terminator", {'P', 'E', 'L', '_', 'A', 'I', '_', 'P', 'a', 'r', 'a', 'm', '1', '.', '0', 'X'}},
      {"other version", "PEL_AI_Param2.0"},
      {"lower case", "pel_ai_param1.0"},
  };
  AI_Param rec(3.0f, 4.0f, 2, 50, 500, "mine", 2);
  const AI_Param before = rec;
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.why);
    // The file has the full size of an AI record, so the signature is what gets it refused, not
    // the length.
    std::vector<char> bytes(1128, 0);
    std::memcpy(bytes.data(), b.head, 16);
    WriteAll(ai, bytes.data(), bytes.size());
    EXPECT_FALSE(rec.Load(Wide(ai).c_str()));
    EXPECT_EQ(std::memcmp(&rec, &before, sizeof rec), 0);
  }

  auto evaRec = EvaluationParam3::Create();
  // A marker in one weight stands in for comparing the whole table.
  evaRec->Value(1, 0, 0, {0, 0}, {0, 0}) = 42.0f;
  EXPECT_FALSE(evaRec->Load(Wide(ai).c_str()));
  EXPECT_EQ(evaRec->Value(1, 0, 0, {0, 0}, {0, 0}), 42.0f);
}

// A file is taken only when it is exactly one record with usable values;
// anything else is refused with the reason, the record left as it was and
// nothing padded with zeros.
TEST_F(ParamFiles, DamagedFilesAreRefusedWithTheReason) {
  const SearchParamV2 search(1, 3.0f, 0.5f, 4, 6, 2);
  // The record's bytes serve as a valid file image, which the cases below cut, extend or replace.
  const std::string sch(reinterpret_cast<const char*>(&search), sizeof search);
  SearchParamV2 nanSearch = search;
  nanSearch.priorityCorrection = std::nan("");
  AI_Param infAI;
  infAI.selectWeight = std::numeric_limits<float>::infinity();
  const std::string bytesOf[] = {std::string(reinterpret_cast<const char*>(&nanSearch), sizeof nanSearch),
                                 std::string(reinterpret_cast<const char*>(&infAI), sizeof infAI)};
  // The signature outranks the length once 16 bytes are there: the 29-byte plain text is reported
  // as no set, though it is also shorter than 56. With 10 bytes the signature cannot be judged, so
  // the fault is the length.
  const struct {
    const char* what;
    std::string bytes;
    bool ai;  // an .ovai file, else .ovsp
    ParamFileFault fault;
    const char* text;
  } cases[] = {
      {"signature only", sch.substr(0, 16), false, ParamFileFault::kShort,
       "is cut short (16 bytes where a set has 56)"},
      {"shorter than the signature", sch.substr(0, 10), false, ParamFileFault::kShort, "is cut short"},
      {"truncated", sch.substr(0, 20), false, ParamFileFault::kShort, "is cut short (20 bytes"},
      {"oversized", sch + std::string(44, '\x55'), false, ParamFileFault::kLong, "is too long (100 bytes"},
      {"one byte over", sch + "x", false, ParamFileFault::kLong, "is too long (57 bytes"},
      {"plain text", "plain text, no parameter set\n", false, ParamFileFault::kNotASet, "signature differs"},
      {"NaN coefficient", bytesOf[0], false, ParamFileFault::kNotFinite, "not finite"},
      {"infinite selection weight", bytesOf[1], true, ParamFileFault::kNotFinite, "not finite"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path p = Path(c.ai ? "d.ovai" : "d.ovsp");
    WriteAll(p, c.bytes.data(), c.bytes.size());
    ParamFileStatus status;
    if (c.ai) {
      AI_Param rec(3.0f, 4.0f, 2, 50, 500, "mine", 2);
      const AI_Param before = rec;
      EXPECT_FALSE(rec.Load(Wide(p).c_str(), &status));
      EXPECT_EQ(std::memcmp(&rec, &before, sizeof rec), 0);
    } else {
      SearchParamV2 rec(0, 9.0f, 0.25f, 7, 8, 9);
      const SearchParamV2 before = rec;
      EXPECT_FALSE(rec.Load(Wide(p).c_str(), &status));
      EXPECT_EQ(std::memcmp(&rec, &before, sizeof rec), 0);
    }
    EXPECT_EQ(status.fault, c.fault);
    // Searches for a part of the message, so a case may give as much of the wording as it cares
    // about.
    EXPECT_NE(ParamFileProblemText(status).find(c.text), std::string::npos) << ParamFileProblemText(status);
  }

  // A missing file says so; a whole record loads.
  SearchParamV2 rec;
  ParamFileStatus status;
  EXPECT_FALSE(rec.Load(Wide(Path("missing.ovsp")).c_str(), &status));
  EXPECT_EQ(status.fault, ParamFileFault::kCannotOpen);
  EXPECT_EQ(ParamFileProblemText(status), "cannot be opened (No such file or directory)");
  EXPECT_FALSE(rec.Load(nullptr));
  WriteAll(Path("whole.ovsp"), sch.data(), sch.size());
  // The status still holds the fault of the missing file; a successful Load must reset it to
  // kNone.
  EXPECT_TRUE(rec.Load(Wide(Path("whole.ovsp")).c_str(), &status));
  EXPECT_EQ(status.fault, ParamFileFault::kNone);
  EXPECT_EQ(std::memcmp(&rec, &search, sizeof rec), 0);
}

// Evaluation weights must be finite and within the bound that keeps a sum
// of them inside the engine's int score; the defaults are far inside it.
TEST_F(ParamFiles, EvaluationWeightsBeyondTheBoundAreRefused) {
  const fs::path p = Path("w.ovep");
  // Both bounds are inclusive. nextafter gives the very next float above, which at 100000 is 1/128
  // higher, so the limit is tested to the last bit.
  const struct {
    const char* what;
    float weight;
    ParamFileFault fault;
  } cases[] = {
      {"the bound", kMaxParamWeight, ParamFileFault::kNone},
      {"minus the bound", -kMaxParamWeight, ParamFileFault::kNone},
      {"3e38", 3e38f, ParamFileFault::kOutOfRange},
      {"just over", std::nextafter(kMaxParamWeight, 1e30f), ParamFileFault::kOutOfRange},
      {"NaN", std::numeric_limits<float>::quiet_NaN(), ParamFileFault::kNotFinite},
      {"-inf", -std::numeric_limits<float>::infinity(), ParamFileFault::kNotFinite},
  };
  auto file = EvaluationParam3::Create();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // This is the last float of the record, so a check that stops early would let the bad weight
    // through.
    file->positionWeights[80][80][3][3][31] = c.weight;
    ASSERT_TRUE(file->Save(Wide(p).c_str()));
    auto rec = EvaluationParam3::Create();
    // A marker unlike the file's 1.8: it must be replaced by a load that succeeds and survive one
    // that is refused.
    rec->handWeights[1][1] = 42.0f;
    ParamFileStatus status;
    EXPECT_EQ(rec->Load(Wide(p).c_str(), &status), c.fault == ParamFileFault::kNone);
    EXPECT_EQ(status.fault, c.fault);
    EXPECT_EQ(rec->handWeights[1][1], c.fault == ParamFileFault::kNone ? file->handWeights[1][1] : 42.0f);
  }
  // Hand weights are weights too.
  file->positionWeights[80][80][3][3][31] = 1.0f;
  file->handWeights[7][3] = -3e38f;
  ASSERT_TRUE(file->Save(Wide(p).c_str()));
  ParamFileStatus status;
  EXPECT_FALSE(EvaluationParam3::Create()->Load(Wide(p).c_str(), &status));
  EXPECT_EQ(status.fault, ParamFileFault::kOutOfRange);
  EXPECT_EQ(ParamFileProblemText(status), "holds weights beyond +-100000");
}

// A new record read straight from the file: refused for the same reasons
// as Load, and a whole file gives exactly its bytes, nothing of the
// defaults left in it.
TEST_F(ParamFiles, ANewEvaluationRecordIsTheFileOrNothing) {
  auto file = EvaluationParam3::Create();
  // Marks the last hand weight and both ends of the table with values unlike the defaults, so
  // defaults left behind in a new record would show.
  file->handWeights[7][3] = -2.5f;
  file->positionWeights[0][0][0][0][0] = 11.0f;
  file->positionWeights[80][80][3][3][31] = -99.0f;
  const fs::path whole = Path("whole.ovep");
  ASSERT_TRUE(file->Save(Wide(whole).c_str()));
  const std::vector<char> bytes = ReadAll(whole);
  auto nan = EvaluationParam3::Create();
  nan->positionWeights[40][40][1][2][3] = std::numeric_limits<float>::quiet_NaN();
  const std::string nanBytes(reinterpret_cast<const char*>(nan.get()), sizeof *nan);
  const std::string wholeBytes(bytes.begin(), bytes.end());
  const struct {
    const char* what;
    std::string bytes;
    ParamFileFault fault;
  } cases[] = {
      {"whole", wholeBytes, ParamFileFault::kNone},
      {"one float short", wholeBytes.substr(0, wholeBytes.size() - 4), ParamFileFault::kShort},
      {"one byte over", wholeBytes + "x", ParamFileFault::kLong},
      {"a search set", std::string("PEL_SchParam2.0") + std::string(41, '\0'), ParamFileFault::kNotASet},
      {"a NaN weight", nanBytes, ParamFileFault::kNotFinite},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path p = Path("n.ovep");
    WriteAll(p, c.bytes.data(), c.bytes.size());
    ParamFileStatus status, loadStatus;
    const std::unique_ptr<EvaluationParam3> rec = EvaluationParam3::LoadNew(Wide(p).c_str(), &status);
    EXPECT_EQ(rec != nullptr, c.fault == ParamFileFault::kNone);
    EXPECT_EQ(status.fault, c.fault);
    // Loads the same file the other way; both routes must agree on the fault and on the size they
    // report.
    EvaluationParam3::Create()->Load(Wide(p).c_str(), &loadStatus);
    EXPECT_EQ(loadStatus.fault, status.fault) << "as Load says";
    EXPECT_EQ(loadStatus.size, status.size);
    if (rec) EXPECT_EQ(std::memcmp(rec.get(), bytes.data(), bytes.size()), 0);
  }
  ParamFileStatus status;
  EXPECT_EQ(EvaluationParam3::LoadNew(Wide(Path("missing.ovep")).c_str(), &status), nullptr);
  EXPECT_EQ(status.fault, ParamFileFault::kCannotOpen);
  EXPECT_EQ(EvaluationParam3::LoadNew(nullptr), nullptr);
}

TEST_F(ParamFiles, SaveReplacesWholeFilesAndAFailedSaveKeepsTheOld) {
  const fs::path p = Path("set.ovsp");
  // A longer file in the way is replaced, not overwritten in place.
  std::vector<char> junk(4096, 'x');
  WriteAll(p, junk.data(), junk.size());
  SearchParamV2 rec(1, 1.5f, 0.25f, 2, 3, 4);
  ASSERT_TRUE(rec.Save(Wide(p).c_str()));
  // 56 bytes instead of 4096 shows that no tail of the longer file remained.
  EXPECT_EQ(fs::file_size(p), 56u);
  // Nothing else is left in the folder.
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir_)) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1);

  // When the new file cannot be written the old one stays whole.
  fs::create_directory(Path("set.ovsp.tmp"));
  // Save writes to the target's name with .tmp added before it replaces the target. The directory
  // now holding that name makes the write fail while set.ovsp is still untouched.
  const SearchParamV2 other(0, 7.0f, 0.5f, 1, 1, 1);
  EXPECT_FALSE(other.Save(Wide(p).c_str()));
  SearchParamV2 back;
  ASSERT_TRUE(back.Load(Wide(p).c_str()));
  EXPECT_EQ(std::memcmp(&back, &rec, sizeof rec), 0);

  // A path under a file cannot be created.
  EXPECT_FALSE(rec.Save(Wide(Path("set.ovsp") / "inner.ovsp").c_str()));
  EXPECT_FALSE(rec.Save(L""));
}

// A full disk (the file size limit) while saving: false, and the old file
// as it was, for all three records.
TEST_F(ParamFiles, ASaveOnAFullDiskFailsAndKeepsTheOldFile) {
  const SearchParamV2 oldSearch(1, 1.5f, 0.25f, 2, 3, 4);
  const AI_Param oldAI(2.0f, 3.0f, 4, 5, 6, "old", 2);
  auto oldEva = EvaluationParam3::Create();
  oldEva->handWeights[1][0] = 42.0f;
  ASSERT_TRUE(oldSearch.Save(Wide(Path("s.ovsp")).c_str()));
  ASSERT_TRUE(oldAI.Save(Wide(Path("a.ovai")).c_str()));
  ASSERT_TRUE(oldEva->Save(Wide(Path("e.ovep")).c_str()));
  // Same order as the cases below, since the loop pairs the two by index.
  const std::vector<char> before[] = {ReadAll(Path("s.ovsp")), ReadAll(Path("a.ovai")), ReadAll(Path("e.ovep"))};

  const SearchParamV2 search;
  const AI_Param ai;
  auto eva = EvaluationParam3::Create();
  // The limits lie under the record sizes of 56, 1128 and 13437072 bytes, so a save starts writing
  // and then runs out of room. The lambdas capture by reference and must be called while the
  // records above exist.
  struct Case {
    const char* name;
    rlim_t limit;  // below the record's size
    std::function<bool()> save;
  } cases[] = {
      {"s.ovsp", 20, [&] { return search.Save(Wide(Path("s.ovsp")).c_str()); }},
      {"a.ovai", 600, [&] { return ai.Save(Wide(Path("a.ovai")).c_str()); }},
      // Short of the last page only: the tail sits in the C buffer.
      {"e.ovep", sizeof(EvaluationParam3) - 100, [&] { return eva->Save(Wide(Path("e.ovep")).c_str()); }},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(testdisk::SaveOnFullDisk(cases[i].limit, cases[i].save), testdisk::Result::Failed) << cases[i].name;
    EXPECT_TRUE(ReadAll(Path(cases[i].name)) == before[i]) << cases[i].name;
    // A failed save must also remove its partly written temporary file.
    EXPECT_FALSE(fs::exists(Path(std::string(cases[i].name) + ".tmp"))) << cases[i].name;
  }
}

TEST(AIParamNames, NamesAreBoundedToTheirFields) {
  AI_Param rec;
  // 63 characters are the longest name that leaves room for a NUL in the 64-byte field.
  const std::string n63(63, 'a');
  EXPECT_TRUE(rec.SetEvaluationName(n63));
  EXPECT_EQ(rec.EvaluationName(), n63);
  EXPECT_EQ(rec.evaluationName[63], '\0');

  // A longer name is refused and the field keeps its name.
  EXPECT_FALSE(rec.SetEvaluationName(std::string(64, 'b')));
  EXPECT_EQ(rec.EvaluationName(), n63);

  // A shorter name clears the rest of the field.
  EXPECT_TRUE(rec.SetEvaluationName("ab"));
  // Leftover characters would not show in the name read back, but they would be saved and would
  // break bytewise comparison of records.
  for (int i = 2; i < 64; ++i) ASSERT_EQ(rec.evaluationName[i], '\0') << i;

  EXPECT_TRUE(rec.SetSearchName(15, "last"));
  EXPECT_EQ(rec.SearchName(15), "last");
  // Valid slots are 0 to 15. Outside them the setter returns false and the getter gives an empty
  // name.
  EXPECT_FALSE(rec.SetSearchName(16, "x"));
  EXPECT_FALSE(rec.SetSearchName(-1, "x"));
  EXPECT_EQ(rec.SearchName(16), "");

  // A field with no NUL (as a file may leave it) reads as its 64 bytes.
  std::memset(rec.searchNames[0], 'z', 64);
  EXPECT_EQ(rec.SearchName(0), std::string(64, 'z'));
  EXPECT_EQ(rec.SearchName(1), "");

  // The constructor's name goes through the same bound.
  const AI_Param tooLong(1.0f, 5.0f, 5, 100000, 10000, std::string(80, 'c'), 1);
  EXPECT_EQ(tooLong.EvaluationName(), "");
}

}  // namespace
