// The parameter list panel: the folder rescan, adding through the name
// dialog, deleting after the confirmation, and picking a set, on an
// off-screen host frame with real mouse input.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/VTR_Core_Encoding.h"
#include "core/VTR_Core_Factory.h"
#include "guc/VTR_GUC_Button.h"
#include "guc/VTR_GUC_Caption.h"
#include "guc/VTR_GUC_Dialog.h"
#include "guc/VTR_GUC_ListBox.h"
#include "guc/VTR_GUC_State.h"
#include "gui/editors/OVV_ParameterListComp.h"
#include "gui/frame/OVV_MessageId.h"
#include "gui/game/OVV_GameManager.h"
#include "gui/params/OVV_ParameterListManager.h"
#include "platform/testing.h"
#include "tests/gui/UnreadableFile.h"
#include "tests/gui/FileOpenCounter.h"
#include "tests/gui/views/WindowsTestSupport.h"

namespace {

namespace fs = std::filesystem;
using OVV::ParameterListComp;
using VTR::GUC::PointF;

// NameFromPath drops everything up to the last separator of either kind and then keeps what stands
// before the first dot. "C:\r\engine\aip\x.old.ovai" becomes "x.old.ovai" and then "x". A file
// name without a dot gives the empty name, not the whole file name, as "noext" shows.
TEST(ParameterListCompName, IsTheFileNameUpToItsFirstDot) {
  const struct {
    const wchar_t* path;
    const wchar_t* name;
  } cases[] = {
      {L"/r/engine\\aip\\fast.ovai", L"fast"},
      {L"/r/engine/aip/fast.ovai", L"fast"},
      {L"C:\\r\\engine\\aip\\x.old.ovai", L"x"},
      {L"/r/a.b\\c.ovai", L"c"},  // the later of the two separators counts
      {L"/r/a\\b.c/noext", L""},
      {L"/r/aip/sub/", L""},  // a sub-folder
      {L"日本語.ovsp", L"日本語"},
      {L".ovai", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(std::wstring(c.name), ParameterListComp::NameFromPath(c.path)) << c.path;
}

// Runs a real panel over a private folder tree on disk. A test puts set files in place, builds the
// panel with Make, and then works it with clicks; message boxes are answered from answer_ and kept
// in boxes_ and boxTypes_.
class ParameterListCompTest : public wintest::WindowsTest {
 protected:
  // The order matters: the base prepares the window first, and the root directory is set before
  // the list is used, because set files are written and looked up below it. The process id and the
  // test name in the folder name keep test programs that run at the same time out of each other's
  // files.
  void SetUp() override {
    WindowsTest::SetUp();
    // A fatal failure inside the base set-up only returns from that function, so it has to be
    // asked for here before going on.
    if (HasFatalFailure()) return;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = fs::temp_directory_path() / ("pel_plist_" + std::to_string(getpid()) + "_" + info->name());
    // Process ids are reused; a folder left by an earlier run would otherwise add its sets to this
    // test.
    fs::remove_all(root_);
    fs::create_directories(root_ / "engine");
    OVV::GameManager::GetInstance()->SetRootDirectory(root_.wstring() + L"/");
    // The list comes from GetInstance and is not owned by one test, so it is emptied before use
    // and again in TearDown.
    list_ = OVV::AIParamListManager::GetInstance();
    Reset();
    // Each box is recorded as caption, "|" and text, with its type at the same index of boxTypes_.
    // answer_ is read when the box comes up, so a test can change the answer between two clicks.
    pel::SetMessageBoxResponder([this](HWND, const std::wstring& text, const std::wstring& caption, UINT type) {
      boxes_.push_back(caption + L"|" + text);
      boxTypes_.push_back(type);
      return answer_;
    });
  }
  // Undoes SetUp in reverse. The responder goes first because it captures this fixture, and the
  // panel is released before the base takes its window down.
  void TearDown() override {
    pel::SetMessageBoxResponder(nullptr);
    if (comp_) comp_->DetachSubtree(false);
    comp_.reset();
    // TearDown also runs after a SetUp that returned early, and then list_ is still null.
    if (list_) Reset();
    OVV::GameManager::GetInstance()->SetRootDirectory(L"");
    // With an error code remove_all does not throw, so a folder that cannot be deleted does not
    // end the tear-down before the base has run.
    std::error_code ec;
    fs::remove_all(root_, ec);
    WindowsTest::TearDown();
  }
  // No sets, no current set.
  void Reset() {
    list_->Clear();
    // No test gives a set this name, so selecting it leaves the list without a current set.
    // Clearing alone is not relied on for that.
    list_->Select("\x01");
  }
  fs::path Folder() const { return root_ / "engine" / "aip"; }
  fs::path File(const std::string& name) const { return Folder() / (name + ".ovai"); }
  // A loadable set file under the name, written by the list itself.
  void WriteSet(const std::string& name) {
    // The folder has to exist before Add, which writes the file into it.
    fs::create_directories(Folder());
    ASSERT_TRUE(list_->Add(name));
    // Only the list in memory is emptied. The file stays, so a panel built later has to find and
    // load it from the folder.
    list_->Clear();
  }
  void WriteGarbage(const std::string& file) {
    fs::create_directories(Folder());
    std::ofstream(Folder() / file, std::ios::binary) << "not a parameter file";
  }
  // Building the panel scans the folder, so files must be on disk before this call. The assertion
  // leaves only Make, not the test that called it. The zero size is a request to fit: the layout
  // test expects at least 112 units of width from it.
  void Make() {
    comp_ = VTR::Core::Factory<ParameterListComp>::Create(Level0(), PointF(10, 10), PointF(0, 0), list_);
    ASSERT_TRUE(comp_);
  }
  // Gives the row texts in the order of the list box. That order is the folder's, which no test
  // can foresee, so callers sort the result or search it by name.
  std::vector<std::wstring> Rows() const {
    std::vector<std::wstring> rows;
    const auto& box = comp_->GetListBox();
    for (std::size_t i = 0; i < box->GetCount(); ++i) rows.push_back(ParameterListComp::RowText(box->GetItem(i)));
    return rows;
  }
  // Row numbers in ascending order, usable as indices into Rows() as long as no row has been added
  // or removed in between.
  std::vector<std::size_t> Highlighted() const {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < comp_->GetListBox()->GetCount(); ++i)
      if (comp_->GetListBox()->IsSelectedAt(i)) out.push_back(i);
    return out;
  }
  // A real click at the centre of the component.
  void ClickOn(const VTR::GUC::ComponentPtr& c) {
    const PointF size = c->GetSize();
    PointF centre[1] = {PointF(size.x / 2, size.y / 2)};
    // The centre starts out in the component's own coordinates; with no target component it is
    // converted to the frame's, which Click expects.
    VTR::GUC::ConvertPoints(c, nullptr, centre, 1);
    Click(static_cast<int>(centre[0].x), static_cast<int>(centre[0].y));
    PumpPending();
  }
  // The dialog's parts are drawn and hit along the tree, not along their
  // owners: frame pixels by the tree parents' positions.
  static PointF TreeToFrame(const VTR::GUC::ComponentPtr& c, PointF p) {
    // Adds the position of the component and of each tree parent up to the root. The point (5, 5)
    // in a button at (20, 30) inside a dialog at (100, 100) becomes (125, 135).
    for (VTR::GUC::ComponentPtr at = c; at; at = at->GetParent()) p += at->GetPosition();
    return p;
  }
  void ClickOnDialog(const VTR::GUC::ComponentPtr& c) {
    const PointF centre = TreeToFrame(c, c->GetSize() * 0.5f);
    Click(static_cast<int>(centre.x), static_cast<int>(centre.y));
    PumpPending();
  }
  // Counts since the host began recording, so within one test the number only grows; tests compare
  // running totals such as 1, 1, 2.
  int UpdateParamCount() const {
    int n = 0;
    for (const auto& r : host_->received)
      if (r.message == OVV::Msg_UpdateParam) ++n;
    return n;
  }

  fs::path root_;
  std::shared_ptr<OVV::AIParamListManager> list_;
  std::shared_ptr<ParameterListComp> comp_;
  std::vector<std::wstring> boxes_;
  std::vector<UINT> boxTypes_;
  int answer_ = IDOK;
};

// A default set is made only when no set in the folder loads. When others load but none is called
// "default", nothing is made, nothing becomes current and no row is highlighted.
TEST_F(ParameterListCompTest, RescanListsTheFolderInItsOrderAndMakesDefaultCurrent) {
  struct Case {
    const char* what;
    std::vector<std::string> sets;     // written as loadable files
    std::vector<std::string> garbage;  // file names holding no set
    std::vector<std::string> folders;
    std::vector<std::wstring> rows;  // sorted for the comparison
    std::string current;             // "" none
    bool defaultFile;
    bool told = false;  // a message box names the files that did not load
  };
  const Case cases[] = {
      {"missing folder", {}, {}, {}, {L"default"}, "default", true},
      {"empty folder", {}, {}, {"."}, {L"default"}, "default", true},
      // The person's files stay; the default set goes beside them.
      {"nothing loads", {}, {"default.ovai", "x.ovai"}, {}, {L"default_2"}, "default_2", true, true},
      {"sets without default", {"a", "b"}, {}, {}, {L"a", L"b"}, "", false},
      {"a default", {"default", "a"}, {}, {}, {L"a", L"default"}, "default", true},
      {"copy up to the first dot", {"x"}, {}, {}, {L"x", L"x"}, "", false},
      {"sub-folder", {"a"}, {}, {"sub.ovai"}, {L"a"}, "", false},
      {"temporary file", {"a"}, {"a.ovai.tmp"}, {}, {L"a"}, "", false},
  };
  // Each round builds its folder from nothing, opens a panel on it and closes the panel again, so
  // no case sees the files, sets or boxes of the one before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    fs::remove_all(Folder());
    // The entry "." creates the folder itself and leaves it empty. "sub.ovai" is a folder with the
    // extension of a set, which must not be listed.
    for (const std::string& f : c.folders) fs::create_directories(Folder() / f);
    for (const std::string& s : c.sets) WriteSet(s);
    // The names of x.ovai and x.old.ovai both end at their first dot, so two files give two rows
    // that read "x".
    if (std::string(c.what) == "copy up to the first dot") fs::copy_file(File("x"), Folder() / "x.old.ovai");
    // The copy holds a loadable set. If it stays out of the list, that is due to its name and not
    // to its content.
    if (std::string(c.what) == "temporary file") fs::copy_file(File("a"), Folder() / "a.ovai.tmp");
    // Files already present are left alone, or the loadable a.ovai.tmp made above would be
    // replaced by garbage and the case would no longer test the name.
    for (const std::string& g : c.garbage)
      if (!fs::exists(Folder() / g)) WriteGarbage(g);
    // Writing the sets may have changed what is current; after this reset, a current set can only
    // come from building the panel.
    Reset();
    Make();
    std::vector<std::wstring> rows = Rows();
    // Directory order is not specified, so both sides are compared sorted.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(c.rows, rows);
    EXPECT_EQ(c.current, list_->GetCurrent() ? list_->GetCurrentName() : std::string());
    // In "nothing loads" the file that exists is the garbage default.ovai, which has to survive
    // while the new set goes to default_2.
    EXPECT_EQ(c.defaultFile, fs::exists(File("default")));
    if (!c.current.empty()) {
      // The row is looked up in a fresh, unsorted Rows(), since the highlighted index counts in
      // list box order and not in that of the sorted copy.
      ASSERT_EQ(1u, Highlighted().size());
      EXPECT_EQ(VTR::Core::Utf8ToWide(c.current), Rows()[Highlighted()[0]]);
      // The created file loads now.
      EXPECT_TRUE(list_->Load(c.current));
    } else {
      EXPECT_TRUE(Highlighted().empty());
    }
    // Two garbage files still give a single box, so the failures of one scan are reported
    // together.
    EXPECT_EQ(boxes_.size(), c.told ? 1u : 0u);
    boxes_.clear();
    comp_->DetachSubtree(false);
    comp_.reset();
  }
}

// A folder whose sets all fail to load: the person's file is never written
// over, the default set is made under a name no file has, and one message
// box names the file and why.
TEST_F(ParameterListCompTest, DamagedSetsStayOnDiskAndTheDefaultGoesBeside) {
  const OV::AI_Param good;
  // A set file is the bytes of its record. The oversized case adds 100 bytes and expects 1228 in
  // the message, so a whole record has 1128 bytes and the 600 of the truncated case are too few.
  const std::string whole(reinterpret_cast<const char*>(&good), sizeof good);
  OV::AI_Param nan;
  // Size and signature stay right in this record, which leaves the value as the only reason to
  // refuse it.
  nan.selectMargin = std::numeric_limits<float>::quiet_NaN();
  OV::SearchParamV2 search;
  // Evaluation sets are read straight into a new record: the same reasons.
  const auto evaluation = OV::EvaluationParam3::Create();
  // The good bytes are copied before the next line puts an infinity into the same record; the
  // other way round, the unreadable case would hold a file that is damaged as well.
  const std::string wholeEvaluation(reinterpret_cast<const char*>(evaluation.get()), sizeof *evaluation);
  evaluation->positionWeights[8][8][0][0][1] = std::numeric_limits<float>::infinity();
  const std::string infiniteEvaluation(reinterpret_cast<const char*>(evaluation.get()), sizeof *evaluation);
  const struct {
    const char* what;
    std::shared_ptr<OVV::ParameterListManager> list;
    std::string file;  // in its kind's folder
    std::string bytes;
    bool unreadable;
    const wchar_t* reason;
  } cases[] = {
      {"signature only", list_, "aip/default.ovai", whole.substr(0, 16), false, L"途中で切れています（16 バイト"},
      {"truncated", list_, "aip/default.ovai", whole.substr(0, 600), false, L"途中で切れています（600 バイト"},
      {"oversized", list_, "aip/default.ovai", whole + std::string(100, '\0'), false, L"長すぎます（1228 バイト"},
      {"not finite", list_, "aip/default.ovai", std::string(reinterpret_cast<const char*>(&nan), sizeof nan), false,
       L"数値でない値"},
      {"unreadable", list_, "aip/default.ovai", whole, true, L"権限がありません"},
      {"evaluation cut to its signature", OVV::EvaluationEditManager::GetInstance(), "eva/default.ovep",
       std::string(OV::EvaluationParam3::kSignature, 16), false, L"途中で切れています"},
      {"evaluation with an infinite weight", OVV::EvaluationEditManager::GetInstance(), "eva/default.ovep",
       infiniteEvaluation, false, L"数値でない値"},
      {"unreadable evaluation", OVV::EvaluationEditManager::GetInstance(), "eva/default.ovep", wholeEvaluation, true,
       L"権限がありません"},
      {"search set of plain text", OVV::SearchParamListManager::GetInstance(), "sch/default.ovsp",
       "plain text, no parameter set\n", false, L"この種類のパラメタファイルではありません"},
  };
  // The cases run through three kinds of set, each with its own list, folder and extension, and
  // expect the same handling from all of them.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The whole engine folder goes, not just one kind's, because the cases write to aip, eva and
    // sch.
    fs::remove_all(root_ / "engine");
    const fs::path file = root_ / "engine" / c.file;
    fs::create_directories(file.parent_path());
    // Open to everyone: the unreadable case reads as another user.
    fs::permissions(file.parent_path(), fs::perms::all);
    std::ofstream(file, std::ios::binary) << c.bytes;
    c.list->Clear();
    boxes_.clear();
    std::optional<pel_test::UnreadableFile> unreadable;
    // Applied after the bytes are written and kept alive until the panel is built, because the
    // scan during Create is what must fail to read the file.
    if (c.unreadable) unreadable.emplace(file);
    comp_ = VTR::Core::Factory<ParameterListComp>::Create(Level0(), PointF(10, 10), PointF(0, 0), c.list);
    unreadable.reset();
    ASSERT_TRUE(comp_);
    // The damaged file keeps the name "default", so the new set takes the next one, "default_2".
    EXPECT_EQ(Rows(), std::vector<std::wstring>{L"default_2"});
    EXPECT_EQ(c.list->GetCurrentName(), "default_2");
    ASSERT_EQ(boxes_.size(), 1u);
    // rfind limited to position 0 asks whether the text starts with the caption; the responder put
    // the "|" behind it.
    EXPECT_EQ(boxes_[0].rfind(L"パラメタ読み込みエラー|", 0), 0u);
    EXPECT_NE(boxes_[0].find(VTR::Core::Utf8ToWide(file.string())), std::wstring::npos)
        << VTR::Core::WideToUtf8(boxes_[0]);
    EXPECT_NE(boxes_[0].find(c.reason), std::wstring::npos) << VTR::Core::WideToUtf8(boxes_[0]);
    EXPECT_NE(boxes_[0].find(L"「default_2」"), std::wstring::npos);
    // The close: the current set is saved, the panel goes.
    c.list->SaveIfModified();
    comp_->DetachSubtree(false);
    comp_.reset();
    std::ifstream in(file, std::ios::binary);
    // Read in binary and in full, so a changed length shows up as well as a changed byte.
    const std::string left((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(left, c.bytes) << "the person's bytes, untouched";
    fs::path beside = file;
    // Keeps the extension of the kind: default.ovep leads to default_2.ovep.
    beside.replace_filename("default_2" + file.extension().string());
    EXPECT_TRUE(fs::exists(beside));
    EXPECT_TRUE(c.list->Load("default_2"));
    // The fixture's own Reset reaches only the AI list; the evaluation and search lists have to be
    // emptied here, or their sets would stay for later tests.
    c.list->Clear();
    c.list->Select("\x01");
  }
}

// Rectangles hold left and top in x and y, right and bottom in z and w, so add.z is the right edge
// of the add button and not its width.
TEST_F(ParameterListCompTest, LayoutFollowsTheUnitAndTheResize) {
  Make();
  const float u = VTR::GUC::GetUnitHeight();
  // Two buttons side by side below the title, the list below them, all
  // inside a margin of 4; the fit's own resize already split the width.
  const auto check = [&](const char* what) {
    SCOPED_TRACE(what);
    const PointF size = comp_->GetSize();
    const auto add = comp_->GetAddButton()->GetRect();
    const auto del = comp_->GetDeleteButton()->GetRect();
    const auto box = comp_->GetListBox()->GetRect();
    EXPECT_EQ(PointF(4, u + 4), PointF(add.x, add.y));
    EXPECT_FLOAT_EQ(u, add.w - add.y);
    EXPECT_FLOAT_EQ((size.x - 4) / 2, add.z);
    EXPECT_EQ(PointF(add.z + 4, add.y), PointF(del.x, del.y));
    EXPECT_FLOAT_EQ(size.x - 4, del.z);
    EXPECT_FLOAT_EQ(u, del.w - del.y);
    EXPECT_EQ(PointF(4, del.w + 4), PointF(box.x, box.y));
    EXPECT_EQ(PointF(size.x - 4, size.y - 4), PointF(box.z, box.w));
  };
  check("made");
  // Two buttons of at least 50 each, with a gap of 4 before, between and after them: 112 in all.
  EXPECT_GE(comp_->GetSize().x, 4 + 50 + 4 + 50 + 4);
  EXPECT_GE(comp_->GetListBox()->GetSize().y, 200);
  comp_->SetSize(PointF(300, 400));
  check("resized");
  // At a width of 300 the add button ends at (300 - 4) / 2 = 148. The delete button then runs from
  // 152 to 296, so both are 144 wide.
  EXPECT_FLOAT_EQ(148, comp_->GetAddButton()->GetRect().z);
}

TEST_F(ParameterListCompTest, PickingARowMakesItCurrentAndTellsTheOwnersOnce) {
  WriteSet("default");
  WriteSet("a");
  Reset();
  Make();
  ASSERT_EQ("default", list_->GetCurrentName());
  const std::vector<std::wstring> rows = Rows();
  // The row is searched by name because the folder decides the order. A missing name gives
  // rows.size(), which the assertion below catches before the index is used.
  const std::size_t a = std::find(rows.begin(), rows.end(), L"a") - rows.begin();
  const std::size_t def = std::find(rows.begin(), rows.end(), L"default") - rows.begin();
  ASSERT_LT(a, rows.size());

  ClickOn(comp_->GetListBox()->GetItem(a));
  EXPECT_EQ("a", list_->GetCurrentName());
  // The braces make a list holding the one value a, not a vector of a elements.
  EXPECT_EQ(std::vector<std::size_t>{a}, Highlighted());
  EXPECT_EQ(1, UpdateParamCount());
  // The set that is current already: nothing to tell.
  ClickOn(comp_->GetListBox()->GetItem(a));
  EXPECT_EQ(1, UpdateParamCount());
  ClickOn(comp_->GetListBox()->GetItem(def));
  EXPECT_EQ("default", list_->GetCurrentName());
  EXPECT_EQ(2, UpdateParamCount());
}

TEST_F(ParameterListCompTest, TheNameDialogAddsASetThatIsHighlightedButNotCurrent) {
  Make();
  ASSERT_EQ("default", list_->GetCurrentName());
  EXPECT_FALSE(comp_->GetNameDialog());
  ClickOn(comp_->GetAddButton());
  // The dialog does not exist before the first press of the add button. Later presses show the
  // same object again, which is why this pointer can be used to the end of the test.
  const auto dialog = comp_->GetNameDialog();
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->IsVisible());
  EXPECT_EQ(L"パラメタ追加", dialog->GetTitle().Str());
  ASSERT_TRUE(dialog->GetOkButton());
  ASSERT_TRUE(dialog->GetCancelButton());
  // Centred over the panel, where it is drawn.
  const PointF panel = TreeToFrame(comp_, comp_->GetSize() * 0.5f);
  const PointF shown = TreeToFrame(dialog, dialog->GetSize() * 0.5f);
  EXPECT_NEAR(panel.x, shown.x, 1.0f);
  EXPECT_NEAR(panel.y, shown.y, 1.0f);

  dialog->GetCaptionTextBox()->SetText(L"新しい");
  ClickOnDialog(dialog->GetOkButton());
  EXPECT_FALSE(dialog->IsVisible());
  // The new set is appended, so it is row 1 and gets the highlight. The current set is still
  // "default", so the owners are told nothing.
  EXPECT_EQ((std::vector<std::wstring>{L"default", L"新しい"}), Rows());
  EXPECT_EQ(std::vector<std::size_t>{1}, Highlighted());
  EXPECT_EQ("default", list_->GetCurrentName());
  EXPECT_TRUE(fs::exists(File("新しい")));
  EXPECT_EQ(0, UpdateParamCount());

  // The same dialog again, with the text typed last; a taken name, an empty
  // name or one that cannot be a file name adds nothing and says nothing.
  ClickOn(comp_->GetAddButton());
  EXPECT_EQ(dialog, comp_->GetNameDialog());
  EXPECT_TRUE(dialog->IsVisible());
  EXPECT_EQ(L"新しい", dialog->GetText().Str());
  // Each round ends by opening the dialog again for the next text, and the last one leaves it open
  // for the cancel step. "a.b" would be saved as a.b.ovai and then listed as "a", since a name
  // ends at its first dot.
  for (const wchar_t* refused : {L"新しい", L"", L"a/b", L"a.b"}) {
    dialog->GetCaptionTextBox()->SetText(refused);
    ClickOnDialog(dialog->GetOkButton());
    EXPECT_FALSE(dialog->IsVisible());
    EXPECT_EQ(2u, Rows().size()) << refused;
    ClickOn(comp_->GetAddButton());
  }
  // A valid, unused name, so that only the cancel button can be the reason why no set appears.
  dialog->GetCaptionTextBox()->SetText(L"later");
  ClickOnDialog(dialog->GetCancelButton());
  EXPECT_FALSE(dialog->IsVisible());
  EXPECT_EQ(2u, Rows().size());
  EXPECT_FALSE(fs::exists(File("later")));
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(ParameterListCompTest, DeleteAsksThenRemovesOneSetAndEverySelectedRow) {
  for (const char* name : {"default", "a", "b", "c"}) WriteSet(name);
  Reset();
  Make();
  auto box = comp_->GetListBox();
  // Looks the row up anew at each call, because rows move when others are deleted. An absent name
  // gives the number of rows.
  const auto index = [&](const wchar_t* name) {
    const std::vector<std::wstring> rows = Rows();
    return static_cast<std::size_t>(std::find(rows.begin(), rows.end(), name) - rows.begin());
  };

  // Cancel: nothing happens.
  box->SelectIndex(index(L"a"));
  answer_ = IDCANCEL;
  ClickOn(comp_->GetDeleteButton());
  ASSERT_EQ(1u, boxes_.size());
  EXPECT_EQ(L"削除確認|ローカルのファイルも削除されます。\n本当に削除してよろしいですか？", boxes_[0]);
  // The low four bits of a message box type name its buttons; icon and default button flags are
  // masked out and may vary.
  EXPECT_EQ(static_cast<UINT>(MB_OKCANCEL), boxTypes_[0] & 0xF);
  EXPECT_EQ(4u, Rows().size());
  EXPECT_TRUE(fs::exists(File("a")));

  // Several rows: "default" is kept, the first other set goes, every
  // selected row leaves the list, and row 0 becomes current.
  answer_ = IDOK;
  box->SelectIndex(index(L"default"));
  // SelectIndex replaces the selection, while ToggleIndex adds to it, so three rows are selected
  // after these calls.
  box->ToggleIndex(index(L"a"));
  box->ToggleIndex(index(L"b"));
  // Folder order decides whether "a" or "b" comes first, and only the first of them loses its
  // file.
  const std::wstring firstDeletable = index(L"a") < index(L"b") ? L"a" : L"b";
  const std::wstring secondDeletable = firstDeletable == L"a" ? L"b" : L"a";
  ClickOn(comp_->GetDeleteButton());
  EXPECT_EQ(2u, boxes_.size());
  EXPECT_EQ(std::vector<std::wstring>{L"c"}, Rows());
  EXPECT_FALSE(fs::exists(File(VTR::Core::WideToUtf8(firstDeletable))));
  // The second set loses its row but not its file, and "default" likewise stays on disk and in the
  // list manager without a row.
  EXPECT_TRUE(fs::exists(File(VTR::Core::WideToUtf8(secondDeletable))));
  EXPECT_TRUE(fs::exists(File("default")));
  EXPECT_TRUE(list_->Find("default"));
  // "c" is the only row left, so it is row 0 and becomes current although it was never picked.
  EXPECT_EQ("c", list_->GetCurrentName());
  ASSERT_TRUE(list_->GetCurrent());
  EXPECT_EQ(std::vector<std::size_t>{0}, Highlighted());

  // Nothing selected: asked, nothing removed.
  box->SelectIndex(VTR::GUC::ListBox::npos);
  ClickOn(comp_->GetDeleteButton());
  EXPECT_EQ(3u, boxes_.size());
  EXPECT_EQ(std::vector<std::wstring>{L"c"}, Rows());
}

// The evaluation editor's panel at start-up: the 13 MB set is read from
// its file once, becomes current, and counts as unmodified.
TEST_F(ParameterListCompTest, TheEvaluationSetIsReadOnceWhenThePanelIsBuilt) {
  const auto eva = OVV::EvaluationEditManager::GetInstance();
  // The same steps as the fixture's Reset, for the evaluation list. They run at the end as well,
  // so that the large set does not stay in memory for later tests.
  const auto reset = [&eva] {
    eva->Clear();
    eva->Select("\x01");
  };
  reset();
  const fs::path folder = root_ / "engine" / "eva";
  fs::create_directories(folder);
  ASSERT_TRUE(eva->Add("default"));
  eva->Clear();
  // Watching starts after Add has written the file, so that opening it for writing is not counted.
  // A count of 1 then covers both the scan and making the set current.
  pel_test::FileOpenCounter counter(folder);
  ASSERT_TRUE(counter.Watching());
  comp_ = VTR::Core::Factory<ParameterListComp>::Create(Level0(), PointF(10, 10), PointF(0, 0), eva);
  ASSERT_TRUE(comp_);
  EXPECT_EQ(counter.Opens("default.ovep"), 1);
  EXPECT_EQ(Rows(), std::vector<std::wstring>{L"default"});
  EXPECT_EQ(eva->GetCurrentName(), "default");
  EXPECT_TRUE(eva->GetCurrent());
  EXPECT_FALSE(eva->IsModified());
  comp_->DetachSubtree(false);
  comp_.reset();
  reset();
}

}  // namespace
