#!/usr/bin/env bash
# Pelmora on two monitors side by side (Xorg's dummy driver, 1600 x 1200
# each, the primary on the left), without a window manager unless said
# otherwise; its window from windata.dat with the main window at 1700,100,
# 1200 x 900: wholly on the right monitor.
# 1. It comes back there: the client area at 1700,100, 1200 x 900.
# 2. Under openbox, saved at 1000,100 (1200 x 900), across both monitors:
#    it comes back there too.
# 3. Under fluxbox, its toolbar along the foot of the primary, saved low on
#    the right monitor (1700,590, 800 x 600, its frame down to a few rows
#    above the foot): it comes back there, and a close saves it unchanged.
#    The desktop's one work area stops above the toolbar on both monitors;
#    the right one has no toolbar.
# 4. The right monitor turned off (xrandr), a new start: the window comes
#    onto the left one, wholly, moved the least: at 400,100, 1200 x 900.
# 5. A 1024 x 768 primary, the 1600 x 1200 right of it, under icewm (its
#    taskbar at the primary's foot: a work area 742 rows high across both),
#    saved at 1200,500, 800 x 600, on the tall one: it comes back there.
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

# start_at X Y [W=1200 H=900]: Pelmora from windata.dat with the main
# window at X,Y, W x H; E2E_WID is its window once the menu bar is drawn.
start_at() {
  e2e_windata_with_main_rect "$1" "$2" $(($1 + ${3:-1200})) $(($2 + ${4:-900}))
  rm -f "$PEL_LAYOUT_DUMP"
  e2e_pelmora_start "$title"
  e2e_wait_shown 2 MID_Setup >/dev/null
}

# monitors: how many monitors the server has (for e2e_wait_for).
monitors() { xrandr --listmonitors | sed -n 's/^Monitors: //p'; }
one_monitor() { [[ $(monitors) == 1 ]] && echo 1; return 0; }
two_monitors() { [[ $(monitors) == 2 ]] && echo 2; return 0; }

# comes_back WM X Y W H: under that window manager, saved at X,Y (W x H) on
# the monitor without its panel, the window comes back there (a shot of the
# screen as it shows) and a close saves it unchanged.
comes_back() {
  local wm=$1 x=$2 y=$3 w=$4 h=$5 shown saved
  e2e_wm_start "$wm"
  start_at "$x" "$y" "$w" "$h"
  shown=$(e2e_wait_for 5 client_at "$E2E_WID" "$x" "$y" "$w" "$h" || true)
  e2e_shot root "$wm-$x-$y" >/dev/null
  [[ -n $shown ]] || e2e_fail "under $wm (its work area $(xprop -root _NET_WORKAREA | sed 's/.*= //' | cut -d, -f1-4)), saved at" \
    "$x,$y ($w x $h) on the monitor without its panel, the client area is at $(e2e_client_rect "$E2E_WID")"
  e2e_wm_close "$E2E_WID"
  e2e_wait_exit 20
  e2e_expect_status 0
  saved=$(e2e_windata_main_rect)
  [[ $saved == "$x $y $((x + w)) $((y + h))" ]] || e2e_fail "under $wm, shown at $x,$y ($w x $h), it was saved at $saved"
  e2e_wm_end
}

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

e2e_log "3. fluxbox: saved low on the right monitor, it comes back there."
comes_back fluxbox 1700 590 800 600

e2e_log "4. The right monitor off: it comes onto the left one."
xrandr --output DUMMY1 --off || e2e_fail "xrandr could not turn DUMMY1 off"
e2e_wait_for 5 one_monitor >/dev/null || e2e_fail "still $(monitors) monitors after DUMMY1 was turned off"
start_at 1700 100
e2e_wait_for 5 client_at "$E2E_WID" 400 100 1200 900 >/dev/null ||
  e2e_fail "its monitor gone, the window saved at 1700,100 (1200 x 900) is at $(e2e_client_rect "$E2E_WID"), not 400,100 on the left one"
e2e_close "$E2E_WID"
e2e_wait_exit 20
e2e_expect_status 0

e2e_log "5. A 1024 x 768 primary, the tall one right of it, icewm: saved low on the tall one, it comes back there."
xrandr --output DUMMY0 --mode 1024x768 --pos 0x0 --primary --output DUMMY1 --mode 1600x1200 --right-of DUMMY0 ||
  e2e_fail "xrandr could not put a 1024 x 768 primary left of a 1600 x 1200"
e2e_wait_for 5 two_monitors >/dev/null || e2e_fail "$(monitors) monitors after DUMMY1 was turned on again"
comes_back icewm 1200 500 800 600
e2e_log "passed"
