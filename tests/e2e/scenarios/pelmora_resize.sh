#!/usr/bin/env bash
# A resize shows the whole picture at the new size. Pelmora, with the views
# side by side (the checked-in window layout), draws frames in part (the
# pointer over the menu bar and the board, then off the window), is shrunk
# to 1000 x 560 with xdotool, draws in part again and is grown to
# 1400 x 750. After each resize the screenshot shows the menu bar once, at
# the top, and equals a whole repaint (the window unmapped and mapped
# again) pixel for pixel: nothing shifted, no part of a view left blank.
# Then a polite close ends it with status 0.
# Needs PEL_E2E_PELMORA (the program) besides the library's variables.
here=$(cd "$(dirname "$0")/.." && pwd)
export E2E_TIMEOUT=${E2E_TIMEOUT:-150}
source "$here/lib.sh"

e2e_pelmora_stage
e2e_fixture windata.dat
e2e_pelmora_start "Pelmora ver1.0RC2 "
wid=$E2E_WID
e2e_wait_shown 2 Square48 >/dev/null

# Frames drawn in part: hover on and off menu entries and a square. The
# pointer ends off the window, so that no hint shows in the shots.
draw_in_part() {
  local id rect
  for id in MID_MenuFile MID_Battle MID_CtrlPrev; do
    rect=$(e2e_wait_for e2e_main_rect "$id") || e2e_fail "no $id in the layout dump"
    e2e_move "$wid" $(e2e_centre "$rect")
    sleep 0.2
  done
  rect=$(e2e_layout_rect Square48)
  e2e_move "$wid" $(e2e_centre "$rect")
  sleep 0.3
  xdotool mousemove --sync 1590 1190
  sleep 0.5
}

# menu_rows PNG Y0 Y1: eight points across the menu bar's width of each
# row from Y0 to Y1 (exclusive), one pixel a line.
menu_rows() {
  local k y width points=()
  width=$(($(xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p') - 8))
  for ((y = $2; y < $3; ++y)); do
    for ((k = 0; k < 8; ++k)); do points+=($((4 + k * width / 7)) "$y"); done
  done
  "$E2E_X11_TOOL" probe "$1" "${points[@]}" | tr '\n' ' '
}

# resized W H NAME: the window is W x H and shows what a whole repaint shows:
# the menu bar at the top and nowhere else, everything else in its place.
resized() {
  local w=$1 h=$2 name=$3 png whole bar y diff
  xdotool windowsize --sync "$wid" "$w" "$h"
  e2e_wait_for 10 bash -c "xdotool getwindowgeometry $wid | grep 'Geometry: ${w}x${h}'" >/dev/null ||
    e2e_fail "the window did not become ${w}x${h}"
  png=$(e2e_settled "$wid" "$name")
  xdotool windowunmap --sync "$wid"
  xdotool windowmap --sync "$wid"
  whole=$(e2e_settled "$wid" "$name-whole")
  bar=$(menu_rows "$whole" 12 13)
  [[ $(menu_rows "$png" 12 13) == "$bar" ]] || e2e_fail "$name: no menu bar at the top"
  y=$(menu_rows "$png" 26 "$h" | tr ' ' '\n' | paste -d' ' - - - - | awk -v bar="$bar" '
    { row = row $0 " " } NR % 8 == 0 { if (row == bar) { print 26 + NR / 8 - 1; exit } row = "" }')
  [[ -z $y ]] || e2e_fail "$name: the menu bar shows again at y = $y"
  diff=$("$E2E_X11_TOOL" differ "$png" "$whole") || e2e_fail "$name: the shots cannot be compared"
  [[ $diff == 0 ]] || e2e_fail "$name differs from a whole repaint: $diff (pixels, bounds)"
}

draw_in_part
resized 1000 560 shrunk
draw_in_part
resized 1400 750 grown

e2e_finish "$wid"
