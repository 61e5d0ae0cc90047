// GDI text over FreeType and fontconfig: text metrics and glyph bitmaps of
// the font selected into a DC (the font records themselves are the user
// layer's, CreateFontIndirectW and SelectObject).
//
// The Windows face names the program asks for are mapped by this layer
// ("ＭＳ ゴシック" -> IPAGothic, "ＭＳ Ｐゴシック" and "MS Pゴシック" ->
// IPAPGothic, "ＭＳ 明朝" -> IPAMincho, "ＭＳ Ｐ明朝" -> IPAPMincho);
// any other face is a fontconfig match that must hold Japanese. Without any
// Japanese font the first use writes one line naming the package.
//
// Heights as GDI defines them: a positive lfHeight is the cell height
// (ascent + descent of the OS/2 Windows metrics), a negative one the em.
//
// GetGlyphOutlineW supports GGO_METRICS and GGO_GRAY8_BITMAP with an
// identity matrix only; anything else gives GDI_ERROR and a debug line.
// GGO_GRAY8_BITMAP coverage is 0..64 with rows padded to 4 bytes.
#pragma once

#include "platform/user.h"

struct TEXTMETRICW {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};

struct FIXED {
  WORD fract;
  SHORT value;
};
struct MAT2 {
  FIXED eM11;
  FIXED eM12;
  FIXED eM21;
  FIXED eM22;
};
struct GLYPHMETRICS {
  UINT gmBlackBoxX;
  UINT gmBlackBoxY;
  POINT gmptGlyphOrigin;
  SHORT gmCellIncX;
  SHORT gmCellIncY;
};

#define GGO_METRICS 0u
#define GGO_BITMAP 1u
#define GGO_NATIVE 2u
#define GGO_GRAY2_BITMAP 4u
#define GGO_GRAY4_BITMAP 5u
#define GGO_GRAY8_BITMAP 6u
#define GGO_GLYPH_INDEX 0x0080u
#define GDI_ERROR 0xFFFFFFFFu

#define FW_BOLD 700
#define SHIFTJIS_CHARSET 128
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04

// The font selected into dc (a DC without one uses "ＭＳ ゴシック", 12).
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);

// Returns the bitmap's byte size (pitch × rows; 0 for a blank glyph, whose
// black box is 1×1); with a buffer, fills it when it is large enough, else
// GDI_ERROR. A character the face lacks gives the face's glyph 0.
DWORD GetGlyphOutlineW(HDC dc, UINT ch, UINT format, GLYPHMETRICS* metrics, DWORD bufferSize, LPVOID buffer,
                       const MAT2* matrix);

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCWSTR face);
