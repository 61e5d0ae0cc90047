/*
 * Draws the score entries of two players as a stack of bars, one for each index that both players
 * hold. The view builds the bars from the GameManager's player records and afterwards adjusts
 * their width and reports its own visibility to the menu. A bar keeps its series index and two
 * colours, and fetches names, ranges and values from the records at every drawing, so a changed
 * value needs a redraw, while a changed entry count or colour needs BuildBars. The bars share one
 * font, made and dropped under a lock, and one selected series, both process-wide.
 */
#include "gui/views/OVV_ValueViewer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "core/VTR_Core_Factory.h"
#include "dx/VTR_DX_Font.h"
#include "dx/VTR_DX_Graphics.h"
#include "guc/VTR_GUC_Layer.h"
#include "gui/frame/OVV_MainFrame.h"
#include "gui/frame/OVV_MessageId.h"
#include "gui/game/OVV_GameManager.h"
#include "platform/crt.h"

namespace OVV {

namespace {

using VTR::DX::ColorType;
using VTR::GUC::PointF;
using VTR::GUC::RectF;

constexpr std::uint64_t kMaxBars = 4;
constexpr float kBarGap = 4.0f;
const ColorType kSelectedFrame(0xFF0000FFu);
const ColorType kFrame(0x808080FFu);
const ColorType kWhite(0xFFFFFFFFu);
// The title band: the inversion of a half-transparent blue.
const ColorType kBand = VTR::Core::MakeInvertedColor(ColorType(0.25f, 0.25f, 1.0f, 0.5f));

constexpr std::uint32_t kLeftTop = 0x11;
constexpr std::uint32_t kRightTop = 0x12;
constexpr std::uint32_t kLeftMiddle = 0x31;
constexpr std::uint32_t kRightMiddle = 0x32;
constexpr std::uint32_t kCentred = 0x33;

// Guards FontSlot: the reference that function returns may be used only while this lock is held.
std::mutex& FontLock() {
  static std::mutex lock;
  return lock;
}
std::shared_ptr<VTR::DX::FontDrawManager>& FontSlot() {
  static std::shared_ptr<VTR::DX::FontDrawManager> font;
  return font;
}
// One selection for the process, kept outside the bars, so it survives when BuildBars replaces
// them.
std::int64_t& SelectedSeries() {
  static std::int64_t series = 0;
  return series;
}

// The names are kept as Japanese code-page bytes.
std::wstring SeriesName(const ScoreEntry& entry) {
  // The result of ToWide is not needed: bytes that do not decode leave the name empty, and the bar
  // is then drawn without it.
  std::wstring name;
  pel::ToWide(pel::CodePage::Cp932, entry.name, name);
  return name;
}

// Where the value sits in its range, with the sliver that keeps both parts
// of the bar visible at the ends.
float Placed(float value, float low, float high) {
  // The range must be positive, since it is the divisor and std::clamp needs low <= high. The
  // value is negated first: 100 in -1000..1000 becomes -100, then (900 + 0.2) / 2000 = 0.4501.
  // Results run from 0.0001 to 1.0001.
  const float range = high - low;
  const float v = std::isfinite(value) ? value : 0.0f;
  return (std::clamp(-v, low, high) - low + 0.0001f * range) / range;
}

}  // namespace

// ---- the view

ValueViewer::ValueViewer(const ComponentPtr& owner, const ColorPairs& pairs)
    : BasicWindow(owner, PointF(0, 0), PointF(200, 200)), pairs_(pairs) {
  SetTitle(L"評価値ビューワ");
  BuildBars();
  On_Size(GetSelf());
  SetDrawFlags(true, true, true);
}

ValueViewer::~ValueViewer() = default;

void ValueViewer::BuildBars() {
  const auto gm = GameManager::GetInstance();
  PlayerRecord& first = gm->GetPlayer(0);
  PlayerRecord& second = gm->GetPlayer(1);
  // Only series both players hold: a bar reads entry i of each.
  const auto count0 = static_cast<std::uint64_t>(std::max(0, first.ScoreCount()));
  // A negative count becomes 0 before the cast, which would otherwise turn it into a huge unsigned
  // number.
  const auto count1 = static_cast<std::uint64_t>(std::max(0, second.ScoreCount()));
  const std::uint64_t count = std::min({kMaxBars, count0, count1});

  const std::shared_ptr<VTR::GUC::Layer> content = GetContentTarget();
  barCount_ = 0;
  if (!content) return;
  while (const ComponentPtr child = content->GetFirstChild()) child->DetachSubtree(false);
  const float width = content->GetSize().x;
  float y = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    const int n = static_cast<int>(i);
    const auto bar =
        VTR::Core::Factory<ScoreBar>::Create(ComponentPtr(content), static_cast<std::int64_t>(i),
                                             first.ScoreAt(n).color, second.ScoreAt(n).color, PointF(0, y), width);
    if (!bar) break;
    // Each bar starts below the bottom edge of the one before: with a height of 48 and the gap of
    // 4, at 0, 52, 104 and 156.
    y = bar->GetRect().w + kBarGap;
  }
  barCount_ = count;
}

void ValueViewer::SetScores(float search, float stat) { MainFrame::SetScores(search, stat); }

std::wstring ValueViewer::FormatValue(float value) {
  wchar_t text[64];
  // 64 units are enough for any float: the largest has 39 digits before the point, which with
  // sign, point and six decimals makes 47 characters.
  std::swprintf(text, 64, L"%f", static_cast<double>(value));
  return text;
}

BasicWindow::EventResult ValueViewer::On_Size(const ComponentPtr& source) {
  const EventResult result = BasicWindow::On_Size(source);
  // Only a size change of the view itself resizes the bars; one reported for another component
  // ends with the base handling.
  if (source.get() != this) return result;
  const std::shared_ptr<VTR::GUC::Layer> content = GetContentTarget();
  const auto box = GetContentContainer();
  if (!content || !box) return result;
  // The width comes from the container, while BuildBars uses that of the content layer. The
  // constructor's call right after BuildBars thus brings new bars to the visible width.
  const float visible = box->GetSize().x;
  for (ComponentPtr child = content->GetFirstChild(); child; child = child->GetNext())
    child->SetRect(RectF(0, 0, visible, 0), 4);
  return result;
}

BasicWindow::EventResult ValueViewer::OnVisibleChanged(const ComponentPtr& source, bool visible) {
  if (source.get() == this) PostToWindow(Msg_CheckMenu, MID_View_Window_Values, visible ? 1 : 0);
  return BasicWindow::OnVisibleChanged(source, visible);
}

// ---- one bar

ScoreBar::ScoreBar(const ComponentPtr& parent, std::int64_t series, const ColorType& first, const ColorType& second,
                   const PointF& position, float width)
    : Component(parent, position, PointF(width, kHeight), VTR::Core::String()),
      series_(series),
      first_(first),
      second_(second) {
  // Called for its effect, so that the font exists before the first drawing. Without a device
  // context it stays unmade, and the next GetFont tries again.
  GetFont();
  SetDrawFlags(true, true, true);
  SetVisible(true);
}

ScoreBar::~ScoreBar() = default;

std::shared_ptr<VTR::DX::FontDrawManager> ScoreBar::GetFont() {
  // The lock spans both the test and the creation, so two threads cannot each make a font. The
  // caller receives its own shared_ptr, which keeps the font alive through a drawing even if
  // ReleaseFont empties the slot meanwhile.
  std::lock_guard<std::mutex> guard(FontLock());
  std::shared_ptr<VTR::DX::FontDrawManager>& font = FontSlot();
  if (!font)
    if (ID3D11DeviceContext* context = VTR::DX::GetDeviceContext().Get())
      font = std::make_shared<VTR::DX::FontDrawManager>(context, L"MS Pゴシック", 16);
  return font;
}

void ScoreBar::ReleaseFont() {
  std::lock_guard<std::mutex> guard(FontLock());
  FontSlot().reset();
}

std::int64_t ScoreBar::GetSelectedSeries() { return SelectedSeries(); }
void ScoreBar::SetSelectedSeries(std::int64_t series) { SelectedSeries() = series; }

float ScoreBar::SplitRatio(float value0, float low0, float high0, float value1, float low1, float high1) {
  const float f0 = Placed(value0, low0, high0);
  const float f1 = Placed(value1, low1, high1);
  // Both terms are at least 0.0001, so the sum is never 0. With ranges of -1000..1000, values 100
  // and -100 give 0.4501 / (0.4501 + 0.5501), about 0.45: the first share shrinks as the first
  // value grows.
  return f0 / (f0 + f1);
}

void ScoreBar::DrawFrame(const RectF& rect) {
  const auto gm = GameManager::GetInstance();
  PlayerRecord& first = gm->GetPlayer(0);
  PlayerRecord& second = gm->GetPlayer(1);
  const bool selected = first.ScoreCount() > 1 && series_ == SelectedSeries();
  DrawFrameRect(rect, selected ? kSelectedFrame : kFrame);

  const float fw = GetFrameWidth();
  const RectF band(rect.x + fw, rect.y + fw, rect.z - fw, rect.y + fw + kBandHeight);
  FillRect(band, kBand);

  const int n = static_cast<int>(series_);
  // The index was fixed when the bar was built, so it is checked against the present counts;
  // outside them the frame and the empty band remain.
  if (n < 0 || n >= first.ScoreCount() || n >= second.ScoreCount()) return;
  const ScoreEntry& e0 = first.ScoreAt(n);
  const ScoreEntry& e1 = second.ScoreAt(n);
  if (e0.name == e1.name) {
    DrawOutlinedText(band, SeriesName(e0), kWhite, kCentred, true);
  } else {
    // Only the second name asks for the flush, so one flush follows both texts.
    DrawOutlinedText(band, SeriesName(e0), kWhite, kLeftMiddle, false);
    DrawOutlinedText(band, SeriesName(e1), kWhite, kRightMiddle, true);
  }
}

void ScoreBar::DrawContent(const RectF& rect) {
  const auto gm = GameManager::GetInstance();
  PlayerRecord& first = gm->GetPlayer(0);
  PlayerRecord& second = gm->GetPlayer(1);
  const int n = static_cast<int>(series_);
  if (n < 0 || n >= first.ScoreCount() || n >= second.ScoreCount()) return;

  // For a rect of (0, 0, 200, 48) the bar spans x 4 to 196 and y 24 to 44, with its middle at 100.
  // A ratio of 0.45 puts the split at 4 + 0.45 * 192 = 90.4.
  const float a = rect.x + kMargin, b = rect.z - kMargin;
  const float m = (a + b) / 2, L = b - a;
  const float c = rect.y + kBandHeight + kMargin, d = c + kBarHeight;
  // Range and name are the GUI thread's; the values are written by the
  // engine reader, so they are read under the record's lock.
  const ScoreEntry& e0 = first.ScoreAt(n);
  const ScoreEntry& e1 = second.ScoreAt(n);
  // Written as a negated comparison so that a NaN range is turned away too. SplitRatio must not be
  // reached with such a range.
  if (!(e0.high - e0.low > 0) || !(e1.high - e1.low > 0)) {
    PostToWindow(Msg_UpdateTitle, static_cast<WPARAM>(series_), 0);
    return;
  }
  // Each value is read once and kept, so the split and the printed number agree even if the engine
  // writes in between.
  const float val0 = first.GetScoreValue(n);
  const float val1 = second.GetScoreValue(n);
  const float o = SplitRatio(val0, e0.low, e0.high, val1, e1.low, e1.high);
  FillRect(RectF(a, c, a + o * L, d), first_);
  FillRect(RectF(a + o * L, c, b, d), second_);
  DrawOutlinedText(RectF(m, c, b, d), ValueViewer::FormatValue(val0), kWhite, kRightTop, false);
  DrawOutlinedText(RectF(a, c, m, d), ValueViewer::FormatValue(val1), kWhite, kLeftTop, true);
}

ScoreBar::EventResult ScoreBar::OnMouseDown(const ComponentPtr&, float, float, int&) {
  SelectedSeries() = series_;
  // The frames of all bars show the choice.
  if (const ComponentPtr parent = GetParent()) {
    for (ComponentPtr c = parent->GetFirstChild(); c; c = c->GetNext()) c->Redraw();
  } else {
    Redraw();
  }
  return VTR::GUC::kEventConsumed;
}

void ScoreBar::DrawOutlinedText(const RectF& area, const std::wstring& text, const ColorType& colour,
                                std::uint32_t alignment, bool flush) {
  const std::shared_ptr<VTR::DX::FontDrawManager> font = GetFont();
  if (!font) return;
  // Each channel is pushed to the far end on its own: white gets a black outline, and (0.25, 0.25,
  // 1) would get yellow.
  const ColorType outline(colour.x > 0.5f ? 0.0f : 1.0f, colour.y > 0.5f ? 0.0f : 1.0f, colour.z > 0.5f ? 0.0f : 1.0f,
                          1.0f);
  auto draw = [&](const RectF& at, const ColorType& c) {
    const std::uint32_t packed = c.ToRGBA8();
    font->Draw(VTR::DX::FontDrawManager::TextInfo(text.c_str(), at, 0.0f, {packed, packed, packed, packed}, 0.0f,
                                                  PointF(0, 0), -1, alignment, PointF(1, 1)));
  };
  static const PointF kOffsets[4] = {PointF(-1, -1), PointF(-1, 1), PointF(1, -1), PointF(1, 1)};
  // The four diagonal copies go first and the text itself last, so that it lies on top of its
  // outline.
  for (const PointF& d : kOffsets) draw(RectF(area.x + d.x, area.y + d.y, area.z + d.x, area.w + d.y), outline);
  draw(area, colour);
  if (flush) VTR::DX::FlushText(*font);
}

}  // namespace OVV
