// The AI-parameter editor: it shows the set the list has current from the
// start, splits the thinking time into minutes and milliseconds exactly (an
// hour and more included), keeps the thread rows in step with the thread
// count, stores selector choices silently and numbers with a notice, refuses
// names the record cannot hold, and cannot be closed.
#include "gui/editors/OVV_AIParameterWindow.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "core/VTR_Core_Factory.h"
#include "guc/VTR_GUC_Button.h"
#include "guc/VTR_GUC_Caption.h"
#include "guc/VTR_GUC_ListBox.h"
#include "guc/VTR_GUC_Selector.h"
#include "gui/editors/OVV_ParameterListComp.h"
#include "gui/frame/OVV_MessageId.h"
#include "gui/params/OVV_ParameterListManager.h"
#include "tests/gui/editors/EditorWindowTest.h"

namespace {

using VTR::GUC::PointF;

// Puts input into the editor's boxes and selectors and compares the current set's record with what
// the controls show. The sets live in singleton list managers, so the search sets are added in
// SetUp and the AI sets a test needs are written to files before the window is made. A value
// written straight into Current() bypasses the window and shows only after Refresh, while an edit
// in a control goes into that same record. Notices are counted on the frame to tell announced
// edits from silent ones.
class AIEditorTest : public editorwin::EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    // Search sets the thread rows offer (bytewise order: "default" first).
    auto search = OVV::SearchParamListManager::GetInstance();
    // In UTF-8 the second name starts with a byte above any ASCII letter, so every thread selector
    // has "default" at index 0 and "探索" at index 1. The tests choose by these indexes.
    ASSERT_TRUE(search->Add("default"));
    ASSERT_TRUE(search->Add("探索"));
  }
  // EXPECT_TRUE does not stop the test, so callers assert the returned pointer again before using
  // it.
  std::shared_ptr<OVV::AIParameterWindow> Make() {
    auto window = VTR::Core::Factory<OVV::AIParameterWindow>::Create(ViewArea(), PointF(0, 0), PointF(-1, -1));
    EXPECT_TRUE(window);
    return window;
  }
  // A failed ASSERT_TRUE leaves only this helper, not the test that called it. The file has to
  // exist before Make for the window to show it from the start.
  void WriteSet(const std::string& name, const OV::AI_Param& record) {
    ASSERT_TRUE(record.Save((Folder("aip") / (name + ".ovai")).wstring().c_str()));
  }
  // Gives the live record by reference, so assigning through it changes the set itself. Without a
  // current set it marks the test as failed and hands out a static spare, which keeps the caller
  // from dereferencing null.
  static OV::AI_Param& Current() {
    OV::AI_Param* record = OVV::AIParameterWindow::CurrentRecord();
    EXPECT_NE(record, nullptr);
    static OV::AI_Param none;
    return record ? *record : none;
  }
  static int VisibleThreadRows(const OVV::AIParameterWindow& window) {
    int n = 0;
    for (int i = 0; i < OVV::AIParameterWindow::kThreadRows; ++i) n += window.GetThreadSelector(i)->IsVisible() ? 1 : 0;
    return n;
  }
};

TEST_F(AIEditorTest, ShowsTheCurrentSetFromTheStartAndCannotBeClosed) {
  // The arguments are score width, weight, candidates, simulations, time, evaluation name and
  // thread count. 120500 ms is 2 * 60000 + 500, hence 2 minutes and 500 milliseconds below. Three
  // threads are in use but only threads 0 and 1 get a search name.
  OV::AI_Param record(2.5f, 3.0f, 7, 5000, 120500, "default", 3);
  record.SetSearchName(0, "default");
  record.SetSearchName(1, "探索");
  WriteSet("default", record);
  const auto window = Make();
  ASSERT_TRUE(window);
  EXPECT_EQ(L"ＡＩパラメタ", window->GetTitle().Str());
  EXPECT_FALSE(window->GetCloseButton()->IsVisible());
  EXPECT_EQ("default", OVV::AIParamListManager::GetInstance()->GetCurrentName());
  EXPECT_DOUBLE_EQ(2.5, window->GetScoreWidthBox()->GetValue());
  EXPECT_DOUBLE_EQ(3.0, window->GetWeightBox()->GetValue());
  EXPECT_DOUBLE_EQ(7, window->GetCandidateBox()->GetValue());
  EXPECT_DOUBLE_EQ(5000, window->GetSimulationBox()->GetValue());
  EXPECT_DOUBLE_EQ(2, window->GetMinutesBox()->GetValue());
  EXPECT_DOUBLE_EQ(500, window->GetMillisecondsBox()->GetValue());
  EXPECT_EQ(L"3", window->GetThreadCountSelector()->SelectedText().Str());
  EXPECT_EQ(3, VisibleThreadRows(*window));
  EXPECT_EQ(L"default", window->GetThreadSelector(0)->SelectedText().Str());
  EXPECT_EQ(L"探索", window->GetThreadSelector(1)->SelectedText().Str());
  // Thread 2 names no set: no entry is chosen, every set is offered.
  EXPECT_EQ(-1, window->GetThreadSelector(2)->GetSelected());
  EXPECT_EQ(2, window->GetThreadSelector(2)->Count());
  // Filling the controls from a record is not an edit and must send no notice.
  EXPECT_EQ(0, frame_->Count(OVV::Msg_UpdateParam));
}

TEST_F(AIEditorTest, AnEmptyFolderGetsADefaultSetThatTakesTheEdits) {
  const auto window = Make();
  ASSERT_TRUE(window);
  EXPECT_EQ("default", OVV::AIParamListManager::GetInstance()->GetCurrentName());
  Type(window->GetSimulationBox(), L"1234");
  // Shows that the set made for the empty folder has a record behind its name which edits can
  // reach.
  EXPECT_EQ(1234, Current().maxSimulations);
}

TEST_F(AIEditorTest, TheThinkingTimeIsShownExactlyAndWrittenBackAsShown) {
  const auto window = Make();
  ASSERT_TRUE(window);
  struct Case {
    std::int32_t stored;
    double minutes, milliseconds;
  };
  // Minutes are the whole quotient by 60000 and are not cut at an hour; milliseconds are the
  // remainder and may reach 59999. For INT_MAX, 35791 * 60000 = 2147460000, which leaves 23647.
  const Case cases[] = {
      {120500, 2, 500}, {60000, 1, 0}, {59999, 0, 59999}, {0, 0, 0}, {90 * 60000, 90, 0}, {INT_MAX, 35791, 23647},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Current().maxThinkMs = c.stored;
    window->Refresh();
    EXPECT_DOUBLE_EQ(c.minutes, window->GetMinutesBox()->GetValue());
    EXPECT_DOUBLE_EQ(c.milliseconds, window->GetMillisecondsBox()->GetValue());
    // An edit that changes nothing else writes back exactly what is shown.
    Type(window->GetSimulationBox(), L"77");
    EXPECT_EQ(c.stored, Current().maxThinkMs);
    const double ms = c.milliseconds;
    // No case stores -1, so the check below passes only if the commit really wrote the time. Only
    // the milliseconds box is committed; the minutes come from what their box still shows, as 2
    // and 500 give 120500 again.
    Current().maxThinkMs = -1;
    window->GetMillisecondsBox()->SetValue(ms, true);
    EXPECT_EQ(c.stored, Current().maxThinkMs);
  }
}

TEST_F(AIEditorTest, TypedMinutesAndMillisecondsMakeTheTime) {
  const auto window = Make();
  ASSERT_TRUE(window);
  // The time is made from both boxes, so both are typed before the record is checked.
  Type(window->GetMinutesBox(), L"2");
  Type(window->GetMillisecondsBox(), L"500");
  EXPECT_EQ(2 * 60000 + 500, Current().maxThinkMs);
  // Past the record's int the time is held at its end.
  Type(window->GetMinutesBox(), L"99999");
  // 99999 * 60000 + 500 is 5999940500, well past INT_MAX (2147483647), so the result is held there
  // instead of wrapping.
  EXPECT_EQ(INT_MAX, Current().maxThinkMs);
}

TEST_F(AIEditorTest, NumbersAreAnnouncedAndSelectorsAreNot) {
  const auto window = Make();
  ASSERT_TRUE(window);
  Type(window->GetCandidateBox(), L"4.7");
  // The fraction is cut off, not rounded: 4.7 is stored as 4, not 5.
  EXPECT_EQ(4, Current().selectMaxCount);
  // No refresh follows a value change here: the box keeps what was typed.
  EXPECT_DOUBLE_EQ(4.7, window->GetCandidateBox()->GetValue());
  Type(window->GetScoreWidthBox(), L"0.5");
  EXPECT_FLOAT_EQ(0.5f, Current().selectMargin);
  Type(window->GetWeightBox(), L"8");
  EXPECT_FLOAT_EQ(8.0f, Current().selectWeight);
  // Taken as the baseline after three number edits; the selector choices below must leave it
  // unchanged.
  const int numbers = frame_->Count(OVV::Msg_UpdateParam);
  EXPECT_GE(numbers, 3);

  // Entries start at one thread, so index 2 means a count of 3. That also brings the row of thread
  // 1, used next, into view.
  Choose(window->GetThreadCountSelector()->GetSelector(), 2);
  Choose(window->GetThreadSelector(1), 1);
  EXPECT_EQ(3, Current().threadCount);
  EXPECT_EQ("探索", Current().SearchName(1));
  EXPECT_EQ(numbers, frame_->Count(OVV::Msg_UpdateParam));
}

TEST_F(AIEditorTest, TheThreadRowsFollowTheThreadCount) {
  OV::AI_Param record;
  // All 16 names are filled, beyond the 8 threads used, so a name lost when the count drops can be
  // noticed.
  for (int i = 0; i < 16; ++i) record.SetSearchName(i, "default");
  record.threadCount = 8;
  WriteSet("default", record);
  const auto window = Make();
  ASSERT_TRUE(window);
  EXPECT_EQ(8, VisibleThreadRows(*window));
  // The w of a rectangle is its bottom edge, so the content area must reach at least to the form's
  // end.
  EXPECT_GE(window->GetContentContainer()->GetSize().y, window->GetForm()->GetRect().w)
      << "the window is made to show every row the set uses";
  const float tall = window->GetForm()->GetSize().y;
  Choose(window->GetThreadCountSelector()->GetSelector(), 2);
  EXPECT_EQ(3, Current().threadCount);
  EXPECT_EQ(3, VisibleThreadRows(*window));
  EXPECT_LT(window->GetForm()->GetSize().y, tall) << "the form refits to the rows shown";
  // The names of the threads no longer used stay in the record.
  EXPECT_EQ("default", Current().SearchName(7));

  // Counts no selector entry stands for, as files may hold them.
  struct Case {
    int count;
    int entry;
    int rows;
  };
  // A count of 0 selects nothing and shows no rows; 17 is shown as the last entry, index 15, with
  // all 16 rows. Counts 16 and 1 are the ends of the normal range, where the entry is the count
  // less one.
  for (const Case c : {Case{0, -1, 0}, Case{17, 15, 16}, Case{16, 15, 16}, Case{1, 0, 1}}) {
    SCOPED_TRACE(c.count);
    Current().threadCount = c.count;
    window->Refresh();
    EXPECT_EQ(c.entry, window->GetThreadCountSelector()->GetSelected());
    EXPECT_EQ(c.rows, VisibleThreadRows(*window));
    // Refresh limits only what is shown; the record keeps even a count such as 17 until someone
    // chooses another.
    EXPECT_EQ(c.count, Current().threadCount);
  }
}

TEST_F(AIEditorTest, ChosenNamesAreStoredAsUtf8AndTooLongOnesAreRefused) {
  const auto window = Make();
  ASSERT_TRUE(window);
  const auto thread0 = window->GetThreadSelector(0);
  Choose(thread0, 1);
  EXPECT_EQ("探索", Current().SearchName(0));

  // A name of 64 bytes does not fit the record's field: refused, and the
  // stored name is shown again.
  thread0->AddItem(VTR::Core::String(std::wstring_view(std::wstring(64, L'a'))));
  // The added item stands last, hence Count() - 1.
  Choose(thread0, thread0->Count() - 1);
  EXPECT_EQ("探索", Current().SearchName(0));
  EXPECT_EQ(L"探索", thread0->SelectedText().Str());

  const auto evaluation = window->GetEvaluationSelector();
  // Copied into a string of its own, so the later comparison is with the name as it was before the
  // refused choice.
  const std::string storedEvaluation(Current().EvaluationName());
  evaluation->AddItem(VTR::Core::String(std::wstring_view(std::wstring(64, L'e'))));
  Choose(evaluation->GetSelector(), evaluation->Count() - 1);
  EXPECT_EQ(storedEvaluation, Current().EvaluationName());
  // Checks only that the refused name is not left on show, not which entry replaces it.
  EXPECT_NE(std::wstring(64, L'e'), evaluation->SelectedText().Str());
  // 63 bytes fit.
  evaluation->AddItem(VTR::Core::String(std::wstring_view(std::wstring(63, L'e'))));
  Choose(evaluation->GetSelector(), evaluation->Count() - 1);
  EXPECT_EQ(std::string(63, 'e'), Current().EvaluationName());
}

TEST_F(AIEditorTest, PickingAnotherSetInTheListShowsIt) {
  WriteSet("default", OV::AI_Param());
  WriteSet("fast", OV::AI_Param(1.0f, 5.0f, 5, 100, 100, "default", 2));
  const auto window = Make();
  ASSERT_TRUE(window);
  const auto& box = window->GetList()->GetListBox();
  // Starts at the row count as a mark for "not found", which the ASSERT_LT after the loop catches.
  std::size_t fast = box->GetCount();
  for (std::size_t i = 0; i < box->GetCount(); ++i)
    if (OVV::ParameterListComp::RowText(box->GetItem(i)) == L"fast") fast = i;
  ASSERT_LT(fast, box->GetCount());
  ASSERT_TRUE(box->Select(box->GetItem(fast)));  // as a click on the row
  EXPECT_EQ("fast", OVV::AIParamListManager::GetInstance()->GetCurrentName());
  // The set holds 100 ms in all, less than a minute, so the minutes box shows 0.
  EXPECT_DOUBLE_EQ(100, window->GetMillisecondsBox()->GetValue());
  EXPECT_DOUBLE_EQ(0, window->GetMinutesBox()->GetValue());
  EXPECT_DOUBLE_EQ(100, window->GetSimulationBox()->GetValue());
  EXPECT_EQ(2, VisibleThreadRows(*window));
}

TEST_F(AIEditorTest, WithoutACurrentSetEditsAreIgnored) {
  const auto window = Make();
  ASSERT_TRUE(window);
  auto list = OVV::AIParamListManager::GetInstance();
  // No set has this name, so selecting it leaves the list without a current set. The window is
  // made first, since making it is what gives the list its "default" set.
  list->Select("\x01");
  ASSERT_FALSE(list->GetCurrent());
  Type(window->GetSimulationBox(), L"42");
  Choose(window->GetThreadCountSelector()->GetSelector(), 4);
  window->Refresh();
  EXPECT_EQ(0, frame_->Count(OVV::Msg_UpdateParam));
  // Current() would report a failure here, so the set is looked up by name. Had an edit slipped
  // through, its record would hold 42 simulations or 5 threads instead of the defaults.
  const auto set = list->FindAI("default");
  ASSERT_TRUE(set);
  EXPECT_EQ(OV::AI_Param().maxSimulations, set->Record().maxSimulations);
  EXPECT_EQ(1, set->Record().threadCount);
}

}  // namespace
