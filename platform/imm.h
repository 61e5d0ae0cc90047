// imm32 subset: where the input method's composition window goes. There is
// one input context per window; the point of CFS_POINT becomes SDL's text
// input rectangle (one line high at that client point), which the input
// method places its windows by. Other styles fail with a debug line.
#pragma once

#include "platform/user.h"

struct HIMC__;
using HIMC = HIMC__*;

#define CFS_DEFAULT 0x0000u
#define CFS_RECT 0x0001u
#define CFS_POINT 0x0002u

struct COMPOSITIONFORM {
  DWORD dwStyle;
  POINT ptCurrentPos;  // client coordinates of the context's window
  RECT rcArea;
};

// The window's input context; null for a window that does not exist.
HIMC ImmGetContext(HWND hwnd);
BOOL ImmReleaseContext(HWND hwnd, HIMC context);
BOOL ImmSetCompositionWindow(HIMC context, const COMPOSITIONFORM* form);
