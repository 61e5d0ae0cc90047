#!/usr/bin/env bash
# Pelmora under real window managers (on this scenario's Xvfb of 1600 x
# 1200), its window from windata.dat with the main window at 100,100,
# 1080 x 840 unless said otherwise. Its place is its client area's, under
# any window manager.
# 1. No window manager yet, saved at 500,300: the window is at 500,300,
#    1080 x 840 when it is first mapped (not put elsewhere and moved). With
#    the file dialog (棋譜 > 読込) up, a close request (WM_DELETE_WINDOW) is
#    not taken: Pelmora runs on, its window shown, the dialog up; the
#    dialog cancelled, a close ends it with 0.
# Then under openbox, icewm, metacity, fluxbox and twm (no EWMH):
# 2. Two starts, each closed through the window manager (twm: by
#    WM_DELETE_WINDOW): the client area is where windata.dat put it every
#    time, windata.dat's main rectangle stays as it was after each close,
#    status 0 each time: from 100,100 under twm, from 305,274 and 500,300
#    under icewm.
# 3. Four starts, maximized and restored through the window manager (its
#    _NET_WM_STATE under openbox and icewm, from 100,100; its own Alt+F10
#    under metacity, from 500,300, and fluxbox, from 100,100), each closed
#    through it: the first shown in place and closed; the second shown in
#    place, maximized and closed; the third shown maximized, restored,
#    maximized and closed; the fourth shown maximized, restored and closed.
#    Every start and restore shows the client area in place, every close
#    while maximized saves the rectangle and SizeMode Maximize, every other
#    close the rectangle. icewm restores a window mapped maximized to its
#    maximized size (any program's), which is then its normal one: there
#    the second start is restored and maximized again before its close,
#    and the third, shown maximized, is closed so; no fourth.
#    Under openbox, icewm and fluxbox the second start is dragged by its
#    title bar with the pointer (+400,+200 in ten moves; under icewm after
#    its restore), then maximized by _NET_WM_STATE (openbox), a double
#    click on the title bar (icewm) or the window manager's maximize
#    button (fluxbox) and closed: the close saves the dragged place,
#    1080 x 840, with Maximize (icewm's third start comes back there).
#    Under openbox and fluxbox, between the second start and the third,
#    three more from the file with 100,100 and SizeMode Maximize, each
#    shown maximized and closed so: each close saves 100,100 and Maximize
#    again; the third start is then restored through _NET_WM_STATE, back
#    at 100,100, 1080 x 840.
# Under openbox:
# 4. From a spot far off the screen (-30000,-30000): the whole window,
#    frame included, comes up on the screen, at its top-left corner. Saved
#    larger than the screen (2000 x 1500): the whole window, frame
#    included, comes up on the screen. So too under fluxbox, saved at 50,50
#    (2000 x 1500).
# 5. 棋譜 > 読込 with a zenity that takes 4 s to start: the dialog is
#    transient for Pelmora's window and titled 開く; a click on Pelmora's
#    title bar leaves the dialog above it; the window manager's close with
#    the dialog up leaves Pelmora running, its window shown and the dialog
#    up; the dialog cancelled, the menu opens again; the window manager's
#    close then ends it with 0, nothing left.
# The time from the window's creation to its map at each start under
# openbox and fluxbox is logged (not judged).
# Needs PEL_E2E_PELMORA (the program) besides the library's variables.
export E2E_TIMEOUT=${E2E_TIMEOUT:-420}
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/lib.sh"
# zenity without the accessibility bus or a portal: a plain GTK window.
export NO_AT_BRIDGE=1 GTK_USE_PORTAL=0

title="Pelmora ver1.0RC2 "
saved=(100 100 1180 940)

# start: Pelmora started from the windata.dat of the scratch root, its
# first map watched; E2E_WID is its window once the menu bar is drawn,
# E2E_FIRST_MAP what the watch saw. map_ms[WM] gathers the milliseconds
# from creation to map of each start under the window manager.
declare -A map_ms
start() {
  rm -f "$PEL_LAYOUT_DUMP"
  e2e_watch_first_map Pelmora
  e2e_pelmora_start "$title"
  e2e_first_map
  map_ms[${E2E_WM_NAME:-none}]+="${E2E_FIRST_MAP##* } "
  e2e_wait_shown 2 MID_Setup >/dev/null
}

# frame_on_screen WID: prints the frame's rectangle once the window is framed
# and wholly on the 1600 x 1200 screen.
frame_on_screen() {
  local x y w h
  read -r x y w h <<<"$(e2e_frame_rect "$1")"
  [[ -n $h ]] && ((x >= 0 && y >= 0 && x + w <= 1600 && y + h <= 1200)) && echo "$x $y $w $h"
  return 0
}

# dialog_below DIALOG Y: prints its frame's rectangle once that starts below
# y on the screen.
dialog_below() {
  local fy
  read -r _ fy _ <<<"$(e2e_frame_rect "$1")"
  [[ -n $fy ]] && ((fy > $2)) && e2e_frame_rect "$1"
  return 0
}

# above A B: prints "above" when window A is stacked above B (for
# e2e_wait_for: a window manager restacks a moment after a change).
above() {
  e2e_above "$1" "$2" && echo above
  return 0
}

# open_file_dialog WID: 棋譜 > 読込; prints the dialog's id once it shows.
open_file_dialog() {
  e2e_menu "$1" MID_MenuFile MID_LoadRecord
  e2e_zenity_window
}

# close_not_taken WID DIALOG HOW: a close request has just been made (HOW
# says how); 2 s later (a taken close shows within a fraction of that)
# Pelmora still runs, its window is shown and the dialog is up.
close_not_taken() {
  sleep 2
  e2e_running || e2e_fail "$3 with the file dialog up ended Pelmora"
  e2e_viewable "$1" || e2e_fail "$3 with the file dialog up took Pelmora's window off the screen" \
    "($([[ -n $(e2e_client_rect "$1") ]] && echo unmapped || echo destroyed))"
  e2e_viewable "$2" || e2e_fail "the file dialog went with $3"
}

# cancel_dialog DIALOG: Escape in it; waits until it has gone and zenity
# has ended, then a moment more: Pelmora takes input again once it has seen
# zenity end (it looks every 10 ms), and zenity ends a while after its
# window has gone. A click or a close before that is not taken, as while
# the dialog is up.
cancel_dialog() {
  local i
  e2e_key "$1" Escape
  for ((i = 0; i < 100; ++i)); do
    ! e2e_viewable "$1" && ! pgrep -P "$E2E_PID" -x zenity >/dev/null && break
    sleep 0.1
  done
  ((i < 100)) || e2e_fail "the file dialog is still up 10 s after Escape"
  sleep 0.5
}

# menu_opens WID: a click on 設定 opens its page (its エンジン登録 entry is
# laid out). (The page of 棋譜 that led to the dialog may still be listed in
# the layout dump for a while after the dialog has gone.)
menu_opens() {
  e2e_click_rect "$1" "$(e2e_wait_shown 2 MID_Setup)"
  e2e_wait_for 5 e2e_main_rect MID_Engine >/dev/null ||
    e2e_fail "設定 does not open its page after the file dialog was cancelled"
  e2e_shot root menu-open >/dev/null
}

# maximized WID: prints "maximized" once the window manager holds the window
# maximized both ways and its client area is no longer 1080 x 840.
maximized() {
  local w h
  [[ -n $(e2e_wm_maximized "$1") ]] || return 0
  read -r _ _ w h <<<"$(e2e_client_rect "$1")"
  [[ "$w $h" != "1080 840" ]] && echo maximized
  return 0
}

# static_gravity WID WHEN: the window's place is its client area's for the
# window manager (WM_NORMAL_HINTS: static gravity, user-given position),
# as SDL may rewrite the hints.
static_gravity() {
  local hints
  hints=$(xprop -id "$1" WM_NORMAL_HINTS 2>/dev/null)
  grep -q "window gravity: Static" <<<"$hints" && grep -q "user specified location" <<<"$hints" ||
    e2e_fail "$2: WM_NORMAL_HINTS do not say static gravity and a user-given place: $(tr '\n' ' ' <<<"$hints")"
}

# two_starts WM L T R B: two starts from windata.dat's main rectangle at
# L T R B, each closed through the window manager; both starts are looked
# at before either is judged (the spots show how the window moves from one
# start to the next).
two_starts() {
  local wm=$1 spots=() rects=() runs_off=0 run
  local want=("$2" "$3" "$4" "$5")
  e2e_log "2. $wm: two starts from $2,$3 ($(($4 - $2)) x $(($5 - $3))), each closed through it."
  e2e_windata_with_main_rect "${want[@]}"
  for run in 1 2; do
    start
    wid=$E2E_WID
    e2e_wait_for 5 e2e_client_at "$wid" "$2" "$3" $(($4 - $2)) $(($5 - $3)) >/dev/null || runs_off=$((runs_off + 1))
    spots+=("$(e2e_client_rect "$wid")")
    static_gravity "$wid" "$wm: start $run"
    e2e_shot root "$wm-$2-$3-start-$run" >/dev/null
    e2e_wm_close "$wid"
    e2e_ended_by "$wm: start $run's close through the window manager"
    rects+=("$(e2e_windata_main_rect)")
    e2e_log "$wm: start $run: the client area at ${spots[*]: -1} (x y w h), windata.dat's main rectangle after the close ${rects[*]: -1}"
  done
  ((runs_off == 0)) || e2e_fail "$wm: the client area (x y w h) at the two starts: $(printf '[%s] ' "${spots[@]}")not" \
    "$2 $3 $(($4 - $2)) $(($5 - $3)) where windata.dat put it"
  for run in 0 1; do
    [[ ${rects[run]} == "${want[*]}" ]] || e2e_fail "$wm: windata.dat's main rectangle after each close:" \
      "$(printf '[%s] ' "${rects[@]}")not ${want[*]} each time"
  done
}

# maximize_by WID HOW: maximizes the window as HOW says (e2e_wm_toggle:
# wmctrl, button, double-click) and waits for it.
maximize_by() {
  e2e_wm_toggle "$1" "$2" add
  e2e_wait_for 5 maximized "$1" >/dev/null ||
    e2e_fail "$E2E_WM_NAME does not maximize the window by $2: client $(e2e_client_rect "$1"), $(xprop -id "$1" _NET_WM_STATE)"
}

# closed_maximized WM L T R B (in rounds): three starts from windata.dat's
# main rectangle at L T R B with SizeMode Maximize, each shown maximized
# and closed so through the window manager; each close must save that
# rectangle and Maximize again (the maximized place is never taken for the
# normal one, nothing creeps): noted for rounds to judge.
closed_maximized() {
  local wm=$1 run
  e2e_log "3. $wm: three starts saved maximized at $2,$3, each closed maximized."
  e2e_windata_with_main_rect "$2" "$3" "$4" "$5"
  e2e_windata_with_main_size_mode Maximize
  for run in 1 2 3; do
    start
    wid=$E2E_WID
    e2e_wait_for 5 maximized "$wid" >/dev/null || e2e_fail "$wm: a start saved maximized is not maximized:" \
      "client $(e2e_client_rect "$wid"), $(xprop -id "$wid" _NET_WM_STATE)"
    e2e_wm_close "$wid"
    e2e_ended_by "$wm: the close of maximized start $run"
    saved_as "$2 $3 $4 $5 Maximize"
    e2e_log "$wm: maximized start $run: saved ${saves[*]: -1}"
  done
}

# rounds WM HOW L T R B [DRAG]: the four starts of 3. from windata.dat's
# main rectangle at L T R B, maximized and restored as HOW says
# (e2e_wm_toggle); every start is looked at before any is judged.
# icewm restores a window mapped maximized to its maximized size (any
# program's), which is then its normal one: there the second start is
# restored between its maximize and a second one, and the third, shown
# maximized, is closed so; there is no fourth.
# With DRAG (a way of maximize_by), the second start is dragged by its
# title bar with the pointer by +400,+200 (icewm's after its restore), then
# maximized that way and closed: the close saves the dragged place with
# Maximize. Under openbox and fluxbox the three starts of
# closed_maximized, from L T R B, come between the second and the third,
# and the third is restored through _NET_WM_STATE; under icewm the third
# comes back at the dragged place.
rounds() {
  local wm=$1 how=$2 drag=${7:-} restore=$2 spots=() wants=() saves=() expect=() off=0 run last=4
  local x=$3 y=$4 w=$(($5 - $3)) h=$(($6 - $4))
  [[ $wm == icewm ]] && last=3
  e2e_log "3. $wm: $last starts from $3,$4 ($w x $h), maximized and restored by $how, each closed through it."
  e2e_windata_with_main_rect "$3" "$4" "$5" "$6"
  for ((run = 1; run <= last; ++run)); do
    start
    wid=$E2E_WID
    if ((run > 2)); then
      e2e_wait_for 5 maximized "$wid" >/dev/null || e2e_fail "$wm: start $run after a close while maximized is not maximized:" \
        "client $(e2e_client_rect "$wid"), $(xprop -id "$wid" _NET_WM_STATE)"
      if [[ $wm == icewm ]]; then
        spots+=("maximized $(e2e_client_rect "$wid")")
        wants+=("maximized")
        e2e_shot root "$wm-shown-$run" >/dev/null
      else
        e2e_wm_toggle "$wid" "$restore" remove
      fi
    fi
    if [[ $wm != icewm ]] || ((run < 3)); then
      in_place "$wid" "$x" "$y" "$w" "$h"
      static_gravity "$wid" "$wm: start $run"
      e2e_shot root "$wm-shown-$run" >/dev/null
    fi
    if ((run == 2)) && [[ $wm == icewm ]]; then
      e2e_wm_toggle "$wid" "$how" add
      e2e_wait_for 5 maximized "$wid" >/dev/null || e2e_fail "$wm does not maximize the window: client $(e2e_client_rect "$wid")"
      e2e_shot root "$wm-maximized-$run" >/dev/null
      e2e_wm_toggle "$wid" "$how" remove
      in_place "$wid" "$x" "$y" "$w" "$h"
    fi
    if ((run == 2)) && [[ -n $drag ]]; then
      e2e_wm_drag "$wid" 400 200
      read -r x y <<<"$E2E_DRAGGED"
      e2e_log "$wm: start $run: dragged by the title bar to $x $y, then maximized by $drag"
      e2e_shot root "$wm-dragged" >/dev/null
      maximize_by "$wid" "$drag"
    elif ((run == 2 || (run == 3 && last == 4))); then
      e2e_wm_toggle "$wid" "$how" add
      e2e_wait_for 5 maximized "$wid" >/dev/null || e2e_fail "$wm does not maximize the window: client $(e2e_client_rect "$wid")"
      e2e_shot root "$wm-maximized-$run" >/dev/null
    fi
    e2e_wm_close "$wid"
    e2e_ended_by "$wm: the close in start $run"
    # The second and third starts are closed maximized: their saves say so.
    if ((run == 2 || run == 3)); then saved_as "$x $y $((x + w)) $((y + h)) Maximize"; else saved_as "$x $y $((x + w)) $((y + h))"; fi
    e2e_log "$wm: start $run: shown or restored at ${spots[*]: -1} (x y w h), saved ${saves[*]: -1}"
    if ((run == 2)) && [[ $wm == openbox || $wm == fluxbox ]]; then
      x=$3 y=$4
      closed_maximized "$wm" "$3" "$4" "$5" "$6"
      restore=wmctrl
    fi
  done
  ((off == 0)) || e2e_fail "$wm: the client area (x y w h) at each start or restore: $(printf '[%s] ' "${spots[@]}")not" \
    "$(printf '[%s] ' "${wants[@]}")"
  for run in "${!saves[@]}"; do
    if [[ ${expect[run]} == *Maximize ]]; then
      [[ ${saves[run]} == "${expect[run]}" ]]
    else
      [[ ${saves[run]% *} == "${expect[run]}" ]]
    fi || e2e_fail "$wm: windata.dat's main rectangle and SizeMode after each close: $(printf '[%s] ' "${saves[@]}")not" \
      "$(printf '[%s] ' "${expect[@]}")(with Maximize after each close while maximized)"
  done
}

# saved_as "L T R B[ Maximize]" (in rounds): notes windata.dat's main
# rectangle and SizeMode after a close, and what they should be (without
# Maximize only the rectangle is judged).
saved_as() {
  saves+=("$(e2e_windata_main_rect) $(e2e_windata_main_size_mode)")
  expect+=("$1")
}

# in_place WID X Y W H (in rounds): waits for the client area at that place
# and size; notes where it is and where it should be.
in_place() {
  e2e_wait_for 5 e2e_client_at "$@" >/dev/null || off=$((off + 1))
  spots+=("$(e2e_client_rect "$1")")
  wants+=("$2 $3 $4 $5")
}

# median NUMBERS...: the middle one (the lower of the two middle ones).
median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }

# slow_zenity: a folder with a zenity that waits 4 s before it is the real
# one, as on a loaded machine or a cold start; prints the folder.
slow_zenity() {
  local bin=$E2E_ROOT/slow-zenity
  mkdir -p "$bin"
  printf '#!/bin/sh\nsleep 4\nexec /usr/bin/zenity "$@"\n' >"$bin/zenity"
  chmod +x "$bin/zenity"
  echo "$bin"
}

e2e_pelmora_stage

e2e_log "1. No window manager: the first map from 500,300, then a close request with the file dialog up."
e2e_windata_with_main_rect 500 300 1580 1140
start
wid=$E2E_WID
e2e_shot root first-map >/dev/null
[[ ${E2E_FIRST_MAP% *} == "500 300 1080 840" ]] ||
  e2e_fail "saved at 500,300 (1080 x 840), the window was first mapped at ${E2E_FIRST_MAP% *} (x y w h)," \
    "now at $(e2e_client_rect "$wid")"
sleep 0.5
dialog=$(open_file_dialog "$wid")
e2e_close "$wid"
close_not_taken "$wid" "$dialog" "WM_DELETE_WINDOW without a window manager"
cancel_dialog "$dialog"
e2e_close "$wid"
e2e_ended_by "a close after the dialog was cancelled"

e2e_wm_start openbox
rounds openbox wmctrl "${saved[@]}" wmctrl

e2e_log "4. openbox: from a spot far off the screen (-30000,-30000)."
e2e_windata_with_main_rect -30000 -30000 -28920 -29160
start
wid=$E2E_WID
if ! frame=$(e2e_wait_for 5 frame_on_screen "$wid"); then
  e2e_shot root off-screen >/dev/null
  e2e_fail "from -30000,-30000 the window is not wholly on the 1600 x 1200 screen: client $(e2e_client_rect "$wid")," \
    "frame $(e2e_frame_rect "$wid") (x y w h)"
fi
e2e_shot root off-screen >/dev/null
read -r x y w h <<<"$frame"
[[ "$x $y" == "0 0" ]] || e2e_fail "from -30000,-30000 the frame is at $x,$y, not at the screen's corner 0,0 (the least move)"
read -r x y w h <<<"$(e2e_client_rect "$wid")"
[[ "$w $h" == "1080 840" ]] || e2e_fail "from -30000,-30000 the client area is ${w}x$h, not 1080x840"
e2e_wm_close "$wid"
e2e_ended_by "the close through the window manager after the start off the screen"

e2e_log "4. openbox: saved larger than the screen (2000 x 1500)."
e2e_windata_with_main_rect 100 100 2100 1600
start
wid=$E2E_WID
if ! e2e_wait_for 5 frame_on_screen "$wid" >/dev/null; then
  e2e_shot root larger >/dev/null
  e2e_fail "saved at 2000 x 1500 the window is not wholly on the 1600 x 1200 screen: client" \
    "$(e2e_client_rect "$wid"), frame $(e2e_frame_rect "$wid") (x y w h)"
fi
e2e_shot root larger >/dev/null
e2e_wm_close "$wid"
e2e_ended_by "the close through the window manager after the start larger than the screen"

e2e_log "5. openbox: 棋譜 > 読込 with a zenity slow to start, the dialog with its window."
e2e_windata_with_main_rect "${saved[@]}"
PATH=$(slow_zenity):$PATH start
wid=$E2E_WID
sleep 0.5
dialog=$(open_file_dialog "$wid")
# Tied to its window a moment after it shows (Pelmora does it once zenity
# has mapped it).
owner=$(e2e_wait_for 5 e2e_transient_for "$dialog" || true)
[[ $owner == "$wid" ]] ||
  e2e_fail "the file dialog of a zenity 4 s slow to start is transient for ${owner:-no window (no WM_TRANSIENT_FOR)}," \
    "not Pelmora's window $wid"
dialog_title=$(e2e_title "$dialog" || true)
[[ $dialog_title == 開く ]] || e2e_fail "the file dialog is titled \"$dialog_title\", not 開く"
e2e_wait_for 5 e2e_frame_extents "$dialog" >/dev/null || e2e_fail "openbox does not frame the file dialog"
e2e_wait_for 5 above "$dialog" "$wid" >/dev/null ||
  e2e_fail "the file dialog shows below Pelmora: $(e2e_stacking | tr '\n' ' ')(bottom first)"
# A click on the middle of Pelmora's title bar. openbox centres a dialog
# over its window, over the title bar too: the dialog is moved down first,
# as a person would drag it.
read -r x y w h <<<"$(e2e_client_rect "$wid")"
read -r _ _ top _ <<<"$(e2e_frame_extents "$wid")"
read -r dx _ <<<"$(e2e_client_rect "$dialog")"
xdotool windowmove "$dialog" "$dx" $((y + 150))
e2e_wait_for 5 dialog_below "$dialog" "$y" >/dev/null ||
  e2e_fail "the file dialog does not move below Pelmora's title bar: frame $(e2e_frame_rect "$dialog")"
bar_x=$((x + w / 2)) bar_y=$((y - top / 2))
e2e_shot root dialog >/dev/null
xdotool mousemove --sync "$bar_x" "$bar_y" click 1
for ((i = 0; i < 20; ++i)); do
  e2e_above "$dialog" "$wid" ||
    e2e_fail "after a click on Pelmora's title bar ($bar_x, $bar_y) the file dialog is below it:" \
      "$(e2e_stacking | tr '\n' ' ')(bottom first; Pelmora $wid, the dialog $dialog)"
  sleep 0.1
done
e2e_shot root title-bar-clicked >/dev/null
e2e_wm_close "$wid"
close_not_taken "$wid" "$dialog" "the window manager's close"
cancel_dialog "$dialog"
menu_opens "$wid"
e2e_wm_close "$wid"
e2e_ended_by "the close through the window manager after the dialog was cancelled"
e2e_wm_end

e2e_wm_start icewm
rounds icewm wmctrl "${saved[@]}" double-click
two_starts icewm 305 274 1385 1114
two_starts icewm 500 300 1580 1140
e2e_wm_end

e2e_wm_start metacity
rounds metacity key 500 300 1580 1140
e2e_wm_end

e2e_wm_start fluxbox
rounds fluxbox key "${saved[@]}" button

e2e_log "4. fluxbox: saved larger than the screen (2000 x 1500)."
e2e_windata_with_main_rect 50 50 2050 1550
start
wid=$E2E_WID
if ! e2e_wait_for 5 frame_on_screen "$wid" >/dev/null; then
  e2e_shot root fluxbox-larger >/dev/null
  e2e_fail "fluxbox: saved at 50,50, 2000 x 1500, the window is not wholly on the 1600 x 1200 screen: client" \
    "$(e2e_client_rect "$wid"), frame $(e2e_frame_rect "$wid") (x y w h)"
fi
e2e_shot root fluxbox-larger >/dev/null
e2e_wm_close "$wid"
e2e_ended_by "the close through fluxbox after the start larger than the screen"
e2e_wm_end

e2e_wm_start twm
two_starts twm "${saved[@]}"
e2e_wm_end

# shellcheck disable=SC2086 # the lists split into numbers
e2e_log "from the window's creation to its map (ms): openbox ${map_ms[openbox]}(median $(median ${map_ms[openbox]}))," \
  "fluxbox ${map_ms[fluxbox]}(median $(median ${map_ms[fluxbox]}))"
e2e_log "passed"
