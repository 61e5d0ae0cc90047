#!/usr/bin/env bash
# The gallery's menu bar as a whole program: the pointer rests 700 ms on a
# bar entry and an xwd screenshot shows its pop-up page; it moves onto a
# sub-menu entry, rests there, and clicks a leaf of the second level, which
# reaches the frame window as exactly one WM_COMMAND; away from the menus a
# screenshot after 800 ms shows the page closed. Closing ends with status 0.
# Needs PEL_E2E_GALLERY (the gallery program) besides the library's variables.
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/lib.sh"
e2e_gallery_start menus
wid=$E2E_WID
item() { grep -m1 "^ITEM $1 " "$E2E_ROOT/stdout.log" | cut -d' ' -f3-; }
read -r fx fy < <(item file)
read -r rx ry < <(item recent)
read -r lx ly < <(item rec2)
read -r _ _ px0 py0 px1 py1 < <(grep -m1 '^PAGE file ' "$E2E_ROOT/stdout.log")
[[ -n $fx && -n $rx && -n $lx && -n $px1 ]] || e2e_fail "the gallery named no menu entries"
# The page's top rows touch the bar (24 pixels high): look below it.
(( py0 < 26 )) && py0=26

e2e_wait_pixel "$wid" 630 390 96 96 104 >/dev/null
region() {  # region SHOT WANT: the file page's box drawn or plain
  python3 "$here/../xvfb/xwd_region.py" "$1" "$geometry" "$px0" "$py0" "$px1" "$py1" 96 96 104 "$2" \
    "${1%.xwd}.png"
}
# region_becomes NAME WANT TRIES: screenshots (shots/NAME.xwd), 0.3 s apart,
# until the file page's box is WANT; false after TRIES.
region_becomes() {
  local i
  for ((i = 0; i < $3; ++i)); do
    xwd -root -silent >"$E2E_ROOT/shots/$1.xwd"
    region "$E2E_ROOT/shots/$1.xwd" "$2" 2>/dev/null && return 0
    sleep 0.3
  done
  return 1
}
geometry=$(xdotool getwindowgeometry --shell "$wid" | tr '\n' ' ')
e2e_move "$wid" 630 390
sleep 0.3
xwd -root -silent > "$E2E_ROOT/shots/closed-before.xwd"
region "$E2E_ROOT/shots/closed-before.xwd" plain || e2e_fail "a page shows before any hover"

e2e_move "$wid" "$fx" "$fy"
sleep 0.7
region_becomes open drawn 5 || e2e_fail "resting on the bar entry opened no page"

# Down onto the page, rest on the sub-menu entry, then over to its leaf.
e2e_move "$wid" "$fx" "$ry"
e2e_move "$wid" "$rx" "$ry"
sleep 0.8
e2e_move "$wid" "$lx" "$ly"
sleep 0.2
xdotool click 1
e2e_wait_output "COMMAND 1112" 5
sleep 0.3
[[ $(grep -c '^COMMAND ' "$E2E_ROOT/stdout.log") == 1 ]] || e2e_fail "not exactly one command: $(grep '^COMMAND' "$E2E_ROOT/stdout.log" | tr '\n' ' ')"

# Open again, then leave: the page closes within about half a second.
e2e_move "$wid" "$fx" "$fy"
sleep 0.8
e2e_move "$wid" 630 390
sleep 0.8
region_becomes closed plain 3 || e2e_fail "the page stayed open after the pointer left"

e2e_finish "$wid"
