// The colour editors in the test frame: a channel box's number box and
// slider kept in step both ways (the slider stops at 100), the changes
// reaching the owner, a setup box's channel values, its swatches read back
// as pixels, the copy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/VTR_Core_Factory.h"
#include "guc/VTR_GUC_Caption.h"
#include "guc/VTR_GUC_ColorEditor.h"
#include "guc/VTR_GUC_Ids.h"
#include "guc/VTR_GUC_ScrollBar.h"
#include "tests/guc/GucTestFrame.h"
#include "tests/guc/ValueMessageLog.h"

namespace {

using guctest::ValueMessageLog;
using VTR::Core::Factory;
using namespace VTR::GUC;

int Channel(std::uint32_t p, int c) { return static_cast<int>((p >> (8 * c)) & 0xFF); }

void ExpectPixel(std::uint32_t p, int r, int g, int b, const char* what) {
  EXPECT_NEAR(Channel(p, 0), r, 2) << what;
  EXPECT_NEAR(Channel(p, 1), g, 2) << what;
  EXPECT_NEAR(Channel(p, 2), b, 2) << what;
}

class ColorEditorTest : public guctest::GucFrameTest {
 protected:
  std::shared_ptr<ValueMessageLog> Owner() {
    return Factory<ValueMessageLog>::Create(Level0(), PointF(0, 0), PointF(320, 240));
  }
  static std::wstring NumberText(const ColorScrollBox& box) {
    return std::wstring(box.GetNumBox()->GetNumBox()->GetText().View());
  }
};

TEST_F(ColorEditorTest, NumberBoxAndSliderFollowEachOther) {
  const auto owner = Owner();
  const auto box = Factory<ColorScrollBox>::Create(owner, PointF(10, 10), L"R", 0.5);
  const auto slider = box->GetSlider();
  ASSERT_TRUE(slider && box->GetNumBox());
  EXPECT_EQ(NumberText(*box), L"50");
  EXPECT_FLOAT_EQ(slider->GetValue(), 50.0f);
  EXPECT_FLOAT_EQ(slider->GetPosition().x, 40.0f);
  EXPECT_FALSE(slider->IsVertical());

  // Typed into the number box: the slider follows, the owner hears it.
  const auto numBox = box->GetNumBox()->GetNumBox();
  numBox->SetSelection(0, -1);
  Component::SetFocus(numBox);
  Char(L'7');
  Char(L'5');
  EXPECT_FLOAT_EQ(slider->GetValue(), 75.0f);
  EXPECT_EQ(NumberText(*box), L"75");
  bool fromNumber = false, fromSlider = false;
  for (const auto& m : owner->messages) {
    if (m.id != GucMessage::ValueChanged) continue;
    fromNumber |= m.source == box->GetNumBox().get() && m.w == 75.0;
    fromSlider |= m.source == slider.get() && m.w == 75.0;
  }
  EXPECT_TRUE(fromNumber);
  EXPECT_TRUE(fromSlider);

  // The slider moved by program sets the number box silently.
  owner->messages.clear();
  slider->SetValue(20, true);
  EXPECT_EQ(NumberText(*box), L"20");
  for (const auto& m : owner->messages) EXPECT_EQ(m.source, slider.get());

  // The slider stops at 100, and takes the number box with it.
  slider->SetValue(150, true);
  EXPECT_FLOAT_EQ(slider->GetValue(), 100.0f);
  EXPECT_EQ(NumberText(*box), L"100");
  box->GetNumBox()->SetValue(200, true);
  EXPECT_FLOAT_EQ(slider->GetValue(), 100.0f);
  EXPECT_EQ(NumberText(*box), L"100");
}

TEST_F(ColorEditorTest, SetupBoxReportsItsChannels) {
  const auto setup =
      Factory<ColorSetupBox>::Create(Level0(), L"色", PointF(10, 10), std::array<float, 4>{1, 0, 0, 0.25f});
  EXPECT_DOUBLE_EQ(setup->GetRed(), 1.0);
  EXPECT_DOUBLE_EQ(setup->GetGreen(), 0.0);
  EXPECT_DOUBLE_EQ(setup->GetBlue(), 0.0);
  EXPECT_DOUBLE_EQ(setup->GetAlpha(), 0.25);
  EXPECT_EQ(setup->GetClassLevel(), ClassLevel4);
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(setup->GetBox(i)) << i;
    EXPECT_FLOAT_EQ(setup->GetBox(i)->GetPosition().x, 20.0f) << i;
    EXPECT_FLOAT_EQ(setup->GetBox(i)->GetPosition().y, 20.0f + 20 * i) << i;
  }

  setup->GetBox(ColorSetupBox::Green)->GetSlider()->SetValue(40, true);
  EXPECT_DOUBLE_EQ(setup->GetGreen(), 0.4);

  // A copy answers from its own boxes.
  const auto copy = std::dynamic_pointer_cast<ColorSetupBox>(setup->Clone(nullptr, PointF(0, 0)));
  ASSERT_TRUE(copy);
  EXPECT_NE(copy->GetBox(0), setup->GetBox(0));
  EXPECT_DOUBLE_EQ(copy->GetGreen(), 0.4);
  copy->GetBox(ColorSetupBox::Red)->GetSlider()->SetValue(10, true);
  EXPECT_DOUBLE_EQ(setup->GetRed(), 1.0);

  // A box that is gone reads 0.
  setup->GetBox(ColorSetupBox::Red)->Detach(false);
  EXPECT_EQ(setup->GetBox(ColorSetupBox::Red), nullptr);
  EXPECT_DOUBLE_EQ(setup->GetRed(), 0.0);
}

TEST_F(ColorEditorTest, SwatchesShowTheChannelsAndTheColourOverAChecker) {
  const auto setup =
      Factory<ColorSetupBox>::Create(Level0(), L"色", PointF(10, 10), std::array<float, 4>{1, 0, 0, 0.25f});
  const auto pixels = Paint();
  // Swatches lie 16 left of each box: the group's left + 4, rows from 30.
  const int x = 10 + 20 - 16, y = 10 + 20;
  ExpectPixel(At(pixels, x + 7, y + 7), 255, 0, 0, "red swatch");
  ExpectPixel(At(pixels, x + 7, y + 20 + 7), 0, 0, 0, "green swatch at 0");
  // Alpha: a quarter of red over the black and white quarters.
  const int a = y + 60;
  ExpectPixel(At(pixels, x + 3, a + 3), 64, 0, 0, "over black");
  ExpectPixel(At(pixels, x + 10, a + 3), 255, 191, 191, "over white");
  ExpectPixel(At(pixels, x + 3, a + 10), 255, 191, 191, "over white (bottom)");
  ExpectPixel(At(pixels, x + 10, a + 10), 64, 0, 0, "over black (bottom)");
}

}  // namespace
