// The program's loop until the layer has been told something of the window
// and has read it since, once it settled (a hang guard of a minute). A
// timer of the window's own gives the loop its turns while it waits.
#pragma once

#include "platform/user.h"
#include "platform/user/internal.h"

#include <chrono>

inline bool PumpUntilRead(HWND hwnd) {
  constexpr UINT_PTR kTurns = 0x7E57;
  SetTimer(hwnd, kTurns, 10, nullptr);
  bool told = false, read = false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!read && std::chrono::steady_clock::now() < until) {
    MSG msg;
    if (GetMessageW(&msg, nullptr, 0, 0) <= 0) break;
    DispatchMessageW(&msg);
    pel::zzz_::RegLock guard(pel::zzz_::Reg().lock);
    const bool due = pel::zzz_::FindLocked(hwnd)->normal.ReadDue() != std::chrono::steady_clock::time_point::max();
    read = told && !due;
    told = told || due;
  }
  KillTimer(hwnd, kTurns);
  return read;
}
