#!/usr/bin/env bash
# The gallery's controls page as a whole program, driven through the X
# server: the window is dragged by its caption and then widened by its right
# border (the printed rects and the screenshots agree), an arrow of the scroll
# bar adds one step, auto-check and auto-radio buttons keep their states, and
# the scroll button is dragged up with a relative move while the pointer
# stays where it was pressed. A polite close ends the program with status 0.
# Needs PEL_E2E_GALLERY (the gallery program) besides the library's variables.
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/lib.sh"
e2e_gallery_start controls
wid=$E2E_WID
out=$E2E_ROOT/stdout.log
# The last printed rect of the window: x y w h.
window_rect() { grep '^WINDOW window ' "$out" | tail -1 | cut -d' ' -f3-; }
# Waits until the last printed rect of the window is the given one.
wait_rect() {
  local i
  for ((i = 0; i < 50; ++i)); do
    [[ $(window_rect) == "$*" ]] && return 0
    sleep 0.1
  done
  e2e_fail "the window's rect is $(window_rect), expected $*"
}

read -r x y w h <<<"$(window_rect)"
[[ $x == 20 && $y == 20 && $w == 300 && $h == 220 ]] || e2e_fail "unexpected first rect $x $y $w $h"

# Drag the caption by (+60, +40), in steps, with the button held.
drag_caption() {
  e2e_move "$wid" $((x + 60)) $((y + 10))
  xdotool mousedown 1
  for d in 10 20 30 40; do e2e_move "$wid" $((x + 60 + d * 3 / 2)) $((y + 10 + d)); done
  xdotool mouseup 1
}
drag_caption
# Seen once in a full run, not reproduced alone: the drag left the window
# where it was. A second drag tells a lost first press from a broken drag.
for ((i = 0; i < 20; ++i)); do
  [[ $(window_rect) != "20 20 300 220" ]] && break
  sleep 0.1
done
if [[ $(window_rect) == "20 20 300 220" ]]; then
  e2e_log "the first drag did not move the window; dragging again"
  drag_caption
fi
wait_rect 80 60 300 220
# The topmost window's frame is blue: its left side at the new place.
e2e_wait_pixel "$wid" 81 160 0 0 255 >/dev/null
png=$(e2e_shot "$wid" after_drag)
read -r r g b _ <<<"$(e2e_probe "$png" 21 120)"
[[ "$r $g $b" != "0 0 255" ]] || e2e_fail "the window's frame is still at its old place"

# The right border: the pointer on it marks the edge, a drag widens by 40.
e2e_move "$wid" 379 160
sleep 0.2
e2e_wait_pixel "$wid" 379 160 255 0 0 >/dev/null # the marked side is red
xdotool mousedown 1
e2e_move "$wid" 399 160
e2e_move "$wid" 419 160
xdotool mouseup 1
wait_rect 80 60 340 220
e2e_move "$wid" 200 390
e2e_wait_pixel "$wid" 419 160 0 0 255 >/dev/null
e2e_shot "$wid" after_resize >/dev/null

# One click on the scroll bar's increment arrow: the value goes 10 -> 11.
read -r ax ay <<<"$(e2e_gallery_at bar-increment)"
e2e_click "$wid" "$ax" "$ay"
e2e_wait_output "VALUE bar 11" 5

# Auto-check toggles; an auto-radio leaves only itself checked among its
# sibling buttons.
read -r cx cy <<<"$(e2e_gallery_at auto)"
e2e_click "$wid" "$cx" "$cy"
e2e_wait_output "CHECKED auto" 5
read -r rx ry <<<"$(e2e_gallery_at radio2)"
e2e_click "$wid" "$rx" "$ry"
e2e_wait_output "CHECKED radio2" 5 # a radio unchecks every sibling button

# The scroll button: pressed on its upper half (+0.01), then dragged up 20
# pixels with a relative move; the value rises and the pointer is put back.
read -r sx sy <<<"$(e2e_gallery_at spin-first)"
e2e_move "$wid" "$sx" "$sy"
before=$(xdotool getmouselocation --shell | grep -E '^(X|Y)=' | tr '\n' ' ')
xdotool mousedown 1
e2e_wait_output "VALUE spin 1.01" 5
xdotool mousemove_relative --sync -- 0 -20 || xdotool mousemove_relative -- 0 -20
sleep 0.3
xdotool mouseup 1
sleep 0.3
after=$(xdotool getmouselocation --shell | grep -E '^(X|Y)=' | tr '\n' ' ')
[[ $before == "$after" ]] || e2e_fail "the pointer moved from $before to $after"
last=$(grep '^VALUE spin ' "$out" | tail -1 | cut -d' ' -f3)
awk -v v="$last" 'BEGIN { exit !(v > 1.01 + 0.1) }' || e2e_fail "the drag did not raise the value (last $last)"

e2e_finish "$wid"
