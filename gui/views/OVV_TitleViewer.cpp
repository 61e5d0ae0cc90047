/*
 * Paints the two player frames with names and clocks, asking the game manager on every paint, so
 * the view keeps no game state that could grow stale. DrawContent picks the frame colours, draws
 * both outlines as one line and then centres a text in each frame; PlayerText builds that text by
 * way of ShownTime and SplitTime. The font is made only in the constructor and only if a device
 * context exists by then, so a view created earlier shows frames without text.
 */
#include "gui/views/OVV_TitleViewer.h"

#include <cwchar>

#include "dx/VTR_DX_Font.h"
#include "dx/VTR_DX_Graphics.h"
#include "guc/VTR_GUC_Paint.h"
#include "gui/game/OVV_GameManager.h"

namespace OVV {

namespace {

using VTR::GUC::PointF;
using VTR::GUC::RectF;

const VTR::DX::ColorType kIdleFrame(0.4f, 0.4f, 0.4f, 1.0f);
constexpr std::uint32_t kCentred = 0x33;
constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;  // RGBA8, red in the low byte

// At least two characters, zero padded; a minus sign counts toward them.
std::wstring TwoDigits(std::int64_t value) {
  // Large enough for any 64-bit value: 19 digits, a sign and the terminator.
  wchar_t text[32];
  std::swprintf(text, 32, L"%02lld", static_cast<long long>(value));
  return text;
}

}  // namespace

TitleViewer::TitleViewer(const ComponentPtr& owner, std::shared_ptr<VTR::DX::SpriteDrawManager> sprites,
                         std::shared_ptr<ImageStore> images)
    : Container(owner, PointF(0, 0), PointF(0, kHeight), VTR::Core::String()),
      sprites_(std::move(sprites)),
      images_(std::move(images)) {
  if (ID3D11DeviceContext* context = VTR::DX::GetDeviceContext().Get())
    font_ = std::make_shared<VTR::DX::FontDrawManager>(context, L"ＭＳ 明朝", 18);
  SetDrawFlags(false, false, true);
}

TitleViewer::~TitleViewer() = default;

// 3909000 ms gives 1 hour, 65 % 60 = 5 minutes and 3909 % 60 = 9 seconds. Hours are not wrapped,
// so 100 hours stay 100.
TitleViewer::Time TitleViewer::SplitTime(std::int64_t milliseconds) {
  Time t;
  t.hours = milliseconds / (60 * 60 * 1000);
  t.minutes = (milliseconds / (60 * 1000)) % 60;
  t.seconds = ToSeconds(milliseconds) % 60;
  return t;
}

std::int64_t TitleViewer::ShownTime(const GameClock& clock) {
  return clock.IsInByoyomi() ? clock.RemainingByoyomi() : clock.RemainingMainTime();
}

std::wstring TitleViewer::PlayerText(int side, const PlayerRecord& player) {
  const Time t = SplitTime(ShownTime(player.Clock()));
  std::wstring text = side == 0 ? L"▲ [" : L"△ [";
  text += player.GetName();
  text += L"]　時間";
  text += TwoDigits(t.hours) + L"h" + TwoDigits(t.minutes) + L"m" + TwoDigits(t.seconds) + L"s";
  return text;
}

void TitleViewer::DrawContent(const RectF& rect) {
  const std::shared_ptr<GameManager> game = GameManager::GetInstance();
  if (!game) return;
  const int toMove = game->GetSideToMove();
  const VTR::DX::ColorType right = toMove == 0 ? game->GetSideColor(0) : kIdleFrame;
  const VTR::DX::ColorType left = toMove != 0 ? game->GetSideColor(1) : kIdleFrame;

  const float L = rect.x, T = rect.y, W = GetSize().x;
  // For L = 0 and W = 800 the left frame has its tips at 5 and 399 and its corners at 17.5 and
  // 386.5; the right one has tips at 401 and 795 and corners at 413.5 and 782.5.
  const float a = L + 5, b = L + 17.5f, c = L + W / 2 - 13.5f, e1 = L + W / 2 - 1, e2 = L + W / 2 + 1,
              d = L + W / 2 + 13.5f, f = L + W - 17.5f, g = L + W - 5;
  const float top = T, middle = T + 12.5f, bottom = T + kHeight;
  auto point = [](float x, float y, float width, const VTR::DX::ColorType& colour) {
    VTR::GUC::PolylinePoint p;
    p.x = x;
    p.y = y;
    p.width = width;
    p.color = colour;
    return p;
  };
  // Each frame begins and ends at its inner tip, the right one at e2 and the left one at e1. One
  // call can therefore draw both, joined only by the 2 unit step between those tips.
  const VTR::GUC::PolylinePoint outline[14] = {
      point(e2, middle, 5, right), point(d, bottom, 5, right), point(f, bottom, 5, right),  point(g, middle, 6, right),
      point(f, top, 5, right),     point(d, top, 5, right),    point(e2, middle, 5, right), point(e1, middle, 5, left),
      point(c, top, 5, left),      point(b, top, 5, left),     point(a, middle, 6, left),   point(b, bottom, 5, left),
      point(c, bottom, 5, left),   point(e1, middle, 5, left),
  };
  DrawPolyline(outline, 14, false);

  if (!font_) return;
  const VTR::DX::FontDrawManager::Packed4 black{kOpaqueBlack, kOpaqueBlack, kOpaqueBlack, kOpaqueBlack};
  const std::wstring first = PlayerText(0, game->GetPlayer(0));
  const std::wstring second = PlayerText(1, game->GetPlayer(1));
  // The text areas run from corner to corner, which keeps the centred text out of the pointed
  // ends.
  font_->Draw(VTR::DX::FontDrawManager::TextInfo(first.c_str(), RectF(d, T, f, bottom), 0.0f, black, 0.0f, PointF(0, 0),
                                                 -1, kCentred, PointF(1, 1)));
  font_->Draw(VTR::DX::FontDrawManager::TextInfo(second.c_str(), RectF(b, T, c, bottom), 0.0f, black, 0.0f,
                                                 PointF(0, 0), -1, kCentred, PointF(1, 1)));
  // The font belongs to this view alone, so no later cell or view would flush its batch.
  VTR::DX::FlushText(*font_);
}

}  // namespace OVV
