// The search-parameter editor: it shows the set the list has current from
// the start, every change goes straight into that set (doubles at single
// precision, depths truncated, typed values unbounded), and it reports its
// visibility to the view menu.
#include "gui/editors/OVV_SearchEditWindow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "core/VTR_Core_Factory.h"
#include "guc/VTR_GUC_Caption.h"
#include "guc/VTR_GUC_ListBox.h"
#include "guc/VTR_GUC_Selector.h"
#include "gui/editors/OVV_ParameterListComp.h"
#include "gui/editors/OVV_SearchPropatyForm.h"
#include "gui/frame/OVV_MessageId.h"
#include "gui/params/OVV_ParameterListManager.h"
#include "tests/gui/editors/EditorWindowTest.h"

namespace {

using VTR::GUC::CaptionNumBox;
using VTR::GUC::PointF;

// Opens the whole editor window on a folder of search sets. Building the window scans that folder,
// so a test writes its sets before Make; afterwards Current() reads the live record that the form
// edits.
class SearchEditorTest : public editorwin::EditorTest {
 protected:
  std::shared_ptr<OVV::SearchEditWindow> Make() {
    auto window = VTR::Core::Factory<OVV::SearchEditWindow>::Create(ViewArea(), PointF(0, 0), PointF(-1, -1));
    // Not a fatal assertion, because those work only in functions that return nothing. The tests
    // check the pointer again before they use it.
    EXPECT_TRUE(window);
    return window;
  }
  void WriteSet(const std::string& name, const OV::SearchParamV2& record) {
    // Saves the record directly and leaves the list manager out, so the set becomes known only
    // when the window reads the folder.
    ASSERT_TRUE(record.Save((Folder("sch") / (name + ".ovsp")).wstring().c_str()));
  }
  // Returns the record of the current set itself, so a test can also write through it. Without a
  // current set the failure is noted and a spare static record is handed out, which lets the test
  // run on without a null reference.
  static OV::SearchParamV2& Current() {
    OV::SearchParamV2* record = OVV::SearchPropatyForm::CurrentRecord();
    EXPECT_NE(record, nullptr);
    static OV::SearchParamV2 none;
    return record ? *record : none;
  }
};

TEST_F(SearchEditorTest, ShowsTheCurrentSetFromTheStartNotTheBoxesFirstValues) {
  // The arguments are mode, weight, priority, initial depth, quiescence depth and research depth,
  // as the checks below show. 3.5 and 0.5 are exact in single precision, so they can be compared
  // as doubles.
  WriteSet("default", OV::SearchParamV2(1, 3.5f, 0.5f, 4, 5, 2));
  const auto window = Make();
  ASSERT_TRUE(window);
  EXPECT_EQ("default", OVV::SearchParamListManager::GetInstance()->GetCurrentName());
  const auto& form = *window->GetForm();
  EXPECT_EQ(1, form.GetModeSelector()->GetSelected());
  EXPECT_EQ(L"シミュレーション", form.GetModeSelector()->SelectedText().Str());
  EXPECT_DOUBLE_EQ(3.5, form.GetWeightBox()->GetValue());
  // The text is checked besides the value because the box shows three decimals.
  EXPECT_EQ(L"3.500", form.GetWeightBox()->GetNumBox()->GetText().Str());
  EXPECT_DOUBLE_EQ(0.5, form.GetPriorityBox()->GetValue());
  EXPECT_DOUBLE_EQ(4, form.GetInitialDepthBox()->GetValue());
  // A set's quiescence depth of 5, not the box's own 7.
  EXPECT_DOUBLE_EQ(5, form.GetQuiescenceBox()->GetValue());
  EXPECT_DOUBLE_EQ(2, form.GetResearchBox()->GetValue());
  EXPECT_EQ(L"探索パラメタ", window->GetTitle().Str());
  // Nothing was announced while the window was built.
  EXPECT_EQ(0, frame_->Count(OVV::Msg_UpdateParam));
}

TEST_F(SearchEditorTest, AnEmptyFolderGetsADefaultSetThatTakesTheEdits) {
  const auto window = Make();
  ASSERT_TRUE(window);
  // The set is written to disk while the window is built, not only once the first edit is made.
  EXPECT_TRUE(std::filesystem::exists(Folder("sch") / "default.ovsp"));
  EXPECT_EQ("default", OVV::SearchParamListManager::GetInstance()->GetCurrentName());
  // Typing changes the record in memory and marks the set as modified; nothing here saves it by
  // hand.
  Type(window->GetForm()->GetInitialDepthBox(), L"6");
  EXPECT_EQ(6, Current().initialDepth);
  EXPECT_TRUE(OVV::SearchParamListManager::GetInstance()->IsModified());
}

TEST_F(SearchEditorTest, TypedValuesGoIntoTheRecordAsTheEngineReadsThem) {
  const auto window = Make();
  ASSERT_TRUE(window);
  const auto& form = *window->GetForm();
  // stored is what the record must hold after typing, shownAfterRefresh what the box shows later.
  // They differ where the typed value lies outside the box's range: 50 is stored as 50 but shown
  // as 15, and a weight of 0.1 is shown as 1.
  struct Case {
    const char* what;
    std::shared_ptr<CaptionNumBox> box;
    std::wstring typed;
    std::function<double(const OV::SearchParamV2&)> field;
    double stored;
    double shownAfterRefresh;
  };
  const Case cases[] = {
      // Doubles pass through single precision; the box's range bounds
      // only what a refresh shows.
      {"weight", form.GetWeightBox(), L"0.1", [](const auto& r) { return r.weightCoefficient; },
       static_cast<double>(0.1f), 1.0},
      {"priority", form.GetPriorityBox(), L"0.3", [](const auto& r) { return r.priorityCorrection; },
       static_cast<double>(0.3f), static_cast<double>(0.3f)},
      {"depth, typed past its range", form.GetInitialDepthBox(), L"50", [](const auto& r) { return r.initialDepth; },
       50, 15},
      {"two digits in order", form.GetResearchBox(), L"12", [](const auto& r) { return r.researchDepth; }, 12, 12},
      {"quiescence off", form.GetQuiescenceBox(), L"0", [](const auto& r) { return r.quiescenceDepth; }, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Counted before typing and compared with "at least one more", since a text of several
    // characters may be announced more than once.
    const int messages = frame_->Count(OVV::Msg_UpdateParam);
    Type(c.box, c.typed);
    // Exact equality is meant. The double nearest to 0.1 differs from 0.1f widened to double, so a
    // value that skipped single precision would fail here.
    EXPECT_EQ(c.stored, c.field(Current()));
    EXPECT_GE(frame_->Count(OVV::Msg_UpdateParam), messages + 1) << "the change is announced";
    // Once the person has left the box, a refresh shows the bounded value
    // while the record keeps what was typed.
    VTR::GUC::Component::SetFocus(nullptr);
    window->GetForm()->Refresh();
    EXPECT_DOUBLE_EQ(c.shownAfterRefresh, c.box->GetValue());
    // The refresh must not write the bounded value back: after 50 was typed, the record still has
    // 50 while the box shows 15.
    EXPECT_EQ(c.stored, c.field(Current()));
  }
}

TEST_F(SearchEditorTest, TheDepthBoxesShowWholeNumbersAndStoreThemTruncated) {
  const auto window = Make();
  ASSERT_TRUE(window);
  const auto box = window->GetForm()->GetInitialDepthBox();
  EXPECT_EQ(VTR::GUC::NumBoxInteger, box->GetNumBox()->GetMode());
  Type(box, L"4.7");
  // Truncated, not rounded: 4.7 would otherwise give 5.
  EXPECT_EQ(4, Current().initialDepth);
}

TEST_F(SearchEditorTest, TheModeSelectorStoresTheChosenIndexAndShowsOutOfRangeModes) {
  const auto window = Make();
  ASSERT_TRUE(window);
  const auto& mode = window->GetForm()->GetModeSelector();
  Choose(mode->GetSelector(), 1);
  EXPECT_EQ(1, Current().searchMode);
  // One choice gives exactly one message, unlike typing, where the count may be higher.
  EXPECT_EQ(1, frame_->Count(OVV::Msg_UpdateParam));
  Choose(mode->GetSelector(), 0);
  EXPECT_EQ(0, Current().searchMode);

  struct Shown {
    int mode;
    int entry;
  };
  // Of the modes tried, 2 and -5 both show entry 1, while -1 shows none and leaves the selection
  // at -1.
  for (const Shown s : {Shown{2, 1}, Shown{-5, 1}, Shown{-1, -1}, Shown{0, 0}}) {
    SCOPED_TRACE(s.mode);
    // Written straight into the record, past the selector, because the selector itself cannot
    // produce such a mode.
    Current().searchMode = s.mode;
    window->GetForm()->Refresh();
    EXPECT_EQ(s.entry, mode->GetSelected());
    EXPECT_EQ(s.mode, Current().searchMode) << "showing does not change the record";
  }
}

TEST_F(SearchEditorTest, WithoutACurrentSetNothingIsStoredOrAnnounced) {
  WriteSet("default", OV::SearchParamV2());
  const auto window = Make();
  ASSERT_TRUE(window);
  const auto list = OVV::SearchParamListManager::GetInstance();
  // Deselected after the window is built, because building it makes "default" current.
  list->Select("\x01");
  ASSERT_FALSE(list->GetCurrent());
  // The file was written from an equally default record, so this is what the set must still hold
  // after the edits.
  const auto before = OV::SearchParamV2();
  Type(window->GetForm()->GetInitialDepthBox(), L"9");
  Choose(window->GetForm()->GetModeSelector()->GetSelector(), 1);
  EXPECT_EQ(0, frame_->Count(OVV::Msg_UpdateParam));
  // The set is still in the list although it is not current, so Find can show that the edits did
  // not end up in it. The cast goes from the list's common type to the one that has a search
  // record.
  const auto set = std::dynamic_pointer_cast<OVV::SearchParamManager>(list->Find("default"));
  ASSERT_TRUE(set);
  EXPECT_EQ(before.initialDepth, set->Record().initialDepth);
  EXPECT_EQ(before.searchMode, set->Record().searchMode);
}

TEST_F(SearchEditorTest, PickingAnotherSetShowsIt) {
  WriteSet("default", OV::SearchParamV2());
  WriteSet("deep", OV::SearchParamV2(1, 4.0f, 0.25f, 9, 11, 3));
  const auto window = Make();
  ASSERT_TRUE(window);
  const auto& box = window->GetList()->GetListBox();
  // Starts at the number of rows, which means not found, so the assertion after the loop stops the
  // test before a bad index is used.
  std::size_t deep = box->GetCount();
  for (std::size_t i = 0; i < box->GetCount(); ++i)
    if (OVV::ParameterListComp::RowText(box->GetItem(i)) == L"deep") deep = i;
  ASSERT_LT(deep, box->GetCount());
  // Selecting the row is enough: the list makes the set current and the form shows it, with no
  // Refresh called by the test. The weight 4.0 and priority 0.25 are exact in single precision.
  ASSERT_TRUE(box->Select(box->GetItem(deep)));  // as a click on the row
  const auto& form = *window->GetForm();
  EXPECT_EQ(1, form.GetModeSelector()->GetSelected());
  EXPECT_DOUBLE_EQ(4.0, form.GetWeightBox()->GetValue());
  EXPECT_DOUBLE_EQ(0.25, form.GetPriorityBox()->GetValue());
  EXPECT_DOUBLE_EQ(9, form.GetInitialDepthBox()->GetValue());
  EXPECT_DOUBLE_EQ(11, form.GetQuiescenceBox()->GetValue());
  EXPECT_DOUBLE_EQ(3, form.GetResearchBox()->GetValue());
}

TEST_F(SearchEditorTest, HidingAndShowingCheckTheViewMenuEntry) {
  const auto window = Make();
  ASSERT_TRUE(window);
  // Drops the messages from building the window, so that only the two visibility changes are
  // examined.
  frame_->received.clear();
  window->SetVisible(false);
  window->SetVisible(true);
  std::vector<LPARAM> checks;
  for (const auto& r : frame_->received) {
    // Other messages may come in between and are skipped. Of the menu messages, each must name the
    // search window's entry, with 0 for hidden and then 1 for shown.
    if (r.message != OVV::Msg_CheckMenu) continue;
    EXPECT_EQ(static_cast<WPARAM>(OVV::MID_View_Window_Search), r.wParam);
    checks.push_back(r.lParam);
  }
  EXPECT_EQ((std::vector<LPARAM>{0, 1}), checks);
}

TEST_F(SearchEditorTest, TheListFollowsTheWindowsSize) {
  const auto window = Make();
  ASSERT_TRUE(window);
  const auto form = window->GetForm();
  const auto list = window->GetList();
  EXPECT_GT(list->GetRect().x, form->GetRect().z) << "the list is right of the form";
  const PointF before = window->GetSize();
  window->SetSize(PointF(before.x + 100, before.y + 80));
  // The edges are measured against the content container, because the form and the list are laid
  // out inside it and not in the full window. The list keeps 4 to the right and below, and the
  // form grows in height with it.
  const PointF content = window->GetContentContainer()->GetSize();
  EXPECT_FLOAT_EQ(content.x - 4, list->GetRect().z);
  EXPECT_FLOAT_EQ(content.y - 4, list->GetRect().w);
  EXPECT_FLOAT_EQ(content.y - 4, form->GetRect().w);
}

}  // namespace
