#!/usr/bin/env bash
# Pelmora in a Wayland session, started as GNOME or KDE on Wayland start an
# X program: both DISPLAY (the Xvfb, standing for XWayland) and
# WAYLAND_DISPLAY (Weston, headless) are set. 棋譜 > 読込: the file dialog
# is a window on Pelmora's X display, transient for Pelmora's window;
# cancelled, a close ends Pelmora with 0.
# Needs PEL_E2E_PELMORA (the program) besides the library's variables.
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/lib.sh"
# zenity without the accessibility bus or a portal: a plain GTK window.
export NO_AT_BRIDGE=1 GTK_USE_PORTAL=0

# zenity_gone: prints "gone" once Pelmora's zenity has ended (for e2e_wait_for).
zenity_gone() {
  pgrep -P "$E2E_PID" -x zenity >/dev/null || echo gone
  return 0
}

e2e_pelmora_stage
e2e_fixture windata.dat
e2e_weston_start
e2e_pelmora_start "Pelmora ver1.0RC2 "
wid=$E2E_WID
e2e_wait_shown 2 MID_Setup >/dev/null
sleep 0.5

e2e_log "棋譜 > 読込: the dialog on the X display, tied to Pelmora's window."
e2e_menu "$wid" MID_MenuFile MID_LoadRecord
e2e_wait_for 10 pgrep -P "$E2E_PID" -x zenity >/dev/null || e2e_fail "no zenity started for 棋譜 > 読込"
dialog=$(e2e_zenity_window 10)
owner=$(e2e_wait_for 5 e2e_transient_for "$dialog" || true)
[[ $owner == "$wid" ]] ||
  e2e_fail "the file dialog is transient for ${owner:-no window (no WM_TRANSIENT_FOR)}, not Pelmora's window $wid"

# Pelmora takes a close again once it has seen zenity end.
e2e_key "$dialog" Escape
e2e_wait_for 10 zenity_gone >/dev/null || e2e_fail "zenity still runs 10 s after Escape in its dialog"
sleep 0.5
e2e_finish "$wid"
