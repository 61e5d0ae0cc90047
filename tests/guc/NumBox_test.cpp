// The number box on the test frame, under an owner that logs the value
// messages: clamping and notification by program, the display modes, the
// bounds, and typing (digits, one decimal point anywhere, the sign keys,
// Back and Delete).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GucTestFrame.h"
#include "ValueMessageLog.h"
#include "guc/VTR_GUC_Ids.h"
#include "guc/VTR_GUC_NumBox.h"
#include "guc/VTR_GUC_State.h"
#include "platform/user.h"

namespace {

using VTR::Core::Factory;
using VTR::GUC::Component;
using VTR::GUC::NumBox;
using VTR::GUC::PointF;
using VTR::GUC::TextBox;

class NumBoxTest : public guctest::GucFrameTest {
 protected:
  void SetUp() override {
    GucFrameTest::SetUp();
    owner_ = Factory<guctest::ValueMessageLog>::Create(Level0(), PointF(10, 10), PointF(300, 200));
    box_ = Factory<NumBox>::Create(owner_, PointF(10, 10), PointF(120, 20));
  }
  void TearDown() override {
    box_.reset();
    owner_.reset();
    GucFrameTest::TearDown();
  }
  std::wstring Text() const { return std::wstring(box_->GetTextRef().View()); }
  // Focus with the whole text selected, so typing replaces it.
  void FocusAll() {
    box_->SetSelection(0, -1);
    Component::SetFocus(box_);
  }
  void Type(const std::wstring& units) {
    for (wchar_t u : units) Char(u);
  }
  void Range(double lo, double hi) {
    box_->SetMax(hi);
    box_->SetMin(lo);
  }

  std::shared_ptr<guctest::ValueMessageLog> owner_;
  std::shared_ptr<NumBox> box_;
};

TEST_F(NumBoxTest, NewBoxAndSetValueClampingAndNotification) {
  EXPECT_EQ(L"0", Text());
  EXPECT_EQ(5, box_->GetClassLevel());
  EXPECT_EQ(2, box_->GetMode());
  // The range starts as [0, 0]: 5 becomes 0, and the three messages still go.
  box_->SetValue(5, true);
  EXPECT_EQ(0, box_->GetValue());
  EXPECT_EQ("36865:-/0 36866:0/0 36867:0/-", owner_->Text());
  ASSERT_EQ(3u, owner_->messages.size());
  EXPECT_EQ(box_.get(), owner_->messages[0].source);

  Range(0, 10);
  owner_->messages.clear();
  box_->SetValue(12, true);
  EXPECT_EQ(10, box_->GetValue());
  EXPECT_EQ(L"10", Text());
  EXPECT_EQ("36865:-/0 36866:10/0 36867:10/-", owner_->Text());
  owner_->messages.clear();
  box_->SetValue(-3, false);
  EXPECT_EQ(0, box_->GetValue());
  EXPECT_EQ("", owner_->Text());

  // Crossed bounds: the minimum wins.
  box_->SetMax(1);
  box_->SetMin(4);
  box_->SetValue(2, false);
  EXPECT_EQ(4, box_->GetValue());
}

TEST_F(NumBoxTest, DisplayModes) {
  Range(-1000, 1000);
  struct Case {
    int mode, digits;
    double value;
    const wchar_t* text;
  };
  const Case cases[] = {
      {1, 2, 3.14159, L"3.14"}, {1, -1, 3.14159, L"3.141590"}, {1, 0, 2.5, L"2"}, {2, -1, -2.7, L"-2"},
      {2, -1, 7.9, L"7"},       {3, -1, 255.9, L"ff"},
  };
  for (const Case& c : cases) {
    box_->SetMode(c.mode);
    box_->SetDigits(c.digits);
    box_->SetValue(c.value, false);
    EXPECT_EQ(std::wstring(c.text), Text()) << c.mode << " " << c.digits << " " << c.value;
  }
  // An unknown mode keeps the text as it was.
  box_->SetMode(7);
  box_->SetValue(1, false);
  EXPECT_EQ(L"ff", Text());
  // Whole-number modes saturate instead of overflowing.
  box_->SetMode(2);
  box_->SetMax(1e30);
  box_->SetValue(1e20, false);
  EXPECT_EQ(L"2147483647", Text());
}

TEST_F(NumBoxTest, BoundsPullTheValueSilently) {
  Range(0, 10);
  box_->SetValue(1, false);
  owner_->messages.clear();
  box_->SetMin(3);
  EXPECT_EQ(3, box_->GetValue());
  EXPECT_EQ(L"3", Text());
  box_->SetValue(1, false);
  EXPECT_EQ(3, box_->GetValue());
  box_->SetMin(0);
  box_->SetValue(1, false);
  box_->SetMax(3);
  EXPECT_EQ(1, box_->GetValue());
  box_->SetMax(0.5);
  EXPECT_EQ(0.5, box_->GetValue());
  EXPECT_EQ("", owner_->Text());
}

TEST_F(NumBoxTest, SignKeysChangeValueAndText) {
  Range(-10, 10);
  box_->SetValue(5, false);
  FocusAll();
  owner_->messages.clear();
  Char(L'-');
  EXPECT_EQ(-5, box_->GetValue());
  EXPECT_EQ(L"-5", Text());
  EXPECT_EQ("36865:-/5 36866:-5/5 36867:-5/-", owner_->Text());
  EXPECT_EQ(2, TextBox::GetEditState().caretIndex);
  owner_->messages.clear();
  Char(L'-');
  EXPECT_EQ(-5, box_->GetValue());
  EXPECT_EQ("", owner_->Text());
  Char(L'+');
  EXPECT_EQ(5, box_->GetValue());
  EXPECT_EQ(L"5", Text());
  // Typed values are not clamped: the owners clamp what they keep.
  Type(L"0");
  EXPECT_EQ(50, box_->GetValue());
}

TEST_F(NumBoxTest, DecimalPointAnywhereOnce) {
  Range(0, 100);
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    box_->SetMode(mode);
    box_->SetValue(0, false);
    FocusAll();
    owner_->messages.clear();
    Type(L"12");
    EXPECT_EQ(12, box_->GetValue());
    Char(L'.');
    EXPECT_EQ(L"12.", Text());
    EXPECT_EQ(12, box_->GetValue());
    Char(L'5');
    EXPECT_EQ(L"12.5", Text());
    EXPECT_EQ(mode == 1 ? 12.5 : 12, box_->GetValue());
    // A second point is refused; one that replaces the first is not.
    Char(L'.');
    EXPECT_EQ(L"12.5", Text());
    box_->SetSelection(2, 3);
    Char(L'.');
    EXPECT_EQ(L"12.5", Text());
    box_->SetSelection(0, 1);
    Char(L'.');
    EXPECT_EQ(L"12.5", Text()) << "a second point is never inserted";
  }
}

TEST_F(NumBoxTest, OtherCharactersAreIgnored) {
  Range(0, 100);
  box_->SetValue(42, false);
  FocusAll();
  owner_->messages.clear();
  Type(L"a e,x ");
  EXPECT_EQ(L"42", Text());
  EXPECT_EQ("", owner_->Text());
}

TEST_F(NumBoxTest, BackAndDeleteReread) {
  Range(0, 1000);
  box_->SetValue(123, false);
  Component::SetFocus(box_);
  box_->SetSelection(-1, 0);
  owner_->messages.clear();
  KeyDown(VK_BACK);
  EXPECT_EQ(L"12", Text());
  EXPECT_EQ(12, box_->GetValue());
  EXPECT_EQ("36865:-/123 36866:12/123 36867:12/-", owner_->Text());
  // Emptying the text gives 0 and notifies, also when it already was 0.
  KeyDown(VK_BACK);
  KeyDown(VK_BACK);
  EXPECT_EQ(L"", Text());
  EXPECT_EQ(0, box_->GetValue());
  owner_->messages.clear();
  KeyDown(VK_BACK);
  EXPECT_EQ("36865:-/0 36866:0/0 36867:0/-", owner_->Text());

  // A text that no longer parses keeps the value and sends nothing.
  box_->SetValue(5, false);
  Char(L'-');
  ASSERT_EQ(L"-5", Text());
  box_->SetSelection(1, 2);
  owner_->messages.clear();
  KeyDown(VK_DELETE);
  EXPECT_EQ(L"-", Text());
  EXPECT_EQ(-5, box_->GetValue());
  EXPECT_EQ("", owner_->Text());
  // Left and Right leave the value alone.
  KeyDown(VK_LEFT);
  EXPECT_EQ("", owner_->Text());
}

TEST_F(NumBoxTest, SetValueMovesACaretAtTheEndOntoTheLastCharacter) {
  Range(0, 100000);
  box_->SetValue(12345, false);
  Component::SetFocus(box_);
  box_->SetSelection(-1, 0);
  box_->SetValue(7, false);
  EXPECT_EQ(std::make_pair(0, 0),
            std::make_pair(TextBox::GetEditState().startIndex, TextBox::GetEditState().caretIndex));
  box_->SetValue(123, false);
  box_->SetSelection(1, 1);
  box_->SetValue(456, false);
  EXPECT_EQ(1, TextBox::GetEditState().caretIndex);
  // Unfocused, the shared state is not touched.
  Component::SetFocus(nullptr);
  box_->SetSelection(-1, 0);
  box_->SetValue(1, false);
  EXPECT_EQ(3, TextBox::GetEditState().caretIndex);
  Paint();
}

TEST_F(NumBoxTest, CloneCopiesValueRangeAndMode) {
  Range(-5, 50);
  box_->SetMode(1);
  box_->SetDigits(3);
  box_->SetValue(2.5, false);
  auto copy = std::dynamic_pointer_cast<NumBox>(box_->Clone(nullptr, PointF(0, 30)));
  ASSERT_TRUE(copy);
  EXPECT_EQ(2.5, copy->GetValue());
  EXPECT_EQ(-5, copy->GetMin());
  EXPECT_EQ(50, copy->GetMax());
  EXPECT_EQ(1, copy->GetMode());
  EXPECT_EQ(3, copy->GetDigits());
  EXPECT_EQ(L"2.500", std::wstring(copy->GetTextRef().View()));
}

}  // namespace
