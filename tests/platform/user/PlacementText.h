// A window's placement as the tests compare it: "left,top,right,bottom" of
// its normal rectangle, " maximized" after it when it is.
#pragma once

#include "platform/user.h"

#include <gtest/gtest.h>

#include <string>

inline std::string PlacementText(HWND hwnd) {
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  EXPECT_TRUE(GetWindowPlacement(hwnd, &wp));
  const RECT& r = wp.rcNormalPosition;
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + (wp.showCmd == SW_SHOWMAXIMIZED ? " maximized" : "");
}
