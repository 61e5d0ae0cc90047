// The program's loop until the layer has been told something of the window
// and has read it since, once it settled (a hang guard of a minute). A
// timer of the window's own gives the loop its turns while it waits.
#pragma once

#include "platform/user.h"
#include "platform/user/internal.h"

#include <chrono>

// The loop until done(the window's NormalPlace) holds, at each turn.
template <typename Done>
bool PumpUntil(HWND hwnd, Done done) {
  constexpr UINT_PTR kTurns = 0x7E57;
  SetTimer(hwnd, kTurns, 10, nullptr);
  bool held = false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!held && std::chrono::steady_clock::now() < until) {
    MSG msg;
    if (GetMessageW(&msg, nullptr, 0, 0) <= 0) break;
    DispatchMessageW(&msg);
    pel::zzz_::RegLock guard(pel::zzz_::Reg().lock);
    held = done(pel::zzz_::FindLocked(hwnd)->normal);
  }
  KillTimer(hwnd, kTurns);
  return held;
}

inline bool PumpUntilRead(HWND hwnd) {
  bool told = false;
  return PumpUntil(hwnd, [&told](const pel::zzz_::NormalPlace& place) {
    const bool due = place.ReadDue() != std::chrono::steady_clock::time_point::max();
    const bool read = told && !due;
    told = told || due;
    return read;
  });
}
