// Dialogs in the test frame: the button row by flag word (captions, order,
// spacing), sizing to the content, fitting on resize, centring, the backdrop
// that catches the mouse while shown and goes with the dialog, a button's
// release climbing to the caller, the message dialog's text, the copy, and
// an empty owner with and without an application frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/VTR_Core_Factory.h"
#include "guc/VTR_GUC_Button.h"
#include "guc/VTR_GUC_Caption.h"
#include "guc/VTR_GUC_ColorSet.h"
#include "guc/VTR_GUC_Dialog.h"
#include "guc/VTR_GUC_Layer.h"
#include "guc/VTR_GUC_State.h"
#include "tests/guc/GucTestFrame.h"
#include "tests/guc/RecordingComponent.h"

namespace {

using guctest::ComponentNames;
using guctest::EventLog;
using guctest::RecordingComponent;
using VTR::Core::Factory;
using VTR::Core::Point2;
using namespace VTR::GUC;

// Searching back from position 0 can match at the start of a line and nowhere else, so this is a
// starts-with test: "B.down(B," finds "B.down(B,4,4,0)".
bool Logged(const EventLog& log, const std::string& prefix) {
  return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

// Walks up the parent links from c, which is taken by value because the loop overwrites it. A
// component counts as inside itself, and an empty c gives false.
bool IsInside(ComponentPtr c, const ComponentPtr& root) {
  for (; c; c = c->GetParent())
    if (c == root) return true;
  return false;
}

class DialogTest : public guctest::GucFrameTest {
 protected:
  void TearDown() override {
    // The name table outlives the test and is keyed by address. An entry left behind could name a
    // later component that happens to get the same address. The pointers serve as keys here and
    // are not followed, so the components may already be gone.
    for (const Component* c : named_) ComponentNames().erase(c);
    GucFrameTest::TearDown();
  }
  void Name(const ComponentPtr& c, const std::string& name) {
    // Names have to be in place before the mouse events, since a logged line carries the name of
    // the component involved.
    ComponentNames()[c.get()] = name;
    named_.push_back(c.get());
  }
  // The centre of a component in client pixels.
  Point2<int> CentreOf(const ComponentPtr& c) {
    // Half the size is the centre in the component's own space, (40, 10) for an 80 x 20 button.
    // ConvertPoints with an empty target then takes it to client pixels.
    PointF p(c->GetSize().x / 2, c->GetSize().y / 2);
    ConvertPoints(c.get(), nullptr, &p, 1);
    return Point2<int>(static_cast<int>(p.x), static_cast<int>(p.y));
  }

  std::vector<const Component*> named_;
};

TEST_F(DialogTest, ButtonsFollowTheFlagWordInPlacingOrder) {
  // The low bits 0x3 ask for OK and Cancel. With 0x8000 set the captions are Japanese, while the
  // word 0x7F further down, without that bit, gives English ones.
  const auto two = Factory<DialogWindow>::Create(Level0(), L"確認", nullptr, 0x8003u);
  ASSERT_TRUE(two->GetOkButton() && two->GetCancelButton());
  EXPECT_FALSE(two->GetYesButton() || two->GetNoButton() || two->GetRetryButton() || two->GetAddButton() ||
               two->GetDeleteButton());
  EXPECT_EQ(two->GetOkButton()->GetText().View(), std::wstring_view(L"ＯＫ"));
  EXPECT_EQ(two->GetCancelButton()->GetText().View(), std::wstring_view(L"キャンセル"));
  EXPECT_FLOAT_EQ(two->GetOkButton()->GetPosition().x, 0.0f);
  // One button width of 80 and a gap of 3 make a step of 83.
  EXPECT_FLOAT_EQ(two->GetCancelButton()->GetPosition().x, 83.0f);
  for (const auto& b : {two->GetOkButton(), two->GetCancelButton()}) {
    EXPECT_FLOAT_EQ(b->GetSize().x, 80.0f);
    EXPECT_FLOAT_EQ(b->GetSize().y, 20.0f);
    EXPECT_EQ(b->GetKind(), ButtonKind::Push);
  }

  const auto all = Factory<DialogWindow>::Create(Level0(), L"all", nullptr, 0x7Fu);
  // The row does not follow the bit order: 0x3 alone gives OK and Cancel, yet with all seven
  // buttons Cancel stands last, at 6 * 83 = 498.
  const std::shared_ptr<Button> order[] = {all->GetOkButton(),    all->GetYesButton(),    all->GetNoButton(),
                                           all->GetAddButton(),   all->GetDeleteButton(), all->GetRetryButton(),
                                           all->GetCancelButton()};
  const wchar_t* captions[] = {L"OK", L"YES", L"NO", L"ADD", L"DELETE", L"RETRY", L"CANCEL"};
  for (int i = 0; i < 7; ++i) {
    ASSERT_TRUE(order[i]) << i;
    EXPECT_FLOAT_EQ(order[i]->GetPosition().x, 83.0f * i) << i;
    EXPECT_EQ(order[i]->GetText().View(), std::wstring_view(captions[i])) << i;
  }
  // Six steps and the last button, 498 + 80 = 578: no gap follows the last button.
  EXPECT_FLOAT_EQ(all->GetButtonRow()->GetSize().x, 6 * 83.0f + 80);
}

TEST_F(DialogTest, SizesToItsContentAndFitsOnResize) {
  // Only OK, no content: 80 x 20 plus the margins and the gap of 5.
  const auto bare = Factory<DialogWindow>::Create(Level0(), L"", nullptr, kDialogOk);
  const RectF client = bare->GetClientRect();
  EXPECT_FLOAT_EQ(client.Width(), 80 + 2 * 3.0f);
  EXPECT_FLOAT_EQ(client.Height(), 5 + 20 + 2 * 3.0f);
  EXPECT_FLOAT_EQ(bare->GetSize().y, client.Height() + GetCaptionHeight() + 2 * bare->GetFrameWidth());
  EXPECT_FLOAT_EQ(bare->GetButtonRow()->GetPosition().x, 3.0f);
  // The margin of 3 and the gap of 5 make 8; the gap is kept even though there is no content above
  // the row.
  EXPECT_FLOAT_EQ(bare->GetButtonRow()->GetPosition().y, 8.0f);

  // With content: it sits at the margin; a resize keeps the row at the
  // bottom right and gives the content the rest.
  const auto content = Factory<Container>::Create(Level0(), PointF(50, 50), PointF(200, 100));
  // The content was made on Level0 at (50, 50). The dialog takes it over, changing both its parent
  // and its owner relation, and moves it to the margin.
  const auto dialog = Factory<DialogWindow>::Create(Level0(), L"内容", content, kDialogOk | kDialogCancel);
  EXPECT_EQ(dialog->GetContent(), content);
  EXPECT_EQ(content->GetParent(), dialog->GetContentTarget());
  EXPECT_EQ(content->GetRelative(kRelationOwner), dialog->GetContentTarget());
  EXPECT_FLOAT_EQ(content->GetPosition().x, 3.0f);
  EXPECT_FLOAT_EQ(content->GetPosition().y, 3.0f);
  // The content sets the width here: it is 200 wide, the row of two buttons just 83 + 80 = 163.
  EXPECT_FLOAT_EQ(dialog->GetClientRect().Width(), 200 + 6.0f);

  dialog->SetSize(PointF(dialog->GetSize().x + 100, dialog->GetSize().y + 40));
  const RectF c = dialog->GetClientRect();
  const auto row = dialog->GetButtonRow();
  // z and w are the right and bottom edges of the rect. The client width grows from 206 to 306, so
  // the row should end at 303 and the content be 300 wide.
  EXPECT_FLOAT_EQ(row->GetRect().z, c.Width() - 3);
  EXPECT_FLOAT_EQ(row->GetRect().w, c.Height() - 3);
  EXPECT_FLOAT_EQ(content->GetSize().x, c.Width() - 6);
  // The 9 is three spaces of 3: above the content, between it and the row, and below the row.
  // Fitting on a resize thus uses 3 where the bare dialog's first sizing used a gap of 5.
  EXPECT_FLOAT_EQ(content->GetSize().y, c.Height() - row->GetSize().y - 9);

  // A new content replaces the old one in the client area.
  const auto other = Factory<Container>::Create(Level0(), PointF(0, 0), PointF(30, 30));
  dialog->SetContent(other);
  EXPECT_EQ(other->GetParent(), dialog->GetContentTarget());
  EXPECT_NE(content->GetParent(), dialog->GetContentTarget());
}

TEST_F(DialogTest, CentresOverTheFrameOrAComponent) {
  const auto dialog = Factory<DialogWindow>::Create(Level0(), L"", nullptr, kDialogOk);
  dialog->CenterOver(nullptr);
  const PointF size = dialog->GetSize();
  // Truncating keeps the dialog on whole pixels: a remainder of 231 gives 115, not 115.5.
  EXPECT_FLOAT_EQ(dialog->GetPosition().x, std::trunc((guctest::kClientWidth - size.x) / 2));
  EXPECT_FLOAT_EQ(dialog->GetPosition().y, std::trunc((guctest::kClientHeight - size.y) / 2));

  // Over a component inside a container: its rect is taken to the dialog's
  // owner's space first.
  const auto holder = Factory<Container>::Create(Level0(), PointF(100, 60), PointF(200, 150));
  const auto target = Factory<Container>::Create(holder, PointF(20, 10), PointF(120, 80));
  dialog->CenterOver(target);
  // Holder offset, target offset and half the target's size give its centre, (180, 110); half the
  // dialog's size is then taken off.
  EXPECT_FLOAT_EQ(dialog->GetPosition().x, std::trunc(100 + 20 + 60 - size.x / 2));
  EXPECT_FLOAT_EQ(dialog->GetPosition().y, std::trunc(60 + 10 + 40 - size.y / 2));
}

TEST_F(DialogTest, BackdropCatchesTheMouseWhileShownAndGoesWithTheDialog) {
  EventLog log;
  // Made before the dialog and spread from the corner to (320, 240), so it would log the press if
  // the backdrop let it through.
  const auto behind =
      Factory<RecordingComponent>::Create(Level0(), "B", &log, Point2<float>(0, 0), Point2<float>(320, 240));
  const auto dialog = Factory<DialogWindow>::Create(Level0(), L"", nullptr, kDialogOk);
  dialog->CenterOver(nullptr);
  const auto backdrop = dialog->GetBackdrop();
  ASSERT_TRUE(backdrop);
  EXPECT_EQ(dialog->GetParent(), backdrop);
  EXPECT_TRUE(backdrop->IsDrawBackground());
  EXPECT_FLOAT_EQ((*backdrop->GetColorBGRef())[DrawColorSet::Default].x.w, 0.5f);

  // A point near the corner, clear of the centred dialog, so the press meets the backdrop and not
  // the dialog.
  MouseDown(4, 4);
  MouseUp(4, 4);
  EXPECT_FALSE(Logged(log, "B.down(B,"));

  // The backdrop darkens what lies behind it.
  const auto shown = Paint();
  // Just the dialog is hidden; the backdrop, though it is the parent, has to follow.
  dialog->SetVisible(false);
  EXPECT_FALSE(backdrop->IsVisible());
  const auto hidden = Paint();
  const auto red = [](std::uint32_t p) { return static_cast<int>(p & 0xFF); };
  // The margin of 20 levels keeps a mere rounding difference from passing as darkening.
  EXPECT_LT(red(At(shown, 4, 4)) + 20, red(At(hidden, 4, 4)));

  MouseDown(4, 4);
  MouseUp(4, 4);
  // The same press at the same point now arrives, so the backdrop was what held it back before.
  EXPECT_TRUE(Logged(log, "B.down(B,4,4,0)"));

  dialog->SetVisible(true);
  EXPECT_TRUE(backdrop->IsVisible());
}

TEST_F(DialogTest, ButtonReleaseClimbsToTheCaller) {
  EventLog log;
  const auto caller =
      Factory<RecordingComponent>::Create(Level0(), "C", &log, Point2<float>(0, 0), Point2<float>(320, 240));
  const auto dialog = Factory<DialogWindow>::Create(Level0(), L"", nullptr, kDialogOk | kDialogCancel);
  // The dialog was made on Level0, not inside the caller; this owner relation ties the two
  // together for the release.
  dialog->Attach(caller, kRelationOwner);
  dialog->CenterOver(caller);
  Name(dialog->GetOkButton(), "OK");
  Name(dialog->GetCancelButton(), "CANCEL");

  // Taken after centring, because the button's place on screen depends on where the dialog ends
  // up.
  const Point2<int> ok = CentreOf(dialog->GetOkButton());
  MouseDown(ok.x, ok.y);
  MouseUp(ok.x, ok.y);
  EXPECT_TRUE(Logged(log, "C.up(OK,"));
  EXPECT_FALSE(Logged(log, "C.up(CANCEL,"));
}

TEST_F(DialogTest, MessageDialogHoldsAPromptAndReportsItsText) {
  const auto dialog =
      Factory<MessageDialog>::Create(Level0(), L"名前", L"新しい名前:", L"abc", kDialogOk | kDialogCancel);
  EXPECT_EQ(dialog->GetText().View(), std::wstring_view(L"abc"));
  const auto prompt = dialog->GetCaptionTextBox();
  ASSERT_TRUE(prompt);
  EXPECT_EQ(prompt->GetParent(), dialog->GetContentTarget());
  // The box lies below the prompt, 100 wide.
  const auto box = prompt->GetTextBox();
  EXPECT_FLOAT_EQ(box->GetPosition().x, 0.0f);
  EXPECT_GT(box->GetPosition().y, prompt->GetCaption()->GetPosition().y);

  // Typing changes what the dialog reports.
  box->SetSelection(-1, 0);
  Component::SetFocus(box);
  Char(L'd');
  EXPECT_EQ(dialog->GetText().View(), std::wstring_view(L"abcd"));

  // A copy re-links its buttons and content.
  const auto copy = std::dynamic_pointer_cast<MessageDialog>(dialog->Clone(nullptr, PointF(10, 10)));
  ASSERT_TRUE(copy && copy->GetOkButton() && copy->GetCancelButton() && copy->GetCaptionTextBox());
  // Non-empty pointers alone would not do: a copy still pointing at the original's buttons would
  // have them too. Hence the check that they differ and lie inside the copy.
  EXPECT_NE(copy->GetOkButton(), dialog->GetOkButton());
  EXPECT_TRUE(IsInside(copy->GetOkButton(), copy));
  EXPECT_TRUE(IsInside(copy->GetCaptionTextBox(), copy));
  // The copy takes the text as it stands now, with the typed d, not the "abc" the dialog was made
  // with.
  EXPECT_EQ(copy->GetText().View(), std::wstring_view(L"abcd"));
}

TEST_F(DialogTest, EmptyOwnerUsesTheApplicationFrameOrFailsClearly) {
  const auto dialog = Factory<DialogWindow>::Create(nullptr, L"", nullptr, kDialogOk);
  ASSERT_TRUE(dialog->GetBackdrop());
  EXPECT_EQ(dialog->GetBackdrop()->GetParent(), frame_->GetRoot());

  // With no application frame an empty owner leaves nowhere to put the dialog, so creation must
  // throw. The frame is set again below for whatever runs next, and EXPECT rather than ASSERT
  // makes sure that line is reached.
  SetApplicationFrame({});
  EXPECT_THROW(Factory<DialogWindow>::Create(nullptr, L"", nullptr, kDialogOk), std::exception);
  EXPECT_THROW(Factory<MessageDialog>::Create(nullptr, L"", L"?", L"", kDialogOk), std::exception);
  SetApplicationFrame(frame_);
}

}  // namespace
