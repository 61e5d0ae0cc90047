#!/usr/bin/env bash
# A grown window shows what a fresh start shows, whatever the pointer did
# while it was small. Pelmora, with the views side by side (the checked-in
# window layout), is shrunk to 1000 x 560; the pointer rests on the board,
# leaves the window at a point below it where a square will show once it
# grows (5i, then 9i in a second run), and goes far away; the window is
# grown to 1400 x 900. The shot equals, pixel for pixel, that of a Pelmora
# started afresh and sized 1400 x 900 with the pointer never on it: no
# square left grey or half drawn. (A whole repaint of the same program is
# no reference: it shows what the program keeps.)
# Needs PEL_E2E_PELMORA (the program) besides the library's variables.
here=$(cd "$(dirname "$0")/.." && pwd)
export E2E_TIMEOUT=${E2E_TIMEOUT:-150}
export E2E_SCREEN=${E2E_SCREEN:-1600x1000x24}
source "$here/lib.sh"

e2e_pelmora_stage

# start: Pelmora from the checked-in layout and no settings, the pointer
# off the window; its window in wid once the board shows.
start() {
  rm -f "$E2E_ROOT/sysdata.dat" "$E2E_ROOT/windata.dat" "$PEL_LAYOUT_DUMP"
  e2e_fixture windata.dat
  xdotool mousemove --sync 1590 990
  e2e_pelmora_start "Pelmora ver1.0RC2 "
  wid=$E2E_WID
  e2e_wait_shown 2 Square48 >/dev/null
}

# size W H: xdotool sizes the window and waits until it has that size.
size() {
  xdotool windowsize --sync "$wid" "$1" "$2"
  e2e_wait_for 10 bash -c "xdotool getwindowgeometry $wid | grep 'Geometry: ${1}x${2}'" >/dev/null ||
    e2e_fail "the window did not become ${1}x${2}"
}

start
size 1400 900
fresh=$(e2e_settled "$wid" fresh)
e2e_close "$wid"
e2e_wait_exit 20
e2e_expect_status 0

# left NAME X Y: shrunk, the pointer on the board, out at (X, Y) below the
# window, far away; grown, the window must show what the fresh start shows.
left() {
  local png diff
  start
  size 1000 560
  e2e_settled "$wid" "$1-shrunk" >/dev/null
  e2e_move "$wid" 300 300
  sleep 0.3
  e2e_move "$wid" "$2" "$3"
  sleep 0.3
  xdotool mousemove --sync 1590 990
  sleep 0.3
  size 1400 900
  png=$(e2e_settled "$wid" "$1")
  diff=$("$E2E_X11_TOOL" differ "$png" "$fresh") || e2e_fail "$1: the shots cannot be compared"
  [[ $diff == 0 ]] || failed+=("$1: the grown window differs from a fresh start: $diff (pixels, bounds)")
}

failed=()
left under-5i 376 651
e2e_close "$wid"
e2e_wait_exit 20
e2e_expect_status 0
left under-9i 150 590
((${#failed[@]} == 0)) || e2e_fail "${failed[*]}"
e2e_finish "$wid"
