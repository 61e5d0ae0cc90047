// What the framework's own classes and the engine-registration dialog expect
// of the controls, checked against the controls as built: each one made with
// the arguments those callers pass, showing the behaviour they rely on.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/VTR_Core_Factory.h"
#include "guc/VTR_GUC_Button.h"
#include "guc/VTR_GUC_Caption.h"
#include "guc/VTR_GUC_ColorEditor.h"
#include "guc/VTR_GUC_EditBase.h"
#include "guc/VTR_GUC_Editor.h"
#include "guc/VTR_GUC_Ids.h"
#include "guc/VTR_GUC_Label.h"
#include "guc/VTR_GUC_Layer.h"
#include "guc/VTR_GUC_ListBox.h"
#include "guc/VTR_GUC_NumBox.h"
#include "guc/VTR_GUC_RenderBox.h"
#include "guc/VTR_GUC_ScrollBar.h"
#include "guc/VTR_GUC_Selector.h"
#include "guc/VTR_GUC_State.h"
#include "guc/VTR_GUC_TextBox.h"
#include "guc/VTR_GUC_Window.h"
#include "tests/guc/OwnerTestFrame.h"

namespace {

using VTR::Core::Factory;
using namespace VTR::GUC;
using Str = VTR::Core::String;

using guctest::Note;

using ControlContractTest = guctest::OwnerTest<>;

// The frame hands characters only to a focused edit control, and focus
// moves start and stop its caret timer: the text box and the editor are
// edit controls, the others are not.
TEST_F(ControlContractTest, EditControlsAreTheTextBoxAndTheEditor) {
  auto box = Factory<TextBox>::Create(owner_, PointF(10, 10), PointF(100, 20), Str(L""));
  auto editor = Factory<Editor>::Create(owner_, PointF(10, 40), PointF(200, 100));
  auto number = Factory<NumBox>::Create(owner_, PointF(10, 150), PointF(60, 20));
  auto label = Factory<Label>::Create(owner_, PointF(10, 180), PointF(-1, -1), Str(L"x"));
  auto list = Factory<ListBox>::Create(owner_, PointF(150, 150), PointF(100, 60));
  EXPECT_TRUE(dynamic_cast<EditBase*>(box.get()));
  EXPECT_TRUE(dynamic_cast<EditBase*>(editor.get()));
  EXPECT_TRUE(dynamic_cast<EditBase*>(number.get()));
  EXPECT_FALSE(dynamic_cast<EditBase*>(label.get()));
  EXPECT_FALSE(dynamic_cast<EditBase*>(list.get()));

  Component::SetFocus(box);
  Char(L'a');
  EXPECT_TRUE(box->GetText() == L"a");
  Component::SetFocus(label);
  Char(L'b');
  EXPECT_TRUE(label->GetText() == L"x");
  EXPECT_TRUE(box->GetText() == L"a");
}

TEST_F(ControlContractTest, LabelFitsItsTextAndRedrawsOnlyOnAChange) {
  auto label = Factory<Label>::Create(owner_, PointF(10, 10), PointF(0, 0), Str(L"ラベル"), 0x31, Str(L""));
  EXPECT_FLOAT_EQ(label->GetExtent(false).x + 2, label->GetSize().x);
  EXPECT_FLOAT_EQ(label->GetExtent(false).y + 2, label->GetSize().y);
  label->ClearDirty();
  label->SetText(Str(L"ラベル"));
  EXPECT_FALSE(label->IsDirty()) << "the same text";
  label->SetText(Str(L"別"));
  EXPECT_TRUE(label->IsDirty());
  EXPECT_TRUE(label->GetText() == L"別");

  // The frame's tooltip.
  auto tip = Factory<Label>::Create(owner_, PointF(0, 0), PointF(-1, -1), Str(L"ヒント"), 49, Str(L""));
  EXPECT_GT(tip->GetSize().x, 2.0f);
  tip->SetVisible(false);
  EXPECT_FALSE(tip->IsVisible());
}

TEST_F(ControlContractTest, ButtonsPassTheirMouseEventsOn) {
  auto button = Factory<Button>::Create(owner_, PointF(10, 10), PointF(80, 20), Str(L"OK"), ButtonKind::Push, Str(L""));
  EXPECT_EQ(ButtonKind::Push, button->GetKind());
  EXPECT_FLOAT_EQ(80.0f, button->GetSize().x);
  EXPECT_FLOAT_EQ(20.0f, button->GetSize().y);
  int left = 0;
  EXPECT_EQ(kEventToOwner, button->OnMouseDown(button, 5, 5, left));
  EXPECT_EQ(kEventToOwner, button->OnMouseUp(button, 5, 5, left));

  auto window = Factory<Window>::Create(owner_, PointF(100, 20), PointF(150, 100));
  const auto close = window->GetCloseButton();
  ASSERT_TRUE(close);
  EXPECT_TRUE(close->IsExcludedFromExtent());
  EXPECT_GT(close->GetSize().x, 1.0f) << "a default size of its own";
  EXPECT_EQ(kEventToOwner, close->OnMouseDown(close, 2, 2, left));
  EXPECT_EQ(kEventToOwner, close->OnMouseUp(close, 2, 2, left));
  // Made by hand on a window of its own: still not counted.
  auto bare = Factory<Container>::Create(owner_, PointF(0, 0), PointF(10, 10));
  auto extra = Factory<CloseButton>::Create(bare, PointF(200, 200));
  EXPECT_LT(bare->GetExtent(false).x, 200.0f);
}

// The building Part holds over the service text: SetValue's second argument
// snaps, and every call reports, the new value behind wParam.
TEST_F(ControlContractTest, ScrollBarHoldsItsFiveNumbersAndReportsItsValue) {
  auto bar = Factory<ScrollBar>::Create(owner_, PointF(10, 10), PointF(18, 100), true);
  EXPECT_FLOAT_EQ(1.0f, bar->GetStep());
  bar->SetAll(50, 10, 5, 2, 3);
  EXPECT_LE(bar->GetMin(), bar->GetMax()) << "the minimum at most the maximum";
  bar->SetAll(90, 0, 100, 1, 20);
  EXPECT_FLOAT_EQ(80.0f, bar->GetValue()) << "clamped to maximum - page";
  EXPECT_FLOAT_EQ(20.0f, bar->GetPage());
  owner_->notes.clear();
  bar->SetValue(-5, false);
  EXPECT_FLOAT_EQ(0.0f, bar->GetValue());
  bar->SetValue(0, false);
  const auto changed = owner_->Of(GucMessage::ValueChanged);
  ASSERT_EQ(2u, changed.size()) << "also when the value stays";
  EXPECT_EQ(bar.get(), changed[0].source);
  EXPECT_DOUBLE_EQ(0.0, changed[0].w);
}

TEST_F(ControlContractTest, RenderBoxRendersItsInnerLayerIntoItsTextureWhileDirty) {
  auto box = Factory<RenderBox>::Create(owner_, PointF(10, 10), PointF(0, 0));
  ASSERT_TRUE(box->GetTarget());
  EXPECT_EQ(box->GetLayer(), box->GetFirstChild()) << "the inner Layer first";
  EXPECT_EQ(box, box->GetLayer()->GetParent());
  box->SetSize(PointF(60, 40));
  Factory<Label>::Create(box->GetLayer(), PointF(0, 0), PointF(-1, -1), Str(L"中"));
  box->Redraw();
  const std::uint64_t before = RenderBox::GetRenderCount();
  Paint();
  EXPECT_EQ(before + 1, RenderBox::GetRenderCount());
  EXPECT_FALSE(box->IsDirty());
  Paint();
  EXPECT_EQ(before + 1, RenderBox::GetRenderCount()) << "clean: the texture is only drawn";
}

TEST_F(ControlContractTest, GroupIsTheTitledFrameUnderTheColourSetupBox) {
  auto group = Factory<Group>::Create(owner_, PointF(10, 10), PointF(100, 60), Str(L"題"));
  EXPECT_TRUE(group->IsDrawFrame());
  EXPECT_TRUE(group->GetTitle() == L"題");
  auto setup = Factory<ColorSetupBox>::Create(owner_, Str(L"色"), PointF(10, 80), std::array<float, 4>{1, 0, 0, 0.25f});
  EXPECT_TRUE(std::dynamic_pointer_cast<Group>(setup));
  EXPECT_NEAR(1.0, setup->GetRed(), 1e-6);
  EXPECT_NEAR(0.0, setup->GetGreen(), 1e-6);
  EXPECT_NEAR(0.25, setup->GetAlpha(), 1e-6);
  setup->GetBox(ColorSetupBox::Red)->DetachSubtree(false);
  EXPECT_EQ(0.0, setup->GetRed()) << "the box is gone";
  EXPECT_NEAR(0.25, setup->GetAlpha(), 1e-6);
}

TEST_F(ControlContractTest, CaptionedBoxesAsTheDialogsAndColourEditorsMakeThem) {
  auto text = Factory<CaptionTextBox>::Create(owner_, PointF(10, 10), Str(L"名前"), Str(L"abc"), -1.0f, 100.0f);
  ASSERT_TRUE(text->GetTextBox());
  EXPECT_TRUE(text->GetTextBox()->GetText() == L"abc");
  EXPECT_FLOAT_EQ(0.0f, text->GetTextBox()->GetPosition().x) << "-1: the box below the caption";
  EXPECT_GT(text->GetTextBox()->GetPosition().y, text->GetCaption()->GetPosition().y);

  auto number =
      Factory<CaptionNumBox>::Create(owner_, PointF(10, 80), Str(L"R"), 15.0f, 25.0f, 0.0, 255.0, 12.7, 2, Str(L""));
  ASSERT_TRUE(number->GetNumBox());
  EXPECT_TRUE(number->GetNumBox()->GetText() == L"12") << "mode 2 shows whole numbers";
  owner_->notes.clear();
  number->SetValue(40, false);
  EXPECT_TRUE(owner_->Of(GucMessage::ValueChanged).empty());
  number->SetValue(41, true);
  // Relayed by the captioned box: it is the source, the value behind wParam.
  const auto changed = owner_->Of(GucMessage::ValueChanged);
  ASSERT_EQ(1u, changed.size());
  EXPECT_EQ(number.get(), changed[0].source);
  EXPECT_DOUBLE_EQ(41.0, changed[0].w);
  EXPECT_DOUBLE_EQ(41.0, number->GetValue());
}

TEST_F(ControlContractTest, PaddingAndTheSelectorListLimit) {
  EXPECT_FLOAT_EQ(2.0f, GetPadding());
  EXPECT_FLOAT_EQ(404.0f, SelectorListHeightLimit());
}

// The engine-registration dialog: an empty list, rows added at the end, the
// current row found, removed by index and the rest laid out again.
TEST_F(ControlContractTest, TheRegistrationDialogsListBox) {
  auto list = Factory<ListBox>::Create(owner_, PointF(10, 10), PointF(200, 100));
  EXPECT_EQ(0u, list->GetCount());
  EXPECT_FALSE(list->GetCurrent()) << "no current row";
  list->Add(Str(L"tovik"));
  list->Add(Str(L"other engine"));
  list->Layout();
  EXPECT_FLOAT_EQ(list->GetItem(0)->GetRect().w + 1, list->GetItem(1)->GetRect().y) << "a gap of 1 pixel";
  list->SelectIndex(1);
  const ComponentPtr current = list->GetCurrent();
  ASSERT_TRUE(current);
  const std::size_t index = list->IndexOf(current);
  EXPECT_EQ(1u, index);
  EXPECT_TRUE(list->RemoveAt(index));
  list->Layout();
  EXPECT_EQ(1u, list->GetCount());
  EXPECT_FALSE(list->GetCurrent());
}

// The copy of a captioned text box finds its own copy of the text box by
// user id; an empty source, no match and a match of another class give
// nothing.
TEST_F(ControlContractTest, CloneItemFindsTheCopiedTextBox) {
  auto source = Factory<CaptionTextBox>::Create(owner_, PointF(10, 10), Str(L"名前"), Str(L"abc"), 60.0f, 100.0f);
  auto copy = std::dynamic_pointer_cast<CaptionTextBox>(source->Clone(owner_, PointF(0, 40)));
  ASSERT_TRUE(copy);
  const auto copied = copy->GetTextBox();
  ASSERT_TRUE(copied);
  EXPECT_NE(source->GetTextBox(), copied);
  EXPECT_TRUE(copied->IsDescendantOf(copy));
  EXPECT_TRUE(copied->GetText() == L"abc");
  EXPECT_NE(source->GetTextBox()->GetUserID(), copied->GetUserID()) << "a fresh user id";
  EXPECT_NE(source->GetCaption()->GetUserID(), copy->GetCaption()->GetUserID());
  EXPECT_TRUE(copy->GetCaption()->IsDescendantOf(copy));

  // Looked up in a copy made now (the ids still match the source's).
  auto again = std::dynamic_pointer_cast<CaptionTextBox>(source->Clone(owner_, PointF(0, 80)));
  const std::string boxId = source->GetTextBox()->GetUserID();
  again->GetTextBox()->SetUserID(boxId);
  EXPECT_EQ(again->GetTextBox(), again->CloneItem(source->GetTextBox()));
  EXPECT_FALSE(again->CloneItem(nullptr));
  EXPECT_FALSE(again->CloneItem(owner_)) << "no component carries the owner's id";
  again->GetCaption()->SetUserID(source->GetCaption()->GetUserID());
  EXPECT_FALSE(again->CloneItem(source->GetCaption())) << "a Label, not a text box";
}

}  // namespace
