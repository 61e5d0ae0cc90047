#!/usr/bin/env bash
# Pelmora on two monitors side by side (Xorg's dummy driver, 1600 x 1200
# each, the primary on the left), without a window manager unless said
# otherwise; its window from windata.dat with the main window at 1700,100,
# 1200 x 900: wholly on the right monitor.
# 1. It comes back there: the client area at 1700,100, 1200 x 900.
# 2. Under openbox, saved at 1000,100 (1200 x 900), across both monitors:
#    it comes back there too.
# 3. The right monitor turned off (xrandr), a new start: the window comes
#    onto the left one, wholly, moved the least: at 400,100, 1200 x 900.
# Each start is closed with status 0.
# Needs PEL_E2E_PELMORA (the program) besides the library's variables; runs
# Xorg, so as root.
export E2E_OWN_DISPLAY=1
export E2E_TIMEOUT=${E2E_TIMEOUT:-120}
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/lib.sh"

title="Pelmora ver1.0RC2 "

# client_at WID X Y W H: prints the client rectangle when the window is
# shown with that one (for e2e_wait_for).
client_at() {
  local rect
  rect=$(e2e_client_rect "$1")
  [[ $rect == "$2 $3 $4 $5" ]] && e2e_viewable "$1" && echo "$rect"
  return 0
}

# start_at X Y: Pelmora from windata.dat with the main window at X,Y
# (1200 x 900); E2E_WID is its window once the menu bar is drawn.
start_at() {
  e2e_windata_with_main_rect "$1" "$2" $(($1 + 1200)) $(($2 + 900))
  rm -f "$PEL_LAYOUT_DUMP"
  e2e_pelmora_start "$title"
  e2e_wait_shown 2 MID_Setup >/dev/null
}

# monitors: how many monitors the server has (for e2e_wait_for).
monitors() { xrandr --listmonitors | sed -n 's/^Monitors: //p'; }
one_monitor() { [[ $(monitors) == 1 ]] && echo 1; return 0; }

e2e_pelmora_stage
e2e_fixture windata.dat
e2e_two_monitors_start

e2e_log "1. Saved wholly on the right monitor: it comes back there."
start_at 1700 100
e2e_wait_for 5 client_at "$E2E_WID" 1700 100 1200 900 >/dev/null ||
  e2e_fail "saved at 1700,100 (1200 x 900) on the right monitor, the client area is at $(e2e_client_rect "$E2E_WID")"
e2e_close "$E2E_WID"
e2e_wait_exit 20
e2e_expect_status 0

e2e_log "2. openbox: saved across both monitors, it comes back there."
e2e_wm_start openbox
start_at 1000 100
across=$(e2e_wait_for 5 client_at "$E2E_WID" 1000 100 1200 900 || true)
e2e_shot root across >/dev/null
[[ -n $across ]] || e2e_fail "under openbox, saved at 1000,100 (1200 x 900) across both monitors, the client area is at" \
  "$(e2e_client_rect "$E2E_WID")"
e2e_wm_close "$E2E_WID"
e2e_wait_exit 20
e2e_expect_status 0
e2e_wm_end

e2e_log "3. The right monitor off: it comes onto the left one."
xrandr --output DUMMY1 --off || e2e_fail "xrandr could not turn DUMMY1 off"
e2e_wait_for 5 one_monitor >/dev/null || e2e_fail "still $(monitors) monitors after DUMMY1 was turned off"
start_at 1700 100
e2e_wait_for 5 client_at "$E2E_WID" 400 100 1200 900 >/dev/null ||
  e2e_fail "its monitor gone, the window saved at 1700,100 (1200 x 900) is at $(e2e_client_rect "$E2E_WID"), not 400,100 on the left one"
e2e_finish "$E2E_WID"
