// Named colours and the component-construction defaults shared by the
// component toolkit and the application's windows, views and forms.
#pragma once

#include "core/VTR_Core_Color.h"
#include "core/VTR_Core_Point.h"
#include "core/VTR_Core_WindowDefaults.h"

namespace VTR::Core {

// Opaque colours, written 0xRRGGBBAA.
inline constexpr DX::ColorType kColorBlack{0x000000ffu};
inline constexpr DX::ColorType kColorDarkGray{0x404040ffu};
inline constexpr DX::ColorType kColorGray{0x808080ffu};
inline constexpr DX::ColorType kColorLightGray{0xccccccffu};
inline constexpr DX::ColorType kColorWhite{0xffffffffu};
inline constexpr DX::ColorType kColorOrange{0xffa500ffu};
inline constexpr DX::ColorType kColorBrown{0xa52a2affu};
inline constexpr DX::ColorType kColorDarkRed{0x8b0000ffu};
inline constexpr DX::ColorType kColorRed{0xff0000ffu};
inline constexpr DX::ColorType kColorPink{0xffc0cbffu};
inline constexpr DX::ColorType kColorDarkGreen{0x006400ffu};
inline constexpr DX::ColorType kColorGreen{0x008000ffu};
inline constexpr DX::ColorType kColorLime{0x00ff00ffu};
inline constexpr DX::ColorType kColorLightGreen{0x90ee90ffu};
inline constexpr DX::ColorType kColorDarkBlue{0x00008bffu};
inline constexpr DX::ColorType kColorBlue{0x0000ffffu};
inline constexpr DX::ColorType kColorLightBlue{0xadd8e6ffu};
inline constexpr DX::ColorType kColorCyan{0x00ffffffu};
inline constexpr DX::ColorType kColorGreenYellow{0xadff2fffu};
inline constexpr DX::ColorType kColorOlive{0x808000ffu};
inline constexpr DX::ColorType kColorYellow{0xffff00ffu};
inline constexpr DX::ColorType kColorLightYellow{0xffffe0ffu};
inline constexpr DX::ColorType kColorPurple{0x800080ffu};
inline constexpr DX::ColorType kColorBlueViolet{0x8a2be2ffu};
inline constexpr DX::ColorType kColorMagenta{0xff00ffffu};
inline constexpr DX::ColorType kColorGold{0xffd700ffu};
inline constexpr DX::ColorType kColorSilver{0xc0c0c0ffu};

// Where a component goes when its caller gives no position: the owner's
// origin. A size of (-1, -1) means none given; the owner sizes it later.
inline constexpr Point2<float> kDefaultComponentPosition{0.0f, 0.0f};
inline constexpr Point2<float> kDefaultComponentSize{-1.0f, -1.0f};

}  // namespace VTR::Core
