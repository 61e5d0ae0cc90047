// The named parameter sets: files under the root's engine folders, the
// current set and its backup, the learning values, and the adapters that
// the game side reads through.
#include "gui/game/OVV_GameManager.h"
#include "gui/game/OVV_ParameterSets.h"
#include "gui/params/OVV_ParameterListManager.h"
#include "gui/params/OVV_ParameterSetsInstall.h"
#include "platform/testing.h"
#include "tests/gui/FileOpenCounter.h"
#include "tests/gui/TestFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The parameter lists are process-wide singletons, so each test begins and ends by emptying them,
// and works in a folder tree of its own under the temporary directory.
class ParameterSetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Process id and test name keep runs side by side out of each other's folders.
    root_ = fs::temp_directory_path() / ("pel_sets_" + std::to_string(getpid()) + "_" + info->name());
    for (const char* sub : {"aip", "eva", "sch"}) fs::create_directories(root_ / "engine" / sub);
    // The root goes first: resetting a list can save an edited current set, and that write must
    // land in this test's folder.
    OVV::GameManager::GetInstance()->SetRootDirectory(root_.wstring() + L"/");
    for (OVV::ParameterListManager* list : Lists()) Reset(*list);
  }
  void TearDown() override {
    for (OVV::ParameterListManager* list : Lists()) Reset(*list);
    // Only now, after the lists are reset, may the root go; then the adapters that
    // InstallParameterSets left are dropped so that the next test does not read through them.
    OVV::GameManager::GetInstance()->SetRootDirectory(L"");
    OVV::SetEvaluationList(nullptr);
    OVV::SetLearningSettings(nullptr);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  static std::vector<OVV::ParameterListManager*> Lists() {
    return {OVV::AIParamListManager::GetInstance().get(), OVV::SearchParamListManager::GetInstance().get(),
            OVV::EvaluationEditManager::GetInstance().get()};
  }
  // No sets and no current set (a name no list holds clears it).
  static void Reset(OVV::ParameterListManager& list) {
    // Clear alone keeps the current set, so the failed Select is needed to let go of it. That
    // Select first saves any edits, so this may write a file.
    list.Clear();
    list.Select("\x01");
    ASSERT_FALSE(list.GetCurrent());
  }
  fs::path SearchFile(const std::string& name) const { return root_ / "engine" / "sch" / (name + ".ovsp"); }
  static OV::SearchParamV2& Search(const std::shared_ptr<OVV::ParameterManager>& set) {
    // The set must be a search set, since another kind makes the cast null. The reference points
    // into the set and is good only while its list or the caller holds it.
    return std::dynamic_pointer_cast<OVV::SearchParamManager>(set)->Record();
  }
  // Whether the call wrote the file: it is removed first and looked for after.
  template <class F>
  bool Writes(const fs::path& file, F&& call) {
    // Removing the file first shows even a rewrite with equal bytes. If nothing is written the
    // file stays gone, which later steps in a block must expect.
    fs::remove(file);
    call();
    return fs::exists(file);
  }

  fs::path root_;
};

TEST_F(ParameterSetsTest, SetsLiveInTheirKindsFoldersUnderTheRoot) {
  auto ai = OVV::AIParamListManager::GetInstance();
  auto search = OVV::SearchParamListManager::GetInstance();
  auto eva = OVV::EvaluationEditManager::GetInstance();
  EXPECT_EQ(ai->GetFolder(), root_.wstring() + L"/engine\\aip\\");
  ASSERT_TRUE(ai->Add("default"));
  ASSERT_TRUE(search->Add("日本語"));
  ASSERT_TRUE(eva->Add("default"));
  EXPECT_TRUE(fs::exists(root_ / "engine" / "aip" / "default.ovai"));
  EXPECT_TRUE(fs::exists(SearchFile("日本語")));
  // The two 16s cancel, so the file is exactly as long as the record in memory.
  EXPECT_EQ(fs::file_size(root_ / "engine" / "eva" / "default.ovep"), 16u + sizeof(OV::EvaluationParam3) - 16u);
  // The defaults of new sets: "default" evaluation, no search names,
  // quiescence depth 5.
  const auto& a = ai->FindAI("default")->Record();
  EXPECT_EQ(a.EvaluationName(), "default");
  EXPECT_EQ(a.threadCount, 1);
  for (int t = 0; t < OV::AI_Param::kMaxThreads; ++t) EXPECT_EQ(a.SearchName(t), "") << t;
  EXPECT_EQ(Search(search->Find("日本語")).quiescenceDepth, 5);
  // A root without its trailing separator gets one.
  OVV::GameManager::GetInstance()->SetRootDirectory(root_.wstring());
  EXPECT_EQ(search->GetFolder(), root_.wstring() + L"/engine\\sch\\");
}

// The list rules, each from a fresh list with sets "a" and "b" and "a"
// current.
TEST_F(ParameterSetsTest, TheListRules) {
  auto list = OVV::SearchParamListManager::GetInstance();
  auto fresh = [&] {
    // Reset comes before the removals because it may save an edited "a" from the block before; in
    // the other order that file would remain and Add would refuse the name.
    Reset(*list);
    // Add never writes over a file the list does not hold.
    fs::remove(SearchFile("a"));
    fs::remove(SearchFile("b"));
    ASSERT_TRUE(list->Add("a"));
    ASSERT_TRUE(list->Add("b"));
    ASSERT_TRUE(list->Select("a"));
  };
  // New sets have depth 3, so 9 makes the current set differ from its backup. Nothing is written
  // until a save.
  auto edit = [&] { Search(list->GetCurrent()).initialDepth = 9; };

  {
    SCOPED_TRACE("Add of a listed name returns empty and writes nothing");
    fresh();
    EXPECT_FALSE(Writes(SearchFile("a"), [&] { EXPECT_FALSE(list->Add("a")); }));
  }
  {
    SCOPED_TRACE("Select of the current name returns empty, saves nothing, keeps the backup");
    fresh();
    edit();
    // A repeated Select must not renew the backup: it keeps depth 3 against the edited 9, so the
    // edit can still be undone and still counts as modified.
    EXPECT_FALSE(Writes(SearchFile("a"), [&] { EXPECT_FALSE(list->Select("a")); }));
    EXPECT_EQ(Search(list->GetBackup()).initialDepth, 3);
    EXPECT_TRUE(list->IsModified());
  }
  {
    SCOPED_TRACE("Select of an unlisted name clears the current set after saving its edits; the name stays");
    fresh();
    edit();
    EXPECT_TRUE(Writes(SearchFile("a"), [&] { EXPECT_FALSE(list->Select("nobody")); }));
    EXPECT_FALSE(list->GetCurrent());
    EXPECT_EQ(list->GetCurrentName(), "a");
    OV::SearchParamV2 onDisk;
    ASSERT_TRUE(onDisk.Load(SearchFile("a").wstring().c_str()));
    EXPECT_EQ(onDisk.initialDepth, 9);
  }
  {
    SCOPED_TRACE("an edit is written once, and again only after the next edit");
    fresh();
    EXPECT_FALSE(Writes(SearchFile("a"), [&] { EXPECT_FALSE(list->SaveIfModified()); }));
    edit();
    EXPECT_TRUE(Writes(SearchFile("a"), [&] { EXPECT_TRUE(list->SaveIfModified()); }));
    EXPECT_FALSE(list->IsModified());
    // The save before renewed the backup, so there is no difference left to write; 4 below differs
    // from the saved 9 and counts again.
    EXPECT_FALSE(Writes(SearchFile("a"), [&] { EXPECT_FALSE(list->SaveIfModified()); }));
    Search(list->GetCurrent()).initialDepth = 4;
    EXPECT_TRUE(Writes(SearchFile("a"), [&] { EXPECT_TRUE(list->SaveIfModified()); }));
  }
  {
    SCOPED_TRACE("a failed write stays modified and is written at the next try");
    fresh();
    edit();
    // A plain file where the folder should be: no folder can be made.
    fs::remove_all(root_ / "engine" / "sch");
    std::ofstream(root_ / "engine" / "sch") << "x";
    // False means nothing was written, with no edits or after a failure alike; IsModified tells
    // the two apart.
    EXPECT_FALSE(list->SaveIfModified());
    EXPECT_TRUE(list->IsModified());
    fs::remove(root_ / "engine" / "sch");
    fs::create_directories(root_ / "engine" / "sch");
    EXPECT_TRUE(Writes(SearchFile("a"), [&] { EXPECT_TRUE(list->SaveIfModified()); }));
    EXPECT_FALSE(list->IsModified());
  }
  {
    SCOPED_TRACE("Delete of another set saves the current set's edits, then clears the current set");
    fresh();
    edit();
    // Deleting another set also drops the current one, so its edits must reach disk first or be
    // lost. The second Delete below fails because "b" is no longer listed.
    EXPECT_TRUE(Writes(SearchFile("a"), [&] { EXPECT_TRUE(list->Delete("b")); }));
    EXPECT_FALSE(fs::exists(SearchFile("b")));
    EXPECT_FALSE(list->Find("b"));
    EXPECT_FALSE(list->GetCurrent());
    EXPECT_FALSE(list->Delete("b"));
  }
  {
    SCOPED_TRACE("Delete of the current set removes it without writing it");
    fresh();
    edit();
    EXPECT_TRUE(list->Delete("a"));
    EXPECT_FALSE(fs::exists(SearchFile("a")));
    EXPECT_FALSE(list->GetCurrent());
  }
  {
    SCOPED_TRACE("after Clear the current set stays; selecting another saves it under its name");
    fresh();
    const auto current = list->GetCurrent();
    list->Clear();
    EXPECT_TRUE(list->GetSets().empty());
    EXPECT_EQ(list->GetCurrent(), current);
    edit();
    // Only "b" is listed again. "a" is in no list now, yet Select must still save its edit under
    // the kept name.
    ASSERT_TRUE(list->Load("b"));
    EXPECT_TRUE(Writes(SearchFile("a"), [&] { EXPECT_TRUE(list->Select("b")); }));
    EXPECT_EQ(list->GetCurrentName(), "b");
    EXPECT_FALSE(list->IsModified());
  }
  {
    SCOPED_TRACE("Load of a missing file returns empty and keeps the listed set");
    fresh();
    const auto b = list->Find("b");
    Search(b).initialDepth = 7;
    fs::remove(SearchFile("b"));
    // A failed Load must not replace or empty the listed set: same object, unsaved depth 7 intact.
    // A name never listed stays unlisted.
    EXPECT_FALSE(list->Load("b"));
    EXPECT_EQ(list->Find("b"), b);
    EXPECT_EQ(Search(b).initialDepth, 7);
    EXPECT_FALSE(list->Load("c"));
    EXPECT_FALSE(list->Find("c"));
  }
  {
    SCOPED_TRACE("Load reads the file into the listed set");
    fresh();
    OV::SearchParamV2 other(1);
    ASSERT_TRUE(other.Save(SearchFile("b").wstring().c_str()));
    const auto b = list->Find("b");
    // Load fills the existing object instead of making a new one, so pointers taken earlier see
    // the file's values.
    EXPECT_EQ(list->LoadByWideName(L"b"), b);
    EXPECT_EQ(Search(b).searchMode, 1);
  }
}

TEST_F(ParameterSetsTest, NamesThatAreNoFileNamesAreRefused) {
  auto list = OVV::SearchParamListManager::GetInstance();
  const std::string longest(63, 'x');
  std::string longestJapanese;
  for (int i = 0; i < 21; ++i) longestJapanese += "あ";  // 63 bytes
  // The limit is 63 bytes, not characters: 21 kana of 3 bytes each just fit, while one more makes
  // 66 and is refused below.
  for (const std::string& good : {longest, longestJapanese, std::string("default"), std::string("a b")}) {
    SCOPED_TRACE(good);
    EXPECT_TRUE(list->Add(good));
    EXPECT_TRUE(fs::exists(SearchFile(good)));
    EXPECT_TRUE(list->Load(good));
    EXPECT_TRUE(list->Delete(good));
  }
  // Empty, path parts and dots, separators, control characters, 64 and 66 bytes, then broken
  // UTF-8: bytes that never occur, a three-byte character cut short, and an encoded surrogate.
  const std::string refused[] = {"",
                                 "../x",
                                 "..",
                                 "a.b",
                                 "a/b",
                                 "a\\b",
                                 "a\tb",
                                 "a\nb",
                                 "\x7f",
                                 longest + "x",
                                 longestJapanese + "あ",
                                 "\xff\xfe",
                                 "\xe3\x81",
                                 "\xed\xa0\x80"};
  pel::DebugCapture debug;
  for (const std::string& bad : refused) {
    SCOPED_TRACE(bad);
    // Cleared for each name, so the word "refused" must come from this name's calls.
    debug.Clear();
    EXPECT_FALSE(list->Add(bad));
    EXPECT_FALSE(list->Load(bad));
    EXPECT_FALSE(list->Delete(bad));
    EXPECT_FALSE(list->Find(bad));
    EXPECT_NE(debug.Joined().find("refused"), std::string::npos);
    // Nor does a set write under such a name itself.
    OVV::SearchParamManager set;
    EXPECT_FALSE(set.Save(bad));
  }
  // Nothing was written beside or above the folder.
  EXPECT_FALSE(fs::exists(root_ / "engine" / "x.ovsp"));
  // The accepted names were deleted again above, so a file here could come only from a refused
  // one.
  EXPECT_TRUE(fs::is_empty(root_ / "engine" / "sch"));
}

TEST_F(ParameterSetsTest, SetsCompareByTheirMeaningfulValues) {
  {
    SCOPED_TRACE("AI");
    OVV::AI_ParamManager a, b;
    a.Record().threadCount = b.Record().threadCount = 2;
    EXPECT_TRUE(a.IsEqual(b));
    // Names beyond the thread count are not compared.
    ASSERT_TRUE(b.Record().SetSearchName(5, "deep"));
    // With two threads only names 0 and 1 count, so a difference at index 5 is ignored and one at
    // index 1 is not.
    EXPECT_TRUE(a.IsEqual(b));
    ASSERT_TRUE(b.Record().SetSearchName(1, "deep"));
    EXPECT_FALSE(a.IsEqual(b));
    OVV::AI_ParamManager n;
    n.Record().selectMargin = std::numeric_limits<float>::quiet_NaN();
    // NaN equals nothing, itself included, so this set differs even from itself; a comparison of
    // raw bytes would call it equal.
    EXPECT_FALSE(n.IsEqual(n));
    b.CopyFrom(a);
    EXPECT_TRUE(b.IsEqual(a));
    // A thread count from a damaged file reads no field past the record.
    a.Record().threadCount = b.Record().threadCount = 1000;
    EXPECT_TRUE(a.IsEqual(b));
  }
  {
    SCOPED_TRACE("search");
    OVV::SearchParamManager a, b;
    EXPECT_TRUE(a.IsEqual(b));
    b.Record().reserved1 = 5;  // never read
    EXPECT_TRUE(a.IsEqual(b));
    b.Record().priorityCorrection = 0.5;
    EXPECT_FALSE(a.IsEqual(b));
    a.Record().weightCoefficient = std::nan("");
    EXPECT_FALSE(a.IsEqual(a));
  }
  {
    SCOPED_TRACE("evaluation and kinds");
    OVV::EvaluationParamManager a, b;
    OVV::SearchParamManager s;
    EXPECT_TRUE(a.IsEqual(b));
    // The last float of the table is changed to show that the comparison runs to the end.
    b.Record().Table()[OV::EvaluationParam3::kTableFloats - 1] += 1.0f;
    EXPECT_FALSE(a.IsEqual(b));
    EXPECT_FALSE(a.IsEqual(s));
    EXPECT_FALSE(s.IsEqual(a));
  }
}

TEST_F(ParameterSetsTest, LearningValuesRefuseWhatIsNotFinite) {
  auto eva = OVV::EvaluationEditManager::GetInstance();
  EXPECT_FLOAT_EQ(eva->GetLearningAppend(), 0.5f);
  EXPECT_FLOAT_EQ(eva->GetLearningMultiply(), 1.001f);
  EXPECT_FLOAT_EQ(eva->GetLearningDecay(), 0.95f);
  for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()}) {
    eva->SetLearningAppend(bad);
    eva->SetLearningMultiply(bad);
    eva->SetLearningDecay(bad);
  }
  EXPECT_FLOAT_EQ(eva->GetLearningAppend(), 0.5f);
  EXPECT_FLOAT_EQ(eva->GetLearningMultiply(), 1.001f);
  EXPECT_FLOAT_EQ(eva->GetLearningDecay(), 0.95f);
  eva->SetLearningAppend(0.3f);
  eva->SetLearningMultiply(2.0f);
  // Only finiteness is checked, so a negative decay is stored.
  eva->SetLearningDecay(-1.0f);
  EXPECT_FLOAT_EQ(eva->GetLearningAppend(), 0.3f);
  EXPECT_FLOAT_EQ(eva->GetLearningMultiply(), 2.0f);
  EXPECT_FLOAT_EQ(eva->GetLearningDecay(), -1.0f);
  // The manager outlives the test, so the starting values are put back for the tests that follow.
  eva->SetLearningAppend(0.5f);
  eva->SetLearningMultiply(1.001f);
  eva->SetLearningDecay(0.95f);
}

TEST_F(ParameterSetsTest, TheGameSideReadsTheSetsThroughTheAdapters) {
  auto ai = OVV::AIParamListManager::GetInstance();
  auto eva = OVV::EvaluationEditManager::GetInstance();
  ASSERT_TRUE(eva->Add("default"));
  ASSERT_TRUE(eva->Add("strong"));
  ASSERT_TRUE(ai->Add("alpha"));
  ASSERT_TRUE(ai->FindAI("alpha")->Record().SetEvaluationName("strong"));
  ASSERT_TRUE(ai->Add("lost"));
  ASSERT_TRUE(ai->FindAI("lost")->Record().SetEvaluationName("missing"));
  // Registers the adapters behind GetEvaluationList and GetLearningSettings and returns the
  // settings one.
  const auto settings = OVV::InstallParameterSets();
  const auto list = OVV::GetEvaluationList();
  ASSERT_TRUE(list);
  ASSERT_EQ(OVV::GetLearningSettings(), settings);

  // The records handed out are the sets' own, and keep them alive.
  EXPECT_FALSE(list->GetCurrent());
  const auto selected = list->Select("default");
  ASSERT_TRUE(selected);
  // Equal addresses matter: learning changes weights through this pointer, and a copy would leave
  // the listed set unlearned.
  EXPECT_EQ(selected.get(), &eva->FindEvaluation("default")->Record());
  EXPECT_EQ(list->GetCurrent(), selected);
  EXPECT_FALSE(list->Select("default"));

  // The learning form's starting state until the form is installed.
  EXPECT_EQ(settings->GetLearningSide(), 3);
  EXPECT_EQ(settings->GetAIName(0), "");
  EXPECT_EQ(settings->GetAIName(1), "");
  EXPECT_TRUE(settings->SavesRecords());
  EXPECT_FLOAT_EQ(settings->GetLearningAppend(), eva->GetLearningAppend());

  // AI set -> its evaluation set, looked up only.
  EXPECT_EQ(settings->EvaluationOfAI("alpha").get(), &eva->FindEvaluation("strong")->Record());
  // "lost" is a listed AI whose evaluation set is not listed; the other two names are no AI at
  // all. Each gives empty.
  EXPECT_FALSE(settings->EvaluationOfAI("lost"));
  EXPECT_FALSE(settings->EvaluationOfAI("nobody"));
  EXPECT_FALSE(settings->EvaluationOfAI(""));
  // The failed lookups must not have added or loaded a set.
  EXPECT_EQ(ai->GetSets().size(), 2u);
  EXPECT_EQ(eva->GetSets().size(), 2u);

  // Counts live in the singleton and may be left over from earlier tests, so the checks compare
  // differences. Results 0 and 1 are wins for first and second player; 2 is a draw: three games
  // less two wins leaves one.
  const int games = eva->GetGameCount(), first = eva->GetFirstWins(), second = eva->GetSecondWins();
  settings->CountGame(0);
  settings->CountGame(1);
  settings->CountGame(2);
  EXPECT_EQ(eva->GetGameCount(), games + 3);
  EXPECT_EQ(eva->GetFirstWins(), first + 1);
  EXPECT_EQ(eva->GetSecondWins(), second + 1);
  EXPECT_EQ(eva->GetDraws(), games - first - second + 1);
}

TEST_F(ParameterSetsTest, LearnedSetsAreWrittenWhenLearningEnds) {
  auto ai = OVV::AIParamListManager::GetInstance();
  auto eva = OVV::EvaluationEditManager::GetInstance();
  ASSERT_TRUE(eva->Add("default"));
  ASSERT_TRUE(eva->Add("strong"));
  ASSERT_TRUE(ai->Add("alpha"));
  ASSERT_TRUE(ai->FindAI("alpha")->Record().SetEvaluationName("strong"));
  ASSERT_TRUE(eva->Select("default"));
  const auto settings = OVV::InstallParameterSets();
  const fs::path strong = root_ / "engine" / "eva" / "strong.ovep";
  const fs::path current = root_ / "engine" / "eva" / "default.ovep";

  settings->EvaluationOfAI("alpha")->handWeights[1][0] = 42.0f;
  eva->FindEvaluation("default")->Record().handWeights[1][0] = 43.0f;
  // The settings take the AI's name and lead to its evaluation "strong"; the manager takes the
  // evaluation name itself.
  settings->NoteLearned("alpha");
  eva->NoteLearned("default");
  // With both files gone, their return proves that SaveLearned wrote them.
  fs::remove(strong);
  fs::remove(current);
  EXPECT_EQ(eva->SaveLearned(), 2);
  const auto onDisk = OV::EvaluationParam3::Create();
  ASSERT_TRUE(onDisk->Load(strong.wstring().c_str()));
  EXPECT_EQ(onDisk->handWeights[1][0], 42.0f);
  ASSERT_TRUE(fs::exists(current));
  // The current set's backup followed: auto-save has nothing to write.
  EXPECT_FALSE(eva->IsModified());
  EXPECT_TRUE(eva->GetLearned().empty());
  // A set deleted since is not written back.
  eva->NoteLearned("strong");
  // Learned sets are noted by name, so a note can outlast its set; the save must then skip it.
  ASSERT_TRUE(eva->Delete("strong"));
  EXPECT_EQ(eva->SaveLearned(), 0);
  EXPECT_FALSE(fs::exists(strong));
}

// As the list panel's rescan does at start-up: the set is loaded, then
// made current. Its 13 MB file is opened once; the backup is a copy of
// what was read, a record of its own.
TEST_F(ParameterSetsTest, AnEvaluationSetIsReadOnceAndItsBackupCopiesWhatWasRead) {
  auto eva = OVV::EvaluationEditManager::GetInstance();
  const fs::path folder = root_ / "engine" / "eva";
  {
    // Written from a bare record before the counter starts, so this open is not counted.
    auto written = OV::EvaluationParam3::Create();
    written->handWeights[1][0] = 42.0f;
    written->Table()[OV::EvaluationParam3::kTableFloats - 1] = -7.5f;
    ASSERT_TRUE(written->Save((folder / "default.ovep").wstring().c_str()));
  }
  pel_test::FileOpenCounter counter(folder);
  ASSERT_TRUE(counter.Watching());
  ASSERT_TRUE(eva->Load("default"));
  ASSERT_TRUE(eva->Select("default"));
  // Load reads the file; Select must build the backup from memory, or the count would be 2.
  EXPECT_EQ(counter.Opens("default.ovep"), 1);

  const auto current = eva->GetCurrentEvaluation();
  const auto backup = std::dynamic_pointer_cast<OVV::EvaluationParamManager>(eva->GetBackup());
  ASSERT_TRUE(current && backup);
  // If both shared one record, an edit would change both and IsModified could not see it.
  EXPECT_NE(&current->Record(), &backup->Record());
  for (const auto* set : {current.get(), backup.get()}) {
    EXPECT_EQ(set->Record().handWeights[1][0], 42.0f);
    EXPECT_EQ(set->Record().Table()[OV::EvaluationParam3::kTableFloats - 1], -7.5f);
  }
  EXPECT_FALSE(eva->IsModified());
  // An edit shows against the backup, which still holds what was read:
  // copying it back undoes the edit.
  const float read = current->Record().Table()[0];
  current->Record().Table()[0] = 3.0f;
  EXPECT_TRUE(eva->IsModified());
  EXPECT_EQ(std::memcmp(&backup->Record().Table()[0], &read, sizeof read), 0);
  current->CopyFrom(*backup);
  EXPECT_FALSE(eva->IsModified());
  // Auto-save writes an edit.
  current->Record().Table()[0] = 3.0f;
  EXPECT_TRUE(eva->IsModified());
  // The save renews the backup, so the set is unmodified again though it keeps the edit.
  EXPECT_TRUE(eva->SaveIfModified());
  EXPECT_FALSE(eva->IsModified());
}

#ifndef NDEBUG
TEST_F(ParameterSetsTest, UseOffTheGuiThreadStopsADebugBuild) {
  // The threadsafe style reruns this test in a new process instead of only forking, which suits a
  // body that starts a thread.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        const HWND hwnd = pel_test::MakeFrameWindow(L"PelSetsFrame", DefWindowProcW);
        std::thread other([] { OVV::SearchParamListManager::GetInstance()->Select("a"); });
        other.join();
        pel_test::DropFrameWindow(hwnd);
      },
      "GUI thread only");
}
#endif

}  // namespace
